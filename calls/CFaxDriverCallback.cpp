/*
 * Turns a print job into a queued Outbox fax, in steps that the driver requests one by one. The
 * job's context, kept in the request's pContext between calls, carries the chosen mailbox,
 * recipients and cover page from the recipient step to the files step. The host, panel and chooser
 * are shared by all jobs and not owned here; Install has to set them before jobs come in. Each
 * step closes the mailbox it opened before it returns.
 */
#include "calls/CFaxDriverCallback.h"

#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"
#include "calls/CFaxRecipientChooser.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/CallIds.h"
#include "store/CDocFile.h"
#include "store/CFolder.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <QFile>
#include <cstring>

namespace {

CCallHost* g_pHost = nullptr;
CCallPanel* g_pPanel = nullptr;
CFaxRecipientChooser* g_pChooser = nullptr;

// Cuts the text to N - 1 bytes and terminates it: a note of 300 bytes in the 256-byte szNote keeps
// its first 255.
template <std::size_t N> void CopyText(char (&field)[N], const std::string& text)
{
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// A field filled to its last byte has no terminator; strnlen then stops at N instead of reading
// on.
template <std::size_t N> std::string ReadText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// The panel comes first and the host is the fallback; with neither installed the text is dropped.
void Report(const std::string& text)
{
    if (g_pPanel)
        g_pPanel->ReportError(text);
    else if (g_pHost)
        g_pHost->ReportError(text);
}

} // namespace

void CFaxDriverCallback::Install(CCallHost* host, CCallPanel* panel, CFaxRecipientChooser* chooser)
{
    g_pHost = host;
    g_pPanel = panel;
    g_pChooser = chooser;
}

int CFaxDriverCallback::Callback(kx::FAX_DRIVER_REQUEST* request)
{
    if (!request)
        return 0;
    auto* context = static_cast<FAX_JOB_CONTEXT*>(request->pContext);
    switch (request->dwRequest) {
    case kx::kFaxJobBegin:
        delete context; // a begin repeated for one job starts it afresh
        request->pContext = new FAX_JOB_CONTEXT;
        return kx::kFaxAnswerBegun;
    case kx::kFaxJobEnd:
        delete context;
        // With the pointer cleared, a later request for the ended job finds no context and is
        // refused, and a repeated end deletes null.
        request->pContext = nullptr;
        return kx::kFaxAnswerEnded;
    case kx::kFaxJobRecipients:
        if (!context)
            return kx::kFaxAnswerCancelled;
        return ChooseRecipients(*context,
                                static_cast<const kx::FAX_RECIPIENT_REQUEST*>(request->pData));
    case kx::kFaxJobFiles:
        if (!context)
            return kx::kFaxAnswerNoMailbox;
        return MakeFax(*context, static_cast<const kx::FAX_JOB_FILES*>(request->pData));
    default:
        return 0;
    }
}

// Stores the user's choice in the context. After a cancel, or with no host or chooser, the context
// stays reset: idMailbox is -1, which makes MakeFax refuse the job.
int CFaxDriverCallback::ChooseRecipients(FAX_JOB_CONTEXT& context,
                                         const kx::FAX_RECIPIENT_REQUEST* data)
{
    // A repeated request starts from nothing; the lists of the last choice go with it.
    context = FAX_JOB_CONTEXT{};
    if (!g_pHost || !g_pChooser)
        return kx::kFaxAnswerCancelled;
    // The mailbox the user is in is preset; without a panel it is the default mailbox from the
    // settings.
    const DWORD shown = g_pPanel ? g_pPanel->GetShownMailboxId()
                                 : CMailboxDoc::GetDefaultMailboxId(g_pHost->GetSettings());
    CMailboxDoc* mailbox = g_pHost->OpenMailbox(shown);
    std::string coverPage;
    if (mailbox)
        coverPage = mailbox->GetDefaultCoverPage();
    const BOOL useCover = !coverPage.empty() && QFile::exists(QString::fromStdString(coverPage));
    // The box comes up unticked then: the user is told why, so no fax goes without its cover page
    // unnoticed.
    if (!coverPage.empty() && !useCover) {
        auto text = g_pHost->GetResources().Current().FormatString(IDS_PRINT_COVER_PAGE_MISSING,
                                                                   {coverPage});
        Report(text ? text.value() : coverPage);
    }
    CFaxRecipientChooser::Choice choice;
    int result = kx::kFaxAnswerCancelled;
    CFaxRecipientChooser::Document document;
    if (data) {
        document.strTitle = ReadText(data->szDocumentName);
        document.dwPages = data->dwPages;
    }
    if (g_pChooser->Choose(data ? data->hwndParent : 0, document, shown, coverPage, useCover,
                           choice)) {
        context.idMailbox = static_cast<LONG>(choice.mailboxId);
        context.pRecipients = std::make_unique<CAddressList>();
        context.pCopies = std::make_unique<CAddressList>();
        context.pRecipients->reserve(10);
        context.pCopies->reserve(10);
        CopyAddressList(choice.recipients, *context.pRecipients, TRUE);
        CopyAddressList(choice.copies, *context.pCopies, TRUE);
        context.bCoverPage = choice.bCoverPage;
        CopyText(context.szCoverPage, choice.strCoverPage);
        CopyText(context.szNote, choice.strNote);
        result = kx::kFaxAnswerRecipientsChosen;
    }
    // The mailbox stays open while the dialog runs and is closed after OK and cancel alike. The id
    // is the one opened above, since the user may have chosen another mailbox to send from.
    if (mailbox)
        g_pHost->CloseMailbox(shown);
    return result;
}

// Copies the job's files into the mailbox before it creates the message, so a failed copy leaves
// no message to take back.
int CFaxDriverCallback::MakeFax(FAX_JOB_CONTEXT& context, const kx::FAX_JOB_FILES* files)
{
    if (!g_pHost || context.idMailbox < 0 || !files)
        return kx::kFaxAnswerNoMailbox;
    const auto mailboxId = static_cast<DWORD>(context.idMailbox);
    CMailboxDoc* mailbox = g_pHost->OpenMailbox(mailboxId);
    if (!mailbox)
        return kx::kFaxAnswerNoMailbox;

    const std::string document = ReadText(files->szDocumentName);
    const std::string textSource = ReadText(files->szTextFile);
    const std::string faxSource = ReadText(files->szFaxFile);
    // The copies are the message's own files: without the fax pages there is nothing to send.
    const std::string faxCopy =
        CMailboxDoc::CopyComponentFile(mailbox->Context(), mailboxId, faxSource, "TIF");
    const std::string textCopy =
        textSource.empty()
            ? std::string()
            : CMailboxDoc::CopyComponentFile(mailbox->Context(), mailboxId, textSource, "TXT");
    // An empty name marks a failed copy. The text counts as failed only when the job named a text
    // file, so a job with fax pages alone goes on. The copy that did succeed is removed, because
    // no message will own it.
    if (faxCopy.empty() || (!textSource.empty() && textCopy.empty())) {
        for (const std::string& copy : {faxCopy, textCopy})
            if (!copy.empty())
                QFile::remove(QString::fromStdString(copy));
        auto text =
            g_pHost->GetResources().Current().FormatString(IDS_PRINT_JOB_FILES_MISSING, {document});
        Report(text ? text.value() : document);
        g_pHost->CloseMailbox(mailboxId);
        return kAnswerFilesMissing;
    }

    // Taken once, so that the new message, its submit time and its send time all get the same
    // moment.
    const CTime now = CTime::GetCurrentTime();
    std::unique_ptr<COutgoing> message = mailbox->NewOutgoing(
        CFolder::kOutbox, CMsgAddress::kTypeFax, ReadText(context.szNote), now);
    message->SetSubject(document);
    message->m_bUseCoverPage = context.bCoverPage;
    message->m_strCoverPageFile = ReadText(context.szCoverPage);
    if (context.pRecipients)
        message->AddRecipients(*context.pRecipients);
    if (context.pCopies)
        message->AddCopyRecipients(*context.pCopies);
    context.pRecipients.reset();
    context.pCopies.reset();
    message->UpdateGroupId();

    COMPONENT_IDS ids;
    // The fax part needs its own component id and the id of the message it belongs to before it is
    // added.
    ids.dwComponentId =
        static_cast<DWORD>(mailbox->Context().Host().GetMailboxData().NextComponentId());
    ids.dwMessageId = message->GetHeader()->dwMessageId;
    DOC_RECORD record;
    record.strName = document;
    record.strFaxFilename = faxCopy;
    // The text rendition is the part's own copy, deleted with it.
    record.strDocFilename2 = textCopy;
    message->AddChild(std::make_unique<CDocFile>(ids, record));
    message->SetSubmitTime(now);
    message->SetSendTime(now, COutgoing::kScopeAll);
    message->SetStatus(COutgoing::kStatusQueued, COutgoing::kScopeAll);

    // Ownership moves to the mailbox, so the code below uses only the returned pointer. If that is
    // null, no cover page is made and the answer is kAnswerFilesMissing.
    CMessage* filed = mailbox->AddNewMessage(std::move(message));
    if (auto* outgoing = dynamic_cast<COutgoing*>(filed); outgoing && outgoing->NeedsCoverPage())
        (void)outgoing->CreateCoverPage(nullptr);
    // A failed save is reported but does not change the answer, which depends only on whether the
    // mailbox took the message.
    if (auto saved = mailbox->SaveModified(); !saved)
        g_pHost->ReportError("The mailbox could not be saved after a print job was filed");
    g_pHost->CloseMailbox(mailboxId);
    return filed ? kx::kFaxAnswerMessageMade : kAnswerFilesMissing;
}
