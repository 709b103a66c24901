// CKexFaxRecipientChooser: the recipients of a job printed to the fax printer, chosen in the
// program's recipient dialog (the store's CStoreUser::EditRecipients, which the message windows
// answer), starting on the mailbox shown and free to choose another sender.
#pragma once

#include "calls/CFaxRecipientChooser.h"

class CKexApp;

class CKexFaxRecipientChooser : public CFaxRecipientChooser
{
public:
    explicit CKexFaxRecipientChooser(CKexApp& app) : m_app(app) {}

    BOOL Choose(std::uintptr_t parent, const Document& document, DWORD mailboxId,
                const std::string& coverPage, BOOL useCoverPage, Choice& choice) override;

private:
    CKexApp& m_app;
};
