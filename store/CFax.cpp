/*
 * Implements the message part that holds fax pages in a single file. The path set by SetPath,
 * loading or cloning feeds everything else: the page count in the label, the viewer, saving,
 * transmission and deletion. A cover page is the same kind of part with m_bCoverPage set, which
 * changes only its label. Each copy gets its own file, so DeleteFiles can remove it without asking
 * who else uses it.
 */
#include "store/CFax.h"

#include "platform/faxutil/FaxUtil.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreViews.h"
#include "store/ComponentFiles.h"
#include "store/MailboxUpgrade.h"
#include "store/StoreFiles.h"
#include "store/StorePath.h"
#include "store/StoreText.h"

KX_IMPLEMENT_SERIAL(CFax, 1)

namespace {
constexpr int kImage = 16;
constexpr int kMissingFile = -5;
} // namespace

CFax::CFax() : CPagePart(kImage)
{
    CPagePart::Refresh();
}

CFax::CFax(const COMPONENT_IDS& ids) : CPagePart(kImage, ids)
{
    CPagePart::Refresh();
}

void CFax::Serialize(CArchive& ar)
{
    CPagePart::Serialize(ar);
    if (ar.IsStoring()) {
        SerializePath(ar, m_strFaxFilename);
        ar.WriteValues(WORD(0), CArchive::WordOf(m_bCoverPage));
    } else {
        SerializePath(ar, m_strFaxFilename);
        // Skips the zero word that storing writes ahead of the cover flag. It has to be consumed
        // in each version, or the reads after it would be off by two bytes; the flag itself exists
        // from version 3 on.
        ar.ReadWord();
        m_bCoverPage = ar.GetLoadState().wTreeVersion >= 3 ? ar.ReadWord() : 0;
    }
    Refresh();
}

void CFax::ConvertUpgradedFiles()
{
    CPagePart::ConvertUpgradedFiles();
    m_strFaxFilename = UpgradeFaxPath(UpgradeFoldersOf(Context()), m_strFaxFilename);
    Refresh();
}

std::unique_ptr<CTreeObject> CFax::Clone() const
{
    auto target = std::make_unique<CFax>(m_Ids);
    CloneInto(*target);
    return target;
}

void CFax::CloneInto(CTreeObject& target) const
{
    if (auto* fax = dynamic_cast<CFax*>(&target)) {
        // Set before SetPath, whose Refresh updates a label that depends on this flag.
        fax->m_bCoverPage = m_bCoverPage;
        // The copy gets a file of its own; one that cannot be copied leaves it without a file
        // rather than naming a missing one.
        std::string path;
        if (const CMessage* message = GetMessage()) {
            const std::string ext = componentfiles::ExtensionOf(
                m_strFaxFilename, componentfiles::FaxImageExtension(Context()));
            path = componentfiles::CopyIntoMailbox(Context(), message->GetHeader()->dwMailboxId,
                                                   m_strFaxFilename, ext)
                       .value_or(std::string());
        }
        // Called with an empty path as well, so a target that named a file before does not keep
        // naming it.
        fax->SetPath(path);
    }
    CPagePart::CloneInto(target);
}

void CFax::SetPath(const std::string& path)
{
    // Only the name changes: the file named before is not removed, and the new one is not checked
    // for existence.
    m_strFaxFilename = path;
    Refresh();
}

BOOL CFax::QueryCommand(UINT id, BOOL* enabled)
{
    switch (id) {
    case ID_COMPONENT_SAVE_AS:
        *enabled = storefiles::FileExists(m_strFaxFilename);
        return TRUE;
    case ID_FAX_OPEN:
        *enabled = TRUE;
        return TRUE;
    default:
        return CPagePart::QueryCommand(id, enabled);
    }
}

std::string CFax::Describe() const
{
    if (m_bCoverPage)
        return Context().Host().LoadString(IDS_COVER_PAGE);
    // The count is taken from the file each time the label is built. Any number but 1, including
    // 0, uses the plural text.
    const int pages = storefiles::CountPages(m_strFaxFilename);
    if (pages == 1)
        return Context().Host().LoadString(IDS_FAX_ONE_PAGE);
    return FormatStoreString(Context(), IDS_FAX_PAGES, {FormatArg(pages)}, 31);
}

BOOL CFax::OnCommand(UINT id, int* result)
{
    switch (id) {
    case ID_MESSAGE_OPEN:
    case ID_FAX_OPEN:
        *result = Open();
        return TRUE;
    case ID_COMPONENT_SAVE_AS:
        *result = SaveFileAs();
        return TRUE;
    default:
        return CPagePart::OnCommand(id, result);
    }
}

int CFax::Open()
{
    return ShowInViewer(CStoreViews::ComponentView::FaxPages);
}

int CFax::SaveFileAs()
{
    return SaveCopy(m_strFaxFilename, IDS_SAVE_FAX_FILTER, {5, 6, true});
}

int CFax::PrepareForTransmission(DWORD transports)
{
    // Tested ahead of the base class so that a lost file gets its own code, -5.
    if (!storefiles::FileExists(m_strFaxFilename))
        return kMissingFile;
    return CPagePart::PrepareForTransmission(transports);
}

BOOL CFax::ConfirmRemove()
{
    return AskYesNo(Context().Host().LoadString(IDS_REMOVE_FAX));
}

void CFax::DeleteFiles()
{
    componentfiles::RemoveFile(m_strFaxFilename);
}
