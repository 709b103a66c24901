/*
 * Implements the message part for an attached document or a print job, together with the fax image
 * and text made from it. OnCommand leads to the desktop's program, the viewer or a new rendering,
 * and picks the first usable file when the whole message is opened. For transports that need
 * pages, IsTransportable and CannotTransport predict whether pages can be had, and
 * PrepareForTransmission makes them, moves them into the message's mailbox and records their
 * paths. Ownership runs through the rest: cloning duplicates the part's own files, DeleteFiles
 * removes those same files, and the user's document is only referred to.
 */
#include "store/CDocFile.h"

#include "platform/faxutil/CDocumentRenderer.h"
#include "platform/faxutil/FaxUtil.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"
#include "store/CStoreViews.h"
#include "store/ComponentFiles.h"
#include "store/MailboxUpgrade.h"
#include "store/StoreFiles.h"
#include "store/StorePath.h"
#include "store/StoreText.h"

#include <QFileInfo>
#include <QMimeDatabase>

KX_IMPLEMENT_SERIAL(CDocFile, 1)

namespace {
constexpr int kImage = 17;
constexpr std::size_t kTextLimit = 1023;

using componentfiles::NeedsPages;

// Bridges the store's std::string paths to the QString the renderer takes; Qt reads the bytes as
// UTF-8.
QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}
} // namespace

CDocFile::CDocFile() : CPagePart(kImage)
{
    CPagePart::Refresh();
}

CDocFile::CDocFile(const COMPONENT_IDS& ids, const DOC_RECORD& record)
    : CPagePart(kImage, ids), m_DocRec(record)
{
    CPagePart::Refresh();
}

void CDocFile::Serialize(CArchive& ar)
{
    CPagePart::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(m_DocRec.strName);
        SerializePath(ar, m_DocRec.strDocFilename);
        SerializePath(ar, m_DocRec.strFaxFilename);
        SerializePath(ar, m_DocRec.strDocFilename2);
        SerializePath(ar, m_strTextFilename);
    } else {
        const WORD version = ar.GetLoadState().wTreeVersion;
        m_DocRec.strName = ar.ReadString();
        SerializePath(ar, m_DocRec.strDocFilename);
        SerializePath(ar, m_DocRec.strFaxFilename);
        // Both paths are emptied before the version tests, so an object that is loaded over keeps
        // no earlier value. Version 1 then reads neither, version 2 the second document, and
        // version 3 or later the text file as well, in the order they are written.
        m_DocRec.strDocFilename2.clear();
        m_strTextFilename.clear();
        if (version >= 2)
            SerializePath(ar, m_DocRec.strDocFilename2);
        if (version >= 3)
            SerializePath(ar, m_strTextFilename);
    }
    Refresh();
}

void CDocFile::ConvertUpgradedFiles()
{
    CPagePart::ConvertUpgradedFiles();
    // The last four characters are taken to be the extension and replaced: "A1.TIF" becomes
    // "A1.txt". The min stops the unsigned subtraction from wrapping for names shorter than four
    // characters, and the empty test keeps a part without a text file from gaining the path
    // ".txt".
    if (!m_strTextFilename.empty())
        m_strTextFilename = UpgradeComponentPath(
            UpgradeFoldersOf(Context()),
            m_strTextFilename.substr(0, m_strTextFilename.size() -
                                            std::min<std::size_t>(4, m_strTextFilename.size())) +
                ".txt",
            "TXT");
    m_DocRec.strFaxFilename = UpgradeFaxPath(UpgradeFoldersOf(Context()), m_DocRec.strFaxFilename);
    Refresh();
}

std::unique_ptr<CTreeObject> CDocFile::Clone() const
{
    // The new part briefly names the same owned files as this one. CloneInto has to follow and
    // replace those paths, or deleting one part's files would take them from the other.
    auto target = std::make_unique<CDocFile>(m_Ids, m_DocRec);
    CloneInto(*target);
    return target;
}

void CDocFile::CloneInto(CTreeObject& target) const
{
    if (auto* doc = dynamic_cast<CDocFile*>(&target)) {
        // The copy shares the user's document and gets copies of the part's own files; a file
        // that is missing or cannot be copied leaves that path of the copy empty.
        DOC_RECORD record = m_DocRec;
        std::string text;
        // The target mailbox comes from the message's header, so a part outside a message has
        // nowhere to copy to and its copy starts without owned files.
        if (const CMessage* message = GetMessage()) {
            const DWORD mailboxId = message->GetHeader()->dwMailboxId;
            auto copy = [&](const std::string& path, const std::string& fallbackExt) {
                return componentfiles::CopyIntoMailbox(
                           Context(), mailboxId, path,
                           componentfiles::ExtensionOf(path, fallbackExt))
                    .value_or(std::string());
            };
            record.strFaxFilename =
                copy(m_DocRec.strFaxFilename, componentfiles::FaxImageExtension(Context()));
            record.strDocFilename2 = copy(m_DocRec.strDocFilename2, "");
            text = copy(m_strTextFilename, "");
        } else {
            record.strFaxFilename.clear();
            record.strDocFilename2.clear();
        }
        // SetDocRecord only assigns, so the label needs the explicit Refresh after both values are
        // in place.
        doc->SetDocRecord(record);
        doc->m_strTextFilename = text;
        doc->Refresh();
    }
    CPagePart::CloneInto(target);
}

