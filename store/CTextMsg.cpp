/*
 * Implements a message's text part around two file paths, the rich text and the fax image rendered
 * from it. Loading, cloning and upgrading set the paths, and the commands, printing and saving
 * work on the files they name. The rich text is the source: PrepareForTransmission throws the
 * image away and renders a new one from it. Either path may be empty or name a file that has gone,
 * so file tests decide what the part can do.
 */
#include "store/CTextMsg.h"

#include "platform/faxutil/FaxUtil.h"
#include "platform/kxhelp/kxhelpRichText.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreViews.h"
#include "store/ComponentFiles.h"
#include "store/MailboxUpgrade.h"
#include "store/StoreFiles.h"
#include "store/StorePath.h"
#include "store/StoreText.h"

#include <QFileInfo>

KX_IMPLEMENT_SERIAL(CTextMsg, 1)

namespace {
constexpr int kImage = 19;

using componentfiles::NeedsPages;

// "Save a copy" onto a ".txt" name writes plain text; any other name gets the rich text.
bool SaveText(const std::string& source, const std::string& target)
{
    // The suffix is what follows the last dot, compared without case: "NOTE.TXT" is converted,
    // while "note.txt.rtf" is copied as rich text.
    if (QFileInfo(QString::fromStdString(target))
            .suffix()
            .compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0) {
        componentfiles::RemoveFile(target);
        return kxhelpConvertRTFtoASCII(source, target) != FALSE;
    }
    return storefiles::CopyFileWithTimes(source, target);
}
} // namespace

CTextMsg::CTextMsg() : CPagePart(kImage)
{
    CPagePart::Refresh();
}

CTextMsg::CTextMsg(const COMPONENT_IDS& ids, const TEXT_RECORD& record)
    : CPagePart(kImage, ids), m_TextRec(record)
{
    CPagePart::Refresh();
}

// The order of the fields is the stored format: base part, one leading word, part number, part
// count, rich-text path, image path. A change to one branch needs the same change in the other.
void CTextMsg::Serialize(CArchive& ar)
{
    CPagePart::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteWord(1);
        // Both numbers are stored in 16 bits, so only values up to 65535 survive a save and load.
        ar.WriteWord(static_cast<WORD>(m_TextRec.nPart));
        ar.WriteWord(static_cast<WORD>(m_TextRec.nPartCount));
    } else {
        // The leading word is not used, but it has to be consumed or the numbers after it would be
        // read one word off.
        ar.ReadWord();
        m_TextRec.nPart = ar.ReadWord();
        m_TextRec.nPartCount = ar.ReadWord();
    }
    SerializePath(ar, m_TextRec.strRtfFilename);
    SerializePath(ar, m_TextRec.strTifFilename);
    // The description is built from the part numbers, which a load has just replaced.
    Refresh();
}

void CTextMsg::ConvertUpgradedFiles()
{
    CPagePart::ConvertUpgradedFiles();
    m_TextRec.strRtfFilename =
        UpgradeTextPath(UpgradeFoldersOf(Context()), m_TextRec.strRtfFilename);
    m_TextRec.strTifFilename =
        UpgradeFaxPath(UpgradeFoldersOf(Context()), m_TextRec.strTifFilename);
    Refresh();
}

std::unique_ptr<CTreeObject> CTextMsg::Clone() const
{
    // For a moment both parts name the same files; CloneInto then replaces the paths with those of
    // the copied files.
    auto target = std::make_unique<CTextMsg>(m_Ids, m_TextRec);
    CloneInto(*target);
    return target;
}

void CTextMsg::CloneInto(CTreeObject& target) const
{
    if (auto* text = dynamic_cast<CTextMsg*>(&target)) {
        // The copy gets its own rich text and its own image, so that deleting either part's
        // files leaves the other's whole; a file that is missing or cannot be copied leaves
        // that path of the copy empty (a missing image is made again when it is needed).
        TEXT_RECORD record = m_TextRec;
        // Cleared first, because without a message there is no mailbox to copy into and the clone
        // must not share the source's files.
        record.strRtfFilename.clear();
        record.strTifFilename.clear();
        if (const CMessage* message = GetMessage()) {
            const DWORD mailboxId = message->GetHeader()->dwMailboxId;
            record.strRtfFilename =
                componentfiles::CopyIntoMailbox(Context(), mailboxId, m_TextRec.strRtfFilename,
                                                componentfiles::RichTextExtension(Context()))
                    .value_or(std::string());
            record.strTifFilename =
                componentfiles::CopyIntoMailbox(
                    Context(), mailboxId, m_TextRec.strTifFilename,
                    componentfiles::ExtensionOf(m_TextRec.strTifFilename,
                                                componentfiles::FaxImageExtension(Context())))
                    .value_or(std::string());
        }
        text->SetTextRecord(record);
        text->Refresh();
    }
    CPagePart::CloneInto(target);
}

BOOL CTextMsg::QueryCommand(UINT id, BOOL* enabled)
{
    // The files are looked up at each query, so a command's state follows files that come or go
    // while the message is open.
    switch (id) {
    case ID_TEXT_VIEW_IMAGE:
        *enabled = storefiles::FileExists(m_TextRec.strTifFilename);
        return TRUE;
    case ID_TEXT_EDIT:
        *enabled = storefiles::FileExists(m_TextRec.strRtfFilename);
        return TRUE;
    case ID_TEXT_PREPARE_FOR_FAX:
        *enabled = IsFaxImageOutOfDate();
        return TRUE;
    // Claimed here so that the base class is not asked, but always disabled; OnCommand answers
    // them with -1.
    case ID_TEXT_RESERVED_1:
    case ID_TEXT_RESERVED_2:
        *enabled = FALSE;
        return TRUE;
    default:
        return CPagePart::QueryCommand(id, enabled);
    }
}

