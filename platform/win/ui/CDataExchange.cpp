/*
 * Moves values between a dialog's controls and its members, in the direction m_bSaveAndValidate
 * gives, and stops at the first failure. Each DDX function fetches its control through
 * PrepareCtrl, which remembers it. A DDV function names no control, so its failure falls on the
 * last one prepared; it must therefore directly follow the DDX call for its value. A missing
 * control, or one of the wrong kind, leaves the member as it is and does not fail the exchange.
 */
#include "platform/win/ui/CDataExchange.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDialog.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/DialogConstants.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

QWidget* CDataExchange::PrepareCtrl(int id)
{
    // A missing control overwrites the remembered one with null, so a later failure is not blamed
    // on an earlier control.
    m_pLastControl = m_pDlgWnd->GetDlgItem(id);
    return m_pLastControl;
}

void CDataExchange::Fail(const std::string& message)
{
    // Only the first failure is reported and moves the focus.
    if (m_bFailed)
        return;
    m_bFailed = true;
    if (!message.empty())
        m_pDlgWnd->ReportValidationFailure(message, m_pLastControl);
    // Focus is set after the report, so the control ends up with it whatever the report did to the
    // focus.
    if (m_pLastControl) {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl))
            edit->selectAll();
    }
}

std::string CDataExchange::Message(UINT id, long long first, long long second)
{
    auto text = CResourceModuleStack::Process().Current().FormatString(id, {first, second});
    if (text)
        return text.value();
    // The module lacks the string: say at least which check failed.
    return "Invalid entry (message " + std::to_string(id) + ").";
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value)
{
    QWidget* control = pDX->PrepareCtrl(id);
    if (pDX->Failed() || !control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = CDialogControls::GetText(control).toStdString();
    else
        CDialogControls::SetText(control, QString::fromStdString(value));
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    QWidget* control = pDX->PrepareCtrl(id);
    if (pDX->Failed() || !control)
        return;
    if (!pDX->m_bSaveAndValidate) {
        CDialogControls::SetText(control, QString::number(value));
        return;
    }
    bool ok = false;
    // " 42 " parses as 42, while an empty field, "4x" or 3000000000, which does not fit an int,
    // fails and leaves the member unchanged.
    const int parsed = CDialogControls::GetText(control).trimmed().toInt(&ok);
    if (!ok) {
        pDX->Fail(CDataExchange::Message(AFX_IDP_PARSE_INT));
        return;
    }
    value = parsed;
}

void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    auto* box = qobject_cast<QCheckBox*>(pDX->PrepareCtrl(id));
    auto* button = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(id));
    if (pDX->Failed() || !button)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Only a QCheckBox can give 2. Other buttons know two states, so a 2 loaded into one shows
        // as checked and is read back as 1.
        value = box ? static_cast<int>(box->checkState() == Qt::PartiallyChecked ? 2
                                       : box->isChecked()                        ? 1
                                                                                 : 0)
                    : (button->isChecked() ? 1 : 0);
    } else if (box) {
        box->setCheckState(value == 2 ? Qt::PartiallyChecked
                                      : (value ? Qt::Checked : Qt::Unchecked));
    } else {
        button->setChecked(value != 0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value)
{
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (pDX->Failed() || !combo)
        return;
    // The index is -1 when nothing is selected, and loading -1 clears the selection.
    if (pDX->m_bSaveAndValidate)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value);
}

void DDX_CBString(CDataExchange* pDX, int id, std::string& value)
{
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (pDX->Failed() || !combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = combo->currentText().toStdString();
        return;
    }
    // The search wants the whole text in the same case. When it finds nothing, an editable box
    // takes the text as typed input and a fixed list keeps its selection.
    const int index = combo->findText(QString::fromStdString(value));
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(QString::fromStdString(value));
}

// Both limits are allowed: with 1 and 10, the value 10 passes and 11 fails. The DDX call has
// stored the value by then, so the member keeps the rejected number even though the exchange
// fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum)
{
    if (pDX->Failed() || !pDX->m_bSaveAndValidate)
        return;
    if (value < minimum || value > maximum)
        pDX->Fail(CDataExchange::Message(AFX_IDP_PARSE_INT_RANGE, minimum, maximum));
}