BOOL CDocFile::QueryCommand(UINT id, BOOL* enabled)
{
    switch (id) {
    case ID_DOCUMENT_VIEW_IMAGE:
        *enabled = storefiles::FileExists(m_DocRec.strFaxFilename);
        return TRUE;
    case ID_DOCUMENT_OPEN:
        *enabled = storefiles::FileExists(m_DocRec.strDocFilename) ||
                   storefiles::FileExists(m_DocRec.strDocFilename2);
        return TRUE;
    case ID_DOCUMENT_OPEN_TEXT:
        *enabled = storefiles::FileExists(m_strTextFilename);
        return TRUE;
    case ID_DOCUMENT_RENDER:
        *enabled = IsTextOutOfDate() || IsFaxImageOutOfDate();
        return TRUE;
    default:
        return CPagePart::QueryCommand(id, enabled);
    }
}

std::string CDocFile::Describe() const
{
    if (!m_DocRec.strName.empty())
        return m_DocRec.strName;
    if (storefiles::FileExists(m_DocRec.strDocFilename))
        return storefiles::FileNamePart(m_DocRec.strDocFilename);
    return FormatStoreString(Context(), IDS_MISSING_DOCUMENT,
                             {FormatArg(m_DocRec.strDocFilename.c_str())}, 255);
}

std::string CDocFile::GetSaveSource() const
{
    if (storefiles::FileExists(m_DocRec.strDocFilename))
        return m_DocRec.strDocFilename;
    if (storefiles::FileExists(m_DocRec.strDocFilename2))
        return m_DocRec.strDocFilename2;
    // The last choice is returned without an existence test, so the result can be empty or name a
    // file that is gone.
    return m_DocRec.strFaxFilename;
}

BOOL CDocFile::OnCommand(UINT id, int* result)
{
    switch (id) {
    case ID_MESSAGE_OPEN:
        if (storefiles::FileExists(m_DocRec.strDocFilename)) {
            *result = OpenDocument();
            return TRUE;
        }
        // A printed document has no document of its own, only the text the printer driver kept
        // beside its pages: what was printed is the pages, and they open in the viewer.
        if (storefiles::FileExists(m_DocRec.strFaxFilename)) {
            *result = ShowInViewer(CStoreViews::ComponentView::DocumentImage);
            return TRUE;
        }
        if (storefiles::FileExists(m_DocRec.strDocFilename2)) {
            *result = OpenDocument();
            return TRUE;
        }
        *result = -1;
        return FALSE;
    case ID_DOCUMENT_VIEW_IMAGE:
        *result = ShowInViewer(CStoreViews::ComponentView::DocumentImage);
        return TRUE;
    case ID_DOCUMENT_OPEN:
        *result = OpenDocument();
        return TRUE;
    case ID_DOCUMENT_OPEN_TEXT:
        *result = OpenTextFile();
        return TRUE;
    case ID_DOCUMENT_RENDER:
        *result = RenderPagesOnCommand();
        return TRUE;
    default:
        return CPagePart::OnCommand(id, result);
    }
}

BOOL CDocFile::IsTextOutOfDate() const
{
    return componentfiles::IsRenditionOutOfDate(m_DocRec.strDocFilename, m_strTextFilename);
}

BOOL CDocFile::IsFaxImageOutOfDate() const
{
    return componentfiles::IsRenditionOutOfDate(m_DocRec.strDocFilename, m_DocRec.strFaxFilename);
}

bool CDocFile::CanRender() const
{
    return kx::CDocumentRenderer::Detect(Q(m_DocRec.strDocFilename)) != kx::DocumentKind::Unknown;
}

BOOL CDocFile::IsTransportable(DWORD transports) const
{
    if (!CPagePart::IsTransportable(transports))
        return FALSE;
    if (!NeedsPages(transports))
        return TRUE;
    // A document that exists decides alone: if its kind is unknown the answer is FALSE even when a
    // fax image lies beside it. The image counts only when there is no document file.
    if (storefiles::FileExists(m_DocRec.strDocFilename))
        return CanRender();
    return storefiles::FileExists(m_DocRec.strFaxFilename);
}

