// CDialogStoreUser: the store's questions that the message dialogs answer: the password check of
// a mailbox (the password dialog in verify mode), the send time of a message (the date and
// time dialog) and the address a reply goes to (the reply-address dialog). Every other question
// goes on as the application's own side answers it.
//
// Start-up installs one over the application's (CKexApp::SetStoreUser) once the message store
// is open, and keeps it for the program's life.
#pragma once

#include "app/CKexStoreUser.h"

class CDialogStoreUser : public CKexStoreUser
{
public:
    BOOL VerifyPassword(const std::string& title, UINT errorId,
                        const std::function<bool(const std::string&)>& matches) override;
    std::optional<CTime> ChooseSendTime(QObject* owner, CTime start, int mode) override;
    std::optional<ReplyAddress> ChooseReplyAddress(QObject* owner,
                                                   const ReplyAddress& proposed) override;
};
