// CWindowsStoreUser: the windows layer's side of the store's questions and messages: message
// boxes, warnings and Yes/No questions through the program's message boxes, and the save and open
// dialogs of parts (SaveFileAs, BrowseForFile), the password check of a mailbox (the password
// dialog in verify mode), the recipients of an outgoing message (the recipient dialog), the send
// time of a message (the date and time dialog) and the address a reply goes to (the reply-address
// dialog). The other dialogs stay the application's until their
// windows exist. Start-up installs one (CKexApp::SetStoreUser).
#pragma once

#include "app/CKexStoreUser.h"
#include "windows/CWindowsApp.h"

class CWindowsStoreUser : public CKexStoreUser
{
public:
    static constexpr int kFileDialogHelpContext = 10000;

    // The application's side that the recipient and reply-address dialogs reach.
    explicit CWindowsStoreUser(const CWindowsApp& app) : m_app(app) {}

    Answer MessageBox(QObject* owner, const std::string& text, Buttons buttons, Icon icon) override;
    void ShowWarningText(const std::string& text) override;
    BOOL AskYesNoText(const std::string& text) override;
    // The system mailbox is made anew and the user told where its damaged file is kept; for
    // any other mailbox the user is asked.
    BOOL AskNewRecordAfterDamage(DWORD mailboxId, BOOL bSystem, const std::string& keptAs) override;
    std::optional<std::string> ChooseSaveFile(UINT descriptionId, UINT titleId) override;
    std::optional<std::string> ChooseOpenFile(QObject* owner, UINT descriptionId,
                                              UINT titleId) override;
    BOOL VerifyPassword(const std::string& title, UINT errorId,
                        const std::function<bool(const std::string&)>& matches) override;
    BOOL EditRecipients(QObject* owner, Recipients& recipients) override;
    std::optional<CTime> ChooseSendTime(QObject* owner, CTime start, int mode) override;
    std::optional<ReplyAddress> ChooseReplyAddress(QObject* owner,
                                                   const ReplyAddress& proposed) override;

private:
    CWindowsApp m_app;
};
