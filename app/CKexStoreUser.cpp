/*
 * Answers the store's questions at once with fixed choices, so no question here waits for a
 * person. The string-id variants load their text and hand it to the text variants, which write the
 * log line. The dialogs go through LogNotShown and return FALSE or an empty optional, which stands
 * for a cancelled dialog. The object keeps no state of its own: strings and the error sound are
 * reached through CKexApp::Current() at each call.
 */
#include "app/CKexStoreUser.h"

#include "app/CKexApp.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/StoreFile.h"
#include "uisupport/ErrorLog.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// A string of the resource module the store's host reads.
std::string LoadStoreString(UINT id)
{
    // Without an application object the result is an empty string, so a warning logged at that
    // moment reads "warning: " with nothing after it.
    CKexApp* app = CKexApp::Current();
    return app != nullptr ? app->GetStoreContext().Host().LoadString(id) : std::string();
}

const char* AnswerName(CStoreUser::Answer answer)
{
    switch (answer) {
    case CStoreUser::Answer::Ok:
        return "OK";
    case CStoreUser::Answer::Cancel:
        return "Cancel";
    case CStoreUser::Answer::Yes:
        return "Yes";
    case CStoreUser::Answer::No:
        return "No";
    }
    // Reached by a value the switch has no case for; without this line the function would end with
    // no result.
    return "?";
}

// A dialog that has no window yet: the error log says what was not asked.
void LogNotShown(const std::string& what)
{
    AppendErrorLog("not shown, no window for it yet: " + what);
}

} // namespace

CStoreUser::Answer CKexStoreUser::UnattendedAnswer(Buttons buttons)
{
    // Cancel goes before No where a box offers both: YesNoCancel gives Cancel, because No there is
    // a decision of its own and not a way out. Only YesNo, which has no Cancel button, gives No.
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
    return Answer::Cancel;
}

CStoreUser::Answer CKexStoreUser::MessageBox(QObject*, const std::string& text, Buttons buttons,
                                             Icon)
{
    // The answer is fixed before the log line is written, so the line names exactly what the
    // caller gets. A YesNo box with the text "Delete?" logs "message box answered No: Delete?" and
    // returns Answer::No.
    const Answer answer = UnattendedAnswer(buttons);
    AppendErrorLog(std::string("message box answered ") + AnswerName(answer) + ": " + text);
    return answer;
}

void CKexStoreUser::PlayErrorSound()
{
    if (CKexApp* app = CKexApp::Current())
        app->PlayErrorSound();
}

void CKexStoreUser::ShowWarning(UINT stringId)
{
    ShowWarningText(LoadStoreString(stringId));
}

void CKexStoreUser::ShowWarningText(const std::string& text)
{
    AppendErrorLog("warning: " + text);
}

BOOL CKexStoreUser::AskYesNo(UINT stringId)
{
    return AskYesNoText(LoadStoreString(stringId));
}

BOOL CKexStoreUser::AskYesNoText(const std::string& text)
{
    AppendErrorLog("question answered No: " + text);
    return FALSE;
}

BOOL CKexStoreUser::AskNewRecordAfterDamage(DWORD mailboxId, BOOL bSystem,
                                            const std::string& keptAs)
{
    // The program cannot run without its system mailbox, and the damaged file is kept: a new
    // record costs nothing. Any other mailbox waits for the user.
    AppendErrorLog("mailbox " + std::to_string(mailboxId) +
                   " could not be read; its record file is kept as " + keptAs +
                   (bSystem ? " and a new, empty record is made" : " and no new record was made"));
    // The same flag chose the wording of the log line, so the text and the answer must change
    // together.
    return bSystem;
}

std::string CKexStoreUser::LoadString(UINT id)
{
    return LoadStoreString(id);
}

// The matching function is never called: no password is tried, and the answer is FALSE whatever
// the right one is.
BOOL CKexStoreUser::VerifyPassword(const std::string& title, UINT,
                                   const std::function<bool(const std::string&)>&)
{
    LogNotShown("the password dialog (cancelled): " + title);
    return FALSE;
}

// The empty optional means that no file was chosen; it is not the same as an optional holding an
// empty path.
std::optional<std::string> CKexStoreUser::ChooseSaveFile(UINT, UINT)
{
    LogNotShown("the save-file dialog (cancelled)");
    return std::nullopt;
}

std::optional<std::string> CKexStoreUser::ChooseOpenFile(QObject*, UINT, UINT)
{
    LogNotShown("the open-file dialog (cancelled)");
    return std::nullopt;
}

// The choice is the same each time, so a disk that stays full cannot lead to endless retries
// through this answer.
CStoreUser::DiskFullChoice CKexStoreUser::AskAfterDiskFull()
{
    AppendErrorLog("the disk is full; the save was given up");
    return DiskFullChoice::GiveUp;
}

void CKexStoreUser::ReportSaveFailure(const StoreFileError& error)
{
    // A file the disk refused was told to the user by the save itself (CSaveFailureNotice);
    // the store's own reasons are told here.
    switch (error.cause) {
    // These causes return without a log line, since one here would record the same failure a
    // second time.
    case StoreFileError::Cause::BadPath:
    case StoreFileError::Cause::AccessDenied:
    case StoreFileError::Cause::DiskFull:
    case StoreFileError::Cause::WriteFailed:
        return;
    // The switch has no default, so a cause added to the enumeration needs a case here or it
    // passes without a log line.
    case StoreFileError::Cause::FileNotFound:
    case StoreFileError::Cause::ReadFailed:
    case StoreFileError::Cause::Damaged:
    case StoreFileError::Cause::TooLarge:
        AppendErrorLog(error.toString());
        return;
    }
}

BOOL CKexStoreUser::IsShiftDown()
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication. The && then skips the keyboard query, which needs a GUI application, and
    // the answer is FALSE. The query reads the keys as they are now, not as they were at the last
    // event handled.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// The recipients are not touched, so the caller's list stays as it was.
BOOL CKexStoreUser::EditRecipients(QObject*, Recipients&)
{
    LogNotShown("the recipients dialog (cancelled)");
    return FALSE;
}

std::optional<CTime> CKexStoreUser::ChooseSendTime(QObject*, CTime, int)
{
    LogNotShown("the send-time dialog (cancelled)");
    return std::nullopt;
}

std::optional<CStoreUser::WindowFont> CKexStoreUser::ChooseFont(QObject*, const WindowFont&)
{
    LogNotShown("the font dialog (cancelled)");
    return std::nullopt;
}

std::optional<std::string> CKexStoreUser::RecordSound(QObject*, const std::string&)
{
    LogNotShown("the sound-recording dialog (cancelled)");
    return std::nullopt;
}

// The proposed address is not handed back, as that would look like the user's consent to it.
std::optional<CStoreUser::ReplyAddress> CKexStoreUser::ChooseReplyAddress(QObject*,
                                                                          const ReplyAddress&)
{
    LogNotShown("the reply-address dialog (cancelled)");
    return std::nullopt;
}