std::string CTextMsg::Describe() const
{
    // Part 2 of 3 passes 2 and 3 to the numbered string; a count of 1 or 0 gives the plain text
    // without numbers.
    if (m_TextRec.nPartCount > 1)
        return FormatStoreString(Context(), IDS_TEXT_PART_OF,
                                 {FormatArg(m_TextRec.nPart), FormatArg(m_TextRec.nPartCount)},
                                 255);
    return Context().Host().LoadString(IDS_TEXT_SINGLE_PART);
}

BOOL CTextMsg::OnCommand(UINT id, int* result)
{
    switch (id) {
    // Opening prefers the editable text and falls back to the image. With neither file the result
    // is -1 and the command counts as not handled, unlike the reserved commands below, which
    // return TRUE with -1.
    case ID_MESSAGE_OPEN:
        if (storefiles::FileExists(m_TextRec.strRtfFilename)) {
            *result = ShowInViewer(CStoreViews::ComponentView::TextEditor);
            return TRUE;
        }
        if (storefiles::FileExists(m_TextRec.strTifFilename)) {
            *result = ShowInViewer(CStoreViews::ComponentView::TextImage);
            return TRUE;
        }
        *result = -1;
        return FALSE;
    case ID_TEXT_VIEW_IMAGE:
        *result = ShowInViewer(CStoreViews::ComponentView::TextImage);
        return TRUE;
    case ID_TEXT_EDIT:
        *result = ShowInViewer(CStoreViews::ComponentView::TextEditor);
        return TRUE;
    case ID_TEXT_PREPARE_FOR_FAX:
        *result = RenderPagesOnCommand();
        return TRUE;
    case ID_TEXT_RESERVED_1:
    case ID_TEXT_RESERVED_2:
        *result = -1;
        return TRUE;
    case ID_COMPONENT_SAVE_AS:
        *result = SaveFileAs();
        return TRUE;
    default:
        return CPagePart::OnCommand(id, result);
    }
}

BOOL CTextMsg::IsFaxImageOutOfDate() const
{
    return componentfiles::IsRenditionOutOfDate(m_TextRec.strRtfFilename, m_TextRec.strTifFilename);
}

int CTextMsg::PrepareForTransmission(DWORD transports)
{
    // Transports that need no pages leave the image untouched.
    if (!NeedsPages(transports))
        return CPagePart::PrepareForTransmission(transports);
    // Tested before anything is removed, so a part that has lost its text keeps the image it still
    // has.
    if (!storefiles::FileExists(m_TextRec.strRtfFilename))
        return kNoText;
    // The image is made anew even when it is up to date. From here until the new one is in place
    // the part has none, and a failed rendering leaves it that way.
    componentfiles::RemoveFile(m_TextRec.strTifFilename);
    m_TextRec.strTifFilename.clear();

    // The fax-utility library paints the rich text into fax pages.
    const componentfiles::RenderedFiles rendered =
        componentfiles::RenderFaxImages(m_TextRec.strRtfFilename, *this);
    std::optional<std::string> image;
    CMessage* message = GetMessage();
    // The mailbox id comes from the message, so a part outside a message ends with kRenderFailed
    // even if the rendering itself worked.
    if (rendered.result == 0 && message != nullptr)
        image = componentfiles::MoveIntoMailbox(Context(), message->GetHeader()->dwMailboxId,
                                                rendered.image, "TIF");
    // The renderer's own files are cleared away after success and failure alike.
    componentfiles::RemoveFile(rendered.text);
    componentfiles::RemoveFile(rendered.image);
    m_TextRec.strTifFilename = image.value_or(std::string());
    // Marked after a failure too, since the stored path of the old image was cleared above.
    if (message != nullptr)
        message->MarkModified(FALSE);
    return image ? 0 : kRenderFailed;
}

BOOL CTextMsg::ConfirmRemove()
{
    return AskYesNo(Context().Host().LoadString(IDS_REMOVE_TEXT));
}

// Only the files go. The record keeps both paths, so later calls depend on their file tests.
void CTextMsg::DeleteFiles()
{
    componentfiles::RemoveFile(m_TextRec.strRtfFilename);
    componentfiles::RemoveFile(m_TextRec.strTifFilename);
}

// Prints the rich text itself, so no fax image has to be rendered first.
BOOL CTextMsg::Print(const char* printer)
{
    if (!storefiles::FileExists(m_TextRec.strRtfFilename))
        return FALSE;
    return Context().Views().PrintRichText(PrinterName(printer), m_TextRec.strRtfFilename);
}

BOOL CTextMsg::IsEmpty()
{
    const QFileInfo info(QString::fromStdString(m_TextRec.strRtfFilename));
    // A missing text is reported as not empty, so callers cannot mistake a lost file for one the
    // user left blank.
    if (m_TextRec.strRtfFilename.empty() || !info.isFile())
        return FALSE;
    // A file of no bytes holds no rich text to parse, so it is settled before the library is
    // asked.
    if (info.size() == 0)
        return TRUE;
    return kxhelpIsRtfFileEmpty(m_TextRec.strRtfFilename);
}

// SaveText is handed over as the copying step, which lets the extension of the target name choose
// between rich and plain text.
int CTextMsg::SaveFileAs()
{
    return SaveCopy(m_TextRec.strRtfFilename, IDS_SAVE_TEXT_FILTER, {2, 3, false}, SaveText);
}
