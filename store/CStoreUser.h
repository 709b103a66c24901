// CStoreUser: the message store's questions and messages to the user.
//
// Every message box, question and dialog that a store operation needs goes through this one
// interface: warnings and Yes/No questions, the password, save-file, recipients, send-time, font,
// sound-recording and reply-address dialogs, and the reports of a full disk or a failed save. The
// windows layer implements it; the application puts its own in the store's context until then,
// which writes each question and the answer it got to the error log, so nothing is answered
// silently. Tests use a recording fake. Owner windows pass through as QObjects; the store never
// deletes the object.
#pragma once

#include "platform/base/WinTypes.h"
#include "store/CMsgAddress.h"
#include "store/CTime.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class QObject;
struct StoreFileError;

class CStoreUser
{
public:
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel,
    };
    enum class Icon
    {
        Information,
        Warning,
        Exclamation,
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No,
    };
    enum class DiskFullChoice
    {
        Retry,
        GiveUp,
    };
    // What the recipients dialog shows and, after OK, what the user chose.
    struct Recipients
    {
        DWORD dwMailboxId = 0;
        // The sender is the message's mailbox; otherwise the dialog only starts on it (a print
        // job chooses its sender).
        BOOL bFixedSender = TRUE;
        int nFirstList = 1; // 1 recipients, 2 copies
        std::string strNote;
        std::string strCoverPageFile;
        BOOL bUseCoverPage = FALSE;
        CAddressList recipients;
        CAddressList copies;
        // The printed document the recipients are chosen for, which the dialog names; empty for
        // a message's recipients.
        std::string strDocument;
        DWORD dwDocumentPages = 0;
    };
    struct ReplyAddress
    {
        std::string strName;
        std::string strNumber;
        BOOL bChecked = FALSE;
    };
    // The mailbox window font as the window and the mailbox file keep it (a LOGFONT's bytes).
    using WindowFont = std::array<BYTE, 60>;

    virtual ~CStoreUser() = default;

    virtual Answer MessageBox(QObject* owner, const std::string& text, Buttons buttons,
                              Icon icon) = 0;
    virtual void PlayErrorSound() = 0;
    // A warning message box with a string of the resource module, or with a text.
    virtual void ShowWarning(UINT stringId) = 0;
    virtual void ShowWarningText(const std::string& text) = 0;
    // A Yes/No question with the warning icon; TRUE for Yes.
    virtual BOOL AskYesNo(UINT stringId) = 0;
    virtual BOOL AskYesNoText(const std::string& text) = 0;
    // The mailbox's record file could not be read and was moved aside to keptAs, with every
    // component file left in place; TRUE when the user wants a new empty record for the mailbox.
    // bSystem: it is the system mailbox, which the program cannot run without.
    virtual BOOL AskNewRecordAfterDamage(DWORD mailboxId, BOOL bSystem,
                                         const std::string& keptAs) = 0;
    // The password dialog in verify mode: TRUE once the user typed a password that matches,
    // FALSE when the user cancels.
    virtual BOOL VerifyPassword(const std::string& title, UINT errorId,
                                const std::function<bool(const std::string&)>& matches) = 0;
    // The save-file dialog; the chosen path, nothing on Cancel.
    virtual std::optional<std::string> ChooseSaveFile(UINT descriptionId, UINT titleId) = 0;
    // The open-file dialog for a file to attach; the chosen path, nothing on Cancel.
    virtual std::optional<std::string> ChooseOpenFile(QObject* owner, UINT descriptionId,
                                                      UINT titleId) = 0;
    // A stored file could not be written for want of disk space: the user is told (message 6404,
    // then question 6405 on Cancel) and chooses whether to try again.
    virtual DiskFullChoice AskAfterDiskFull() = 0;
    // A save made by a change (autosave) failed for another reason, or the user gave up after a
    // full disk; the data stays modified in memory and the file as it was.
    virtual void ReportSaveFailure(const StoreFileError& error) = 0;
    virtual BOOL IsShiftDown() = 0;

    // The recipients dialog; TRUE after OK, with the choice in recipients.
    virtual BOOL EditRecipients(QObject* owner, Recipients& recipients) = 0;
    // The date-and-time dialog (mode 2 or more: the form for several addresses).
    virtual std::optional<CTime> ChooseSendTime(QObject* owner, CTime start, int mode) = 0;
    // The font dialog (screen fonts), starting from a font; the chosen one, nothing on Cancel.
    virtual std::optional<WindowFont> ChooseFont(QObject* owner, const WindowFont& start) = 0;
    // The sound-recording dialog working in the directory; the recorded file, nothing on Cancel.
    virtual std::optional<std::string> RecordSound(QObject* owner,
                                                   const std::string& directory) = 0;
    // The reply-address dialog, filled with the originator's name and number.
    virtual std::optional<ReplyAddress> ChooseReplyAddress(QObject* owner,
                                                           const ReplyAddress& proposed) = 0;
};