BOOL CDocFile::CannotTransport(DWORD transports) const
{
    // A refusal by the base class is final; only its consent is examined further. The tests below
    // mirror those in IsTransportable, so a change to one belongs in the other.
    if (CPagePart::CannotTransport(transports))
        return TRUE;
    if (!NeedsPages(transports))
        return FALSE;
    // Pages come from the document when it can be rendered; a print job without a document
    // travels as the image it came with.
    if (storefiles::FileExists(m_DocRec.strDocFilename))
        return !CanRender();
    return !storefiles::FileExists(m_DocRec.strFaxFilename);
}

int CDocFile::PrepareForTransmission(DWORD transports)
{
    if (!NeedsPages(transports))
        return CPagePart::PrepareForTransmission(transports);
    // This test must come before the removals below: without the document the old image and text
    // could not be made again.
    if (!storefiles::FileExists(m_DocRec.strDocFilename))
        return kNoDocument;
    // The old renditions go before the new ones are made, so a failed rendering leaves the part
    // with no image or text rather than with outdated ones.
    componentfiles::RemoveFile(m_strTextFilename);
    componentfiles::RemoveFile(m_DocRec.strFaxFilename);
    m_strTextFilename.clear();
    m_DocRec.strFaxFilename.clear();

    const componentfiles::RenderedFiles rendered =
        componentfiles::RenderFaxImages(m_DocRec.strDocFilename, *this);

    // The library's files move into the mailbox named in the message's header; what cannot be
    // moved, and everything of a failed rendering, is removed rather than left behind unnamed.
    std::optional<std::string> image;
    CMessage* message = GetMessage();
    // Without a message there is no mailbox to move into, so image stays unset, the rendered files
    // are removed below and the result is kRenderFailed.
    if (rendered.result == 0 && message != nullptr) {
        const DWORD mailboxId = message->GetHeader()->dwMailboxId;
        m_strTextFilename =
            componentfiles::MoveIntoMailbox(Context(), mailboxId, rendered.text, "TXT")
                .value_or(std::string());
        image = componentfiles::MoveIntoMailbox(Context(), mailboxId, rendered.image, "TIF");
        m_DocRec.strFaxFilename = image.value_or(std::string());
    }
    componentfiles::RemoveFile(rendered.text);
    componentfiles::RemoveFile(rendered.image);
    // Marked after a failure too, because the rendition paths were cleared above and the stored
    // message would otherwise still name the removed files.
    if (message != nullptr)
        message->MarkModified(FALSE);

    switch (rendered.result) {
    case 0:
        // Success depends on the image alone: if the text could not be moved, the part merely has
        // an empty text path and the result is still 0.
        return image ? 0 : kRenderFailed;
    case kx::kFaxImagesUnknownType:
        return kUnknownType;
    case kx::kFaxImagesConverterMissing:
        return kConverterMissing;
    default:
        return kRenderFailed;
    }
}

BOOL CDocFile::ConfirmRemove()
{
    const std::string text = FormatStoreString(
        Context(), IDS_REMOVE_DOCUMENT,
        {FormatArg(storefiles::FileNamePart(m_DocRec.strDocFilename).c_str())}, 511);
    return AskYesNo(text);
}

void CDocFile::DeleteFiles()
{
    // These are the same three files that CloneInto duplicates, so parts sharing one document can
    // be deleted independently. A new owned file has to be added in both places.
    componentfiles::RemoveFile(m_DocRec.strFaxFilename);
    componentfiles::RemoveFile(m_DocRec.strDocFilename2);
    componentfiles::RemoveFile(m_strTextFilename);
}

int CDocFile::OpenInDesktop(const std::string& path)
{
    // A type the desktop knows nothing of has no program to open it.
    if (storefiles::FileExists(path) && !componentfiles::CheckDesktopProgram(Context(), path))
        return 1;
    // A missing file skips the check above and is decided here. The tests run in this order so
    // that a type the desktop does not know is never handed to it.
    if (!componentfiles::DesktopKnowsType(path) || !componentfiles::OpenWithDesktop(path)) {
        Context().User().ShowWarningText(FormatStoreString(Context(), IDS_CANNOT_OPEN_FILE,
                                                           {FormatArg(path.c_str())}, kTextLimit));
        return 1;
    }
    // The message counts as read only once the desktop accepted the file; each failure above
    // returns first and leaves it unread.
    MarkMessageRead(TRUE);
    return 0;
}

int CDocFile::OpenDocument()
{
    return OpenInDesktop(m_DocRec.strDocFilename.empty() ? m_DocRec.strDocFilename2
                                                         : m_DocRec.strDocFilename);
}

int CDocFile::OpenTextFile()
{
    return OpenInDesktop(m_strTextFilename);
}
