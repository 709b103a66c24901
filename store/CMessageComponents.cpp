// CMessage: the operations on its components (ids, attaching a file, copying the components of
// another message with their files, deleting their files, page counts).
#include "store/CAudio.h"
#include "store/CDocFile.h"
#include "store/CFax.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CTextMsg.h"
#include "store/ComponentFiles.h"
#include "store/StoreFiles.h"

#include <QFileInfo>

namespace {

// Returns a separate list of plain pointers in child order, leaving out children that are not
// components. The message still owns them, so a pointer is good only as long as its component
// stays in the message.
std::vector<CMsgComponent*> Components(const CTreeObject& message)
{
    std::vector<CMsgComponent*> components;
    for (const auto& child : message.GetChildList()) {
        if (auto* component = dynamic_cast<CMsgComponent*>(child.get()))
            components.push_back(component);
    }
    return components;
}

// Copies one component's files into the mailbox; null when it is of no kind that is copied or
// its own file could not be copied.
class ComponentCopier
{
public:
    // Keeps references to the context and the report, so both must outlive the copier. Failed
    // paths are added straight to the caller's report.
    ComponentCopier(CStoreContext& context, DWORD mailboxId, DWORD messageId,
                    CMessage::CopyReport& report)
        : m_context(context), m_mailboxId(mailboxId), m_messageId(messageId), m_report(report)
    {
    }

    // The casts rely on GetType matching the real class. The result belongs to the caller and is
    // not yet in any message.
    std::unique_ptr<CMsgComponent> Copy(const CMsgComponent& source)
    {
        switch (source.GetType()) {
        case CAudio::kType:
            return CopyAudio(static_cast<const CAudio&>(source));
        case CFax::kType:
            return CopyFax(static_cast<const CFax&>(source));
        case CDocFile::kType:
            return CopyDoc(static_cast<const CDocFile&>(source));
        case CTextMsg::kType:
            return CopyText(static_cast<const CTextMsg&>(source));
        default:
            return nullptr;
        }
    }

private:
    // Gives the copy a component id of its own and the id of the receiving message. The audio, fax
    // and text copies ask for it only after their own file is in place, so a failed one takes no
    // id.
    COMPONENT_IDS NewIds() const
    {
        const auto id = static_cast<DWORD>(m_context.Host().GetMailboxData().NextComponentId());
        return {id, m_messageId};
    }

    // The copy of a named file; nothing (and the file noted) when it could not be copied.
    std::optional<std::string> CopyFile(const std::string& path, const std::string& ext)
    {
        auto copy = componentfiles::CopyIntoMailbox(m_context, m_mailboxId, path, ext);
        if (!copy)
            m_report.failedFiles.push_back(path);
        return copy;
    }

    std::unique_ptr<CMsgComponent> CopyAudio(const CAudio& source)
    {
        auto path = CopyFile(source.m_strWaveFilename, "WAV");
        if (!path)
            return nullptr;
        auto audio = std::make_unique<CAudio>(NewIds());
        audio->m_strWaveFilename = *path;
        // The source may point to a file outside the mailbox, but the copy has just been made
        // inside it.
        audio->m_bExternalFile = FALSE;
        audio->UpdateDuration();
        return audio;
    }

    std::unique_ptr<CMsgComponent> CopyFax(const CFax& source)
    {
        auto path = CopyFile(source.m_strFaxFilename, componentfiles::FaxImageExtension(m_context));
        if (!path)
            return nullptr;
        auto fax = std::make_unique<CFax>(NewIds());
        // Only this flag and the copied image are carried over; the rest of the new fax starts at
        // its defaults.
        fax->m_bCoverPage = source.m_bCoverPage;
        fax->SetPath(*path);
        return fax;
    }

    // The document file names are taken over unchanged, so the copy refers to the same documents;
    // only the fax image is duplicated. If that fails, its name is emptied and the component is
    // still kept, so this method does not return null.
    std::unique_ptr<CMsgComponent> CopyDoc(const CDocFile& source)
    {
        DOC_RECORD record;
        source.GetDocRecordCopy(record);
        // An empty name is not tried, so it does not turn up among the failed files.
        if (!record.strFaxFilename.empty())
            record.strFaxFilename =
                CopyFile(record.strFaxFilename, componentfiles::FaxImageExtension(m_context))
                    .value_or(std::string());
        return std::make_unique<CDocFile>(NewIds(), record);
    }

