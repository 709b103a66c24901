/*
 * Moves a property page's data between its stored state and its controls and offers checks on what
 * was typed. Data goes to the controls through Refill, when the page is shown, reverted or
 * exchanged for display, and comes back through SavePageState, which leaving the page and a saving
 * exchange reach only after Validate agrees. Control notifications arrive in OnCommand and mark
 * the page modified, except while Refill holds m_bLive off.
 */
#include "platform/win/ui/CValidatingPropertyPage.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CPropertySheet.h"
#include "platform/win/ui/MessageBoxPresenter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Whether a desktop entry is registered for the MIME type: the user's and the system's
// mimeapps.list and the applications' mimeinfo.cache, as the desktop's "open with" finds them.
bool hasHandler(const QMimeType& type)
{
    if (!type.isValid())
        return false;
    // An association may be filed under an alias, so the type's main name and its aliases are
    // looked up. The first non-empty entry is enough; whether the program it names exists is not
    // checked.
    QStringList names = type.aliases();
    names.prepend(type.name());
    QStringList files;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ConfigLocation))
        files << dir + "/mimeapps.list";
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files << dir + "/mimeapps.list" << dir + "/mimeinfo.cache";
    for (const QString& file : files) {
        if (!QFileInfo::exists(file))
            continue;
        QSettings settings(file, QSettings::IniFormat);
        for (const char* group : {"Default Applications", "Added Associations", "MIME Cache"}) {
            settings.beginGroup(group);
            for (const QString& name : names)
                if (!settings.value(name).toString().isEmpty())
                    return true;
            settings.endGroup();
        }
    }
    return false;
}

// The sibling directly above the control in the stacking order (Qt lists children bottom-up).
QWidget* widgetAbove(QWidget* control)
{
    if (!control || !control->parentWidget())
        return nullptr;
    const QObjectList& siblings = control->parentWidget()->children();
    const qsizetype at = siblings.indexOf(control);
    // Children that are not widgets, such as a layout, are passed over. Null means nothing lies
    // above the control.
    for (qsizetype i = at + 1; i < siblings.size(); ++i)
        if (auto* widget = qobject_cast<QWidget*>(siblings[i]))
            return widget;
    return nullptr;
}

} // namespace

CValidatingPropertyPage::CValidatingPropertyPage(WORD templateId) : CPropertyPage(templateId) {}

// A string that cannot be loaded still gives a message box, with an empty text. A page without a
// sheet is its own owner.
void CValidatingPropertyPage::ShowWarning(UINT stringId)
{
    const std::string text =
        CResourceModuleStack::Process().Current().LoadString(stringId).value_or(std::string());
    // Owned by the sheet, captioned with its title.
    CWidgetWnd* owner = GetSheet() ? static_cast<CWidgetWnd*>(GetSheet()) : this;
    const QWidget* widget = owner->GetWidget();
    MessageBoxOwned(owner, text, widget ? widget->windowTitle().toStdString() : std::string(),
                    MB_OK | MB_ICONEXCLAMATION);
}

// Judges by the type of the file named in the control, not by the file being there: a name alone
// can be enough for Qt to tell the type. An empty field is FALSE.
BOOL CValidatingPropertyPage::IsProgramAssociated(int id)
{
    const QString file = CDialogControls::GetText(GetDlgItem(id)).trimmed();
    if (file.isEmpty())
        return FALSE;
    return hasHandler(QMimeDatabase().mimeTypeForFile(file)) ? TRUE : FALSE;
}

BOOL CValidatingPropertyPage::IsFileFound(int id)
{
    const QString path = CDialogControls::GetText(GetDlgItem(id));
    if (path.isEmpty())
        return FALSE;
    const QFileInfo info(path);
    if (!path.contains('*') && !path.contains('?'))
        return info.exists() ? TRUE : FALSE;
    // Wildcards work in the last part of the path only: "/tmp/a*.txt" lists /tmp with the pattern
    // a*.txt. Directories and hidden entries count as found.
    const QDir dir = info.dir();
    return dir.entryList({info.fileName()}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                   .isEmpty()
               ? FALSE
               : TRUE;
}

// Both limits are included. The ok flag matters because a failed conversion yields 0: an empty
// field with the range 0 to 5 would otherwise pass. A number too large for int fails too.
BOOL CValidatingPropertyPage::IsIntInRange(int id, int minimum, int maximum)
{
    bool ok = false;
    const int value = CDialogControls::GetText(GetDlgItem(id)).trimmed().toInt(&ok);
    return ok && minimum <= value && value <= maximum ? TRUE : FALSE;
}

// Counts the text as typed, in UTF-16 units and with spaces, so "ab " has length 3.
BOOL CValidatingPropertyPage::IsTextLengthInRange(int id, int minimum, int maximum)
{
    const auto length = CDialogControls::GetText(GetDlgItem(id)).size();
    return minimum <= length && length <= maximum ? TRUE : FALSE;
}

BOOL CValidatingPropertyPage::IsTextLength(int id, int length)
{
    return IsTextLengthInRange(id, length, length);
}

// Filling the controls raises the same change notifications as typing does; with m_bLive off,
// OnModified ignores them.
void CValidatingPropertyPage::Refill()
{
    m_bLive = false;
    RestorePageState();
    m_bLive = true;
}

void CValidatingPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) {
        Refill();
        return;
    }
    // A page that does not validate has shown its own warning.
    if (!Validate()) {
        pDX->Fail();
        return;
    }
    SavePageState();
}

BOOL CValidatingPropertyPage::OnSetActive()
{
    CPropertyPage::OnSetActive();
    Refill();
    return TRUE;
}

// Nothing is saved unless the page validates; FALSE keeps the user on it.
BOOL CValidatingPropertyPage::OnKillActive()
{
    if (!Validate())
        return FALSE;
    SavePageState();
    return TRUE;
}

void CValidatingPropertyPage::OnOK()
{
    CPropertyPage::OnOK();
    SavePageState();
}

void CValidatingPropertyPage::OnModified()
{
    if (m_bLive)
        m_bModified = true;
}

// The focus is noted first, because Refill may disable the focused control and Qt then moves the
// focus on. The data must be loaded before Refill shows it. If the control ended up disabled, the
// focus goes to the sibling above it.
void CValidatingPropertyPage::OnRevert()
{
    QWidget* focus = QApplication::focusWidget();
    LoadPageData();
    m_bModified = false;
    Refill();
    if (focus && !focus->isEnabled())
        if (QWidget* above = widgetAbove(focus))
            above->setFocus(Qt::OtherFocusReason);
}

BOOL CValidatingPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the control's id, the high word the notification code: 0x03000065 is
    // EN_CHANGE from control 101. The revert button is handled first and never marks the page
    // modified.
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == ID_PAGE_REVERT && code == BN_CLICKED) {
        OnRevert();
        return TRUE;
    }
    // Every change notification of a control: an edit's change, a button's click, a list's or
    // combo box's selection or edit.
    if (id != ID_PAGE_REVERT && (code == EN_CHANGE || code == BN_CLICKED || code == CBN_SELCHANGE ||
                                 code == CBN_EDITCHANGE)) {
        OnModified();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}
