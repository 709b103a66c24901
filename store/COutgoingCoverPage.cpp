// COutgoing: the cover page, a fax-image part generated from the cover-page template as the
// message's first part, for all recipients at sending or for one recipient before its attempt.
#include "platform/faxutil/FaxUtil.h"
#include "store/CFax.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <QFile>

CMsgComponent* COutgoing::GetCoverPage() const
{
    // Only the first part is looked at, and it must be a fax marked as a cover page; an ordinary
    // fax in first place gives null, as does a message without parts.
    auto* fax = dynamic_cast<CFax*>(GetFirstComponent());
    return fax != nullptr && fax->m_bCoverPage ? fax : nullptr;
}

void COutgoing::DropCoverPage()
{
    if (CMsgComponent* cover = GetCoverPage()) {
        // The files must go before the part does, since destroying a part leaves its files on
        // disk.
        cover->DeleteFiles();
        RemoveChild(cover);
    }
}

BOOL COutgoing::CreateCoverPage(const CMsgAddress* recipient)
{
    CStoreContext& context = Context();
    // The old cover page goes before anything is counted, so GetPageCount below covers the content
    // alone and BuildCoverPageData can add one page for the new cover.
    DropCoverPage();
    const DWORD owning = m_Header.dwMailboxId;
    CMailboxDoc* mailbox = CMailboxDoc::OpenMailbox(context, owning, FALSE);
    if (mailbox == nullptr)
        return FALSE;
    BOOL made = FALSE;
    if (const std::optional<std::string> output = mailbox->GetUniqueFilename("TIF")) {
        const MAILBOX_OWNER& owner = mailbox->GetOwner();
        const CoverSender sender{owner.strName,  owner.strTitle,   owner.strCompany, owner.strFax,
                                 owner.strVoice, owner.strAddress, owner.strEmail};
        const kx::COVERPAGE_DATA data = BuildCoverPageData(recipient, sender, GetPageCount());
        made = kx::CreateFaxCoverPage(FindCoverPage(Context().Settings(), m_strCoverPageFile),
                                      *output, data);
        if (made) {
            COMPONENT_IDS ids;
            ids.dwComponentId =
                static_cast<DWORD>(context.Host().GetMailboxData().NextComponentId());
            ids.dwMessageId = m_Header.dwMessageId;
            auto cover = std::make_unique<CFax>(ids);
            cover->SetPath(*output);
            cover->m_bCoverPage = TRUE;
            cover->Refresh();
            // The mailbox takes over the part here, and 0 means it was added; any other answer
            // turns the whole result into a failure.
            made = mailbox->AddComponent(std::move(cover), TRUE) == 0;
        }
        // Reached both when rendering failed and when the part could not be added, so no file is
        // left behind that belongs to no part.
        if (!made)
            QFile::remove(QString::fromStdString(*output));
    }
    // Closes what OpenMailbox opened above; every path after a successful open must come through
    // here.
    CMailboxDoc::CloseMailbox(context, owning);
    return made;
}
