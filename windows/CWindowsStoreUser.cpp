/*
 * Puts the store's questions to the user as modal boxes and dialogs and turns the results into the
 * store's own values. Plain messages go through MessageBoxText with the current main window as
 * owner, and the button pressed is mapped back to an Answer. The dialog methods share one pattern:
 * fill the dialog's members, run DoModal, and hand values back only after IDOK, so that any other
 * result gives FALSE or nullopt. No state is kept between calls apart from m_app, which supplies
 * the settings, resources and line that the dialogs need.
 */
#include "windows/CWindowsStoreUser.h"

#include "platform/win/CWnd.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/StoreIds.h"
#include "uisupport/MessageBox.h"
#include "windows/CDateTimeDlg.h"
#include "windows/CPasswordDlg.h"
#include "windows/CRecipientsDlg.h"
#include "windows/CReplyAddressDlg.h"
#include "windows/FileDialogs.h"

#include <QWidget>

namespace {

// The main window: the window the user works in owns the boxes (the mailbox window and the
// viewer stand in as main window while active).
CWnd* mainWindow()
{
    return CWnd::FromHandle(kx::GetMainWindow());
}

QWidget* mainWidget()
{
    // dynamic_cast gives null both for no main window and for one that is not a CWidgetWnd; the
    // file dialogs then get a null parent.
    auto* visible = dynamic_cast<CWidgetWnd*>(mainWindow());
    return visible ? visible->GetWidget() : nullptr;
}

UINT buttonFlags(CStoreUser::Buttons buttons)
{
    switch (buttons) {
    case CStoreUser::Buttons::Ok:
        return MB_OK;
    case CStoreUser::Buttons::OkCancel:
        return MB_OKCANCEL;
    case CStoreUser::Buttons::YesNo:
        return MB_YESNO;
    case CStoreUser::Buttons::YesNoCancel:
        return MB_YESNOCANCEL;
    }
    // Reached only by a value outside the enumerators; a single OK button is the fallback.
    return MB_OK;
}

UINT iconFlags(CStoreUser::Icon icon)
{
    switch (icon) {
    case CStoreUser::Icon::Information:
        return MB_ICONINFORMATION;
    // Warning and Exclamation share one icon, so the user sees no difference between them.
    case CStoreUser::Icon::Warning:
    case CStoreUser::Icon::Exclamation:
        return MB_ICONEXCLAMATION;
    }
    return MB_ICONINFORMATION;
}

} // namespace

CStoreUser::Answer CWindowsStoreUser::MessageBox(QObject* /*owner*/, const std::string& text,
                                                 Buttons buttons, Icon icon)
{
    // Buttons and icon are separate groups of bits in one style value, so they combine with OR:
    // YesNo with Warning gives MB_YESNO | MB_ICONEXCLAMATION.
    const int result =
        MessageBoxText(mainWindow(), text, 0, buttonFlags(buttons) | iconFlags(icon));
    switch (result) {
    case IDOK:
        return Answer::Ok;
    case IDYES:
        return Answer::Yes;
    case IDNO:
        return Answer::No;
    case IDCANCEL:
        return Answer::Cancel;
    default:
        // No box could be shown: the answer nobody gave.
        return UnattendedAnswer(buttons);
    }
}

