/*
 * Keeps a check box and a dial string in step with a number being edited. Each update first
 * decides whether the box is enabled and then writes the dial string and the check mark. A click
 * changes the toll list through the telephone line, after which the display is read back from the
 * current location.
 */
#include "windows/CTollListBox.h"

#include "app/CAppLine.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/win/ui/CDialog.h"
#include "resources/module/DialogIds.h"
#include "uisupport/MessageBox.h"

CTollListBox::CTollListBox(CDialog& dialog, CAppLine& line, int nBoxId, int nDialStringId)
    : m_dialog(dialog), m_line(line), m_nBoxId(nBoxId), m_nDialStringId(nDialStringId)
{
}

void CTollListBox::Update(const std::string& number)
{
    // The order matters: UpdateDialString reads the enabled state set here when it decides on the
    // check mark.
    UpdateLongDistance(number);
    UpdateDialString(number);
}

void CTollListBox::UpdateLongDistance(const std::string& number)
{
    QWidget* pBox = m_dialog.GetDlgItem(m_nBoxId);
    if (!pBox)
        return;
    std::string strCityCode;
    m_line.GetCurrentCityCode(strCityCode);
    const bool bLocal = kxhelpCompareCityCodes(number, strCityCode) != 0;
    // When the enabled state already fits, nothing is touched here; in Update the check mark is
    // still renewed by the dial string step.
    if (pBox->isEnabled() == bLocal)
        return;
    m_dialog.EnableDlgItem(m_nBoxId, bLocal);
    m_dialog.CheckDlgButton(m_nBoxId, bLocal && IsOnTollList(number) ? BST_CHECKED : BST_UNCHECKED);
}

void CTollListBox::UpdateDialString(const std::string& number)
{
    std::string strDisplayable;
    m_line.TranslateDisplayableAddress(number.c_str(), strDisplayable, FALSE, nullptr);
    m_dialog.SetDlgItemText(m_nDialStringId, strDisplayable);
    const QWidget* pBox = m_dialog.GetDlgItem(m_nBoxId);
    m_dialog.CheckDlgButton(
        m_nBoxId, pBox && pBox->isEnabled() && IsOnTollList(number) ? BST_CHECKED : BST_UNCHECKED);
}

void CTollListBox::OnClicked(const std::string& number)
{
    // The box has already changed when this runs, so a checked box means add and an unchecked one
    // means remove.
    const bool bAdd = m_dialog.IsDlgButtonChecked(m_nBoxId) == BST_CHECKED;
    CTapiLine line;
    const bool bDone = m_line.FindConfiguredLine(line) &&
                       line.lineSetTollList(number, bAdd ? LINETOLLLISTOPTION_ADD
                                                         : LINETOLLLISTOPTION_REMOVE) == LINEERR_OK;
    if (!bDone)
        MessageBoxId(&m_dialog, bAdd ? IDS_TOLL_ADD_FAILED : IDS_TOLL_REMOVE_FAILED, 0,
                     MB_OK | MB_ICONEXCLAMATION);
    // Rereading the list undoes the user's check mark if the change was refused, and shows the
    // dial string as it now stands.
    UpdateDialString(number);
}

BOOL CTollListBox::IsOnTollList(const std::string& number) const
{
    CTapiLocation location;
    // Without a current location there is no list to consult, and the number counts as not listed.
    return location.FindLocationCurrent() && location.DoesContainTollPrefix(number);
}