    std::unique_ptr<CMsgComponent> CopyText(const CTextMsg& source)
    {
        TEXT_RECORD record;
        source.GetTextRecordCopy(record);
        if (!record.strRtfFilename.empty()) {
            auto rtf =
                CopyFile(record.strRtfFilename, componentfiles::RichTextExtension(m_context));
            // The rich text is the part's own content, so without it the component is dropped,
            // while a failed fax image below only leaves its name empty.
            if (!rtf)
                return nullptr;
            record.strRtfFilename = *rtf;
        }
        if (!record.strTifFilename.empty())
            record.strTifFilename =
                CopyFile(record.strTifFilename, componentfiles::FaxImageExtension(m_context))
                    .value_or(std::string());
        return std::make_unique<CTextMsg>(NewIds(), record);
    }

    CStoreContext& m_context;
    DWORD m_mailboxId;
    DWORD m_messageId;
    CMessage::CopyReport& m_report;
};

} // namespace

// Each component holds its own copy of the message id, so both must change together or they would
// no longer name their message.
void CMessage::SetMessageId(DWORD id)
{
    m_Header.dwMessageId = id;
    for (CMsgComponent* component : Components(*this))
        component->m_Ids.dwMessageId = id;
    MarkModified(FALSE);
}

CMsgComponent* CMessage::AttachFile(const std::string& path)
{
    const COMPONENT_IDS ids{static_cast<DWORD>(Context().Host().GetMailboxData().NextComponentId()),
                            m_Header.dwMessageId};
    std::unique_ptr<CMsgComponent> component;
    // Only the last extension counts, in any case: "a.WAV" becomes a sound, "a.wav.txt" a
    // document.
    if (QFileInfo(QString::fromStdString(path))
            .suffix()
            .compare(QStringLiteral("wav"), Qt::CaseInsensitive) == 0) {
        auto audio = std::make_unique<CAudio>(ids);
        audio->m_strWaveFilename = path;
        // The sound keeps playing from the user's path, as nothing is copied into the mailbox.
        audio->m_bExternalFile = TRUE;
        audio->UpdateDuration();
        component = std::move(audio);
    } else {
        DOC_RECORD record;
        record.strName = storefiles::FileNamePart(path);
        record.strDocFilename = path;
        component = std::make_unique<CDocFile>(ids, record);
    }
    // Taken before ownership passes to the message; the returned pointer is valid only while the
    // component stays there.
    CMsgComponent* added = component.get();
    AddChild(std::move(component));
    MarkModified(TRUE);
    Context().Host().UpdateAllMailboxFrames();
    return added;
}

// Components that cannot be copied are left out and the others keep their order. With
// removeExisting the source must be another message, since the children are removed before its
// components are read.
CMessage::CopyReport CMessage::CopyComponents(const CMessage& source, BOOL removeExisting)
{
    CStoreContext& context = Context();
    CopyReport report;
    if (removeExisting)
        RemoveAllChildren();
    const DWORD mailboxId = m_Header.dwMailboxId;
    // Held open for the whole copy; when it cannot be opened every file copy fails and is noted.
    const bool opened = CMailboxDoc::OpenMailbox(context, mailboxId, FALSE) != nullptr;
    ComponentCopier copier(context, mailboxId, m_Header.dwMessageId, report);
    for (const CMsgComponent* component : Components(source)) {
        if (auto copy = copier.Copy(*component))
            AddChild(std::move(copy));
    }
    MarkModified(TRUE);
    // Closes only what was opened here, so that the open and close calls stay balanced.
    if (opened)
        CMailboxDoc::CloseMailbox(context, mailboxId);
    return report;
}

// The components themselves remain. Delete calls this before it removes the message, while their
// file names can still be read.
void CMessage::DeleteComponentFiles()
{
    for (CMsgComponent* component : Components(*this))
        component->DeleteFiles();
}

int CMessage::GetPageCount()
{
    int pages = 0;
    for (CMsgComponent* component : Components(*this))
        pages += component->GetPageCount();
    return pages;
}

// Returns how many parts were removed along with their files. With no transport types there is
// nothing to judge the parts by, so all are kept.
int CMessage::RemoveNonTransportableComponents()
{
    const DWORD types = GetTransportTypes();
    if (types == 0)
        return 0;
    int removed = 0;
    // Detaching a child invalidates the inner loop's iterators, so the search starts afresh after
    // each removal and ends with a pass that finds nothing. For parts bad, good, bad that makes
    // three passes and a result of 2.
    for (bool again = true; again;) {
        again = false;
        for (const auto& child : GetChildList()) {
            auto* part = dynamic_cast<CMsgComponent*>(child.get());
            if (part == nullptr || part->IsTransportable(types))
                continue;
            // Holds the part until the end of this block, so that its files can be deleted before
            // the object itself is destroyed.
            std::unique_ptr<CTreeObject> detached = DetachChild(part);
            part->DeleteFiles();
            ++removed;
            again = true;
            break;
        }
    }
    return removed;
}