void CWindowsStoreUser::ShowWarningText(const std::string& text)
{
    MessageBoxText(mainWindow(), text, 0, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CWindowsStoreUser::AskYesNoText(const std::string& text)
{
    // Only IDYES counts as consent; No and a box that could not be shown both give FALSE.
    return MessageBoxText(mainWindow(), text, 0, MB_YESNO | MB_ICONEXCLAMATION) == IDYES ? TRUE
                                                                                         : FALSE;
}

BOOL CWindowsStoreUser::AskNewRecordAfterDamage(DWORD mailboxId, BOOL bSystem,
                                                const std::string& keptAs)
{
    const QString kept = QString::fromStdString(keptAs);
    if (bSystem) {
        // The base class's handling runs first and its result is dropped: for the system mailbox
        // the answer is TRUE whatever it returns, and the box that follows only informs.
        CKexStoreUser::AskNewRecordAfterDamage(mailboxId, bSystem, keptAs);
        ShowWarningText(
            QString::fromStdString(LoadString(IDS_DAMAGED_SYSTEM_MAILBOX)).arg(kept).toStdString());
        return TRUE;
    }
    // Each arg call fills the lowest-numbered place marker left, so the text must name the mailbox
    // number before the file. The path goes in last, so that a percent sign followed by digits
    // inside it is not taken for a marker.
    return AskYesNoText(QString::fromStdString(LoadString(IDS_DAMAGED_MAILBOX_RECREATE))
                            .arg(mailboxId)
                            .arg(kept)
                            .toStdString());
}

std::optional<std::string> CWindowsStoreUser::ChooseSaveFile(UINT descriptionId, UINT titleId)
{
    std::string path;
    // A refused dialog and an empty path both count as no choice, so a caller that gets a value
    // has a path that is not empty.
    if (!SaveFileAs(m_app.resources, mainWidget(), {}, descriptionId, titleId,
                    kFileDialogHelpContext, path) ||
        path.empty())
        return std::nullopt;
    return path;
}

std::optional<std::string> CWindowsStoreUser::ChooseOpenFile(QObject* owner, UINT descriptionId,
                                                             UINT titleId)
{
    // The cast gives null for a null owner and for one that is not a widget; the main window's
    // widget then serves as parent.
    QWidget* parent = qobject_cast<QWidget*>(owner);
    std::string path;
    if (!BrowseForFile(m_app.resources, parent ? parent : mainWidget(), {}, descriptionId, titleId,
                       kFileDialogHelpContext, path) ||
        path.empty())
        return std::nullopt;
    return path;
}

BOOL CWindowsStoreUser::VerifyPassword(const std::string& title, UINT errorId,
                                       const std::function<bool(const std::string&)>& matches)
{
    // The dialog is handed the test to apply rather than the expected password; only whether it
    // ended with IDOK comes back.
    CPasswordDlg dlg(m_app.settings, m_app.resources, nullptr, CPasswordDlg::Mode::Verify);
    dlg.m_strTitle = title;
    dlg.m_nErrorId = errorId;
    dlg.m_matches = matches;
    return dlg.DoModal() == IDOK ? TRUE : FALSE;
}

BOOL CWindowsStoreUser::EditRecipients(QObject*, Recipients& recipients)
{
    CRecipientsDlg dlg(m_app);
    // A fixed sender goes into m_lSender, any other is only proposed through m_lPreferredSender.
    // The result is read from m_lSender in both cases, so after a proposal the dialog must have
    // filled it in.
    if (recipients.bFixedSender)
        dlg.m_lSender = static_cast<LONG>(recipients.dwMailboxId);
    else
        dlg.m_lPreferredSender = static_cast<LONG>(recipients.dwMailboxId);
    dlg.m_nDoubleClickList = recipients.nFirstList;
    dlg.m_strNote = recipients.strNote;
    dlg.m_strCoverPageFile = recipients.strCoverPageFile;
    dlg.m_bCoverPage = recipients.bUseCoverPage;
    dlg.m_strDocument = recipients.strDocument;
    dlg.m_dwDocumentPages = recipients.dwDocumentPages;
    CopyAddressList(recipients.recipients, dlg.m_list1, TRUE);
    CopyAddressList(recipients.copies, dlg.m_list2, TRUE);
    // The caller's fields are assigned only below this point, so a cancel returns before any of
    // them is overwritten.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The document's name, its page count and the first list are input only and are not read back.
    recipients.dwMailboxId = static_cast<DWORD>(dlg.m_lSender);
    recipients.strNote = dlg.m_strNote;
    recipients.strCoverPageFile = dlg.m_strCoverPageFile;
    recipients.bUseCoverPage = dlg.m_bCoverPage;
    // The lists can be moved out because the dialog ends with this function.
    recipients.recipients = std::move(dlg.m_list1);
    recipients.copies = std::move(dlg.m_list2);
    return TRUE;
}

std::optional<CTime> CWindowsStoreUser::ChooseSendTime(QObject*, CTime start, int mode)
{
    CDateTimeDlg dlg;
    dlg.m_time = start;
    dlg.m_nMode = mode;
    // A cancel gives nullopt rather than the start time, so the caller can tell it from an OK that
    // left the time unchanged.
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return dlg.m_time;
}

std::optional<CStoreUser::ReplyAddress>
CWindowsStoreUser::ChooseReplyAddress(QObject*, const ReplyAddress& proposed)
{
    CReplyAddressDlg dlg(m_app.line);
    dlg.m_strName = proposed.strName;
    dlg.m_strNumber = proposed.strNumber;
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    // m_bModified travels with the name and number, so the caller need not compare them with what
    // it proposed.
    return ReplyAddress{dlg.m_strName, dlg.m_strNumber, dlg.m_bModified};
}
