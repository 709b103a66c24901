/*
 * Packs the print job and the proposed sender and cover page into one request, lets the user edit
 * it, and unpacks the result. The caller's choice is written only after the dialog is accepted, so
 * on FALSE it is untouched.
 */
#include "app/main/CKexFaxRecipientChooser.h"

#include "app/CKexApp.h"
#include "store/CStoreContext.h"
#include "store/CStoreUser.h"

BOOL CKexFaxRecipientChooser::Choose(std::uintptr_t, const Document& document, DWORD mailboxId,
                                     const std::string& coverPage, BOOL useCoverPage,
                                     Choice& choice)
{
    CStoreUser::Recipients recipients;
    recipients.strDocument = document.strTitle;
    recipients.dwDocumentPages = document.dwPages;
    recipients.dwMailboxId = mailboxId;
    recipients.bFixedSender = FALSE;
    recipients.strCoverPageFile = coverPage;
    recipients.bUseCoverPage = useCoverPage;
    if (!m_app.GetStoreContext().User().EditRecipients(nullptr, recipients))
        return FALSE;
    // Read back from the request, not from the argument, because the user may have changed the
    // sender.
    choice.mailboxId = recipients.dwMailboxId;
    choice.recipients = std::move(recipients.recipients);
    choice.copies = std::move(recipients.copies);
    choice.bCoverPage = recipients.bUseCoverPage;
    choice.strCoverPage = recipients.strCoverPageFile;
    choice.strNote = recipients.strNote;
    return TRUE;
}
