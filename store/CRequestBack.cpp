/*
 * Keeps a record beside the message's common state and derives icon, visibility and readiness from
 * the two. Loading, SetRecord and SetNumber end in Refresh, so the icon follows the record; a
 * change made through GetRecord or SetValue shows no effect until the next Refresh. Readiness is
 * not stored: IsPrepared asks the parts each time, and PrepareForTransmission renders those that
 * answer no and then asks again.
 */
#include "store/CRequestBack.h"

#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/CStoreUser.h"
#include "store/CStoreViews.h"
#include "store/CTextMsg.h"
#include "store/ComponentFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

KX_IMPLEMENT_SERIAL(CRequestBack, 1)

namespace {

constexpr int kImageListTree = 1;
constexpr int kImageNotPrepared = 5;
constexpr int kImageActive = 10;
constexpr int kImageInactive = 11;
constexpr DWORD kHiddenWithParts = 4;
constexpr DWORD kHidden = 5;

// "<old dir>\<L>\<file>" re-rooted as "<data dir>/<L>/<file>"; none when the path has not two
// separators.
std::optional<std::string> Rerooted(const std::string& dataDir, const std::string& path)
{
    // For example, "C:\old\L\a.tif" is cut to the directory "C:\old\L", whose last name is "L",
    // and becomes "<data dir>/L/a.tif". Both kinds of slash count as separators. "L\a.tif" has one
    // separator and gives none.
    const auto last = path.find_last_of("\\/");
    if (last == std::string::npos)
        return std::nullopt;
    const std::string directory = path.substr(0, last);
    const auto previous = directory.find_last_of("\\/");
    if (previous == std::string::npos)
        return std::nullopt;
    return dataDir + "/" + directory.substr(previous + 1) + "/" + path.substr(last + 1);
}

} // namespace

CRequestBack::CRequestBack()
{
    m_bShown = TRUE;
    m_bExpanded = TRUE;
    CRequestBack::Refresh();
}

CRequestBack::CRequestBack(CStoreContext& context, const MSG_HEADER& header,
                           const REQUESTBACK_RECORD& record)
    : CMessage(context, header), m_Record(record)
{
    // This value is not taken from the record passed in. Clone therefore starts with zero here,
    // and SetRecord in CloneInto brings the real value across.
    m_Record.dwValueF = 0;
    CRequestBack::Refresh();
}

void CRequestBack::Serialize(CArchive& ar)
{
    CMessage::Serialize(ar);
    if (ar.IsStoring()) {
        // The order and width of these writes are the file format and must match the reading
        // branch field by field. The leading zero word is read back and discarded.
        ar.WriteWord(0);
        ar.WriteDword(m_Record.dwNumber);
        ar.WriteString(m_Record.strName);
        ar.WriteString(m_Record.strFileA);
        ar.WriteString(m_Record.strTextC);
        ar.WriteString(m_Record.strFileB);
        ar.WriteWord(m_Record.wD);
        ar.WriteString(m_Record.strTextE);
        ar.WriteTime(m_Record.timePrepared);
        ar.WriteWordOf(m_Record.wG);
        ar.WriteDword(m_Record.dwValueF);
        ar.WriteWordOf(m_Record.bActive);
        ar.WriteWordOf(m_Record.wH);
        ar.WriteWordOf(m_Record.wI);
    } else {
        // Data below version 3 has one more string ahead of the record. It is read and dropped so
        // that the fields after it stay aligned.
        if (LoadVersion(ar) < 3)
            ar.ReadString();
        ar.ReadWord();
        m_Record.dwNumber = ar.ReadDword();
        m_Record.strName = ar.ReadString();
        m_Record.strFileA = ar.ReadString();
        m_Record.strTextC = ar.ReadString();
        m_Record.strFileB = ar.ReadString();
        m_Record.wD = ar.ReadWord();
        m_Record.strTextE = ar.ReadString();
        m_Record.timePrepared = ar.ReadTime();
        m_Record.wG = ar.ReadWord();
        m_Record.dwValueF = ar.ReadDword();
        m_Record.bActive = ar.ReadWord();
        m_Record.wH = ar.ReadWord();
        m_Record.wI = ar.ReadWord();
    }
    Refresh();
}

void CRequestBack::ConvertUpgradedFiles()
{
    CMessage::ConvertUpgradedFiles();
    const std::string dataDir = Context().Host().GetDefaultDirectory();
    if (!m_Record.strFileB.empty()) {
        // The file is removed from its place under the present data directory, not from the old
        // path. The name is cleared in any case, even when the path cannot be re-rooted or no file
        // is there.
        if (auto path = Rerooted(dataDir, m_Record.strFileB)) {
            const QString file = QString::fromStdString(*path);
            if (QFile::exists(file))
                QFile::remove(file);
        }
        m_Record.strFileB.clear();
    }
    // This file is kept and just gets its new path; a path with fewer than two separators becomes
    // empty. Converting a path already re-rooted gives the same path again.
    if (!m_Record.strFileA.empty())
        m_Record.strFileA = Rerooted(dataDir, m_Record.strFileA).value_or(std::string());
    m_Record.wG = 0;
    Refresh();
}

std::unique_ptr<CTreeObject> CRequestBack::Clone() const
{
    auto target = std::make_unique<CRequestBack>(Context(), m_Header, m_Record);
    CloneInto(*target);
    return target;
}

void CRequestBack::CloneInto(CTreeObject& target) const
{
    // A target of another type gets just the common message state from the base class.
    if (auto* request = dynamic_cast<CRequestBack*>(&target))
        request->SetRecord(m_Record);
    CMessage::CloneInto(target);
}

void CRequestBack::SetRecord(const REQUESTBACK_RECORD& record)
{
    m_Record = record;
    Refresh();
}

void CRequestBack::SetNumber(DWORD number)
{
    m_Record.dwNumber = number;
    Refresh();
}

void CRequestBack::Refresh()
{
    CMessage::Refresh();
    m_iImageList = kImageListTree;
    // A message without parts counts as not prepared, so it shows that icon whatever bActive says.
    if (!IsPrepared())
        m_iImage = kImageNotPrepared;
    else
        m_iImage = m_Record.bActive ? kImageActive : kImageInactive;
    // Id 5 hides the message alone, id 4 its direct children as well. For other ids this step
    // leaves the flags as they are.
    if (m_Header.dwMessageId == kHidden) {
        m_bShown = FALSE;
    } else if (m_Header.dwMessageId == kHiddenWithParts) {
        m_bShown = FALSE;
        for (const auto& child : GetChildList())
            child->m_bShown = FALSE;
    }
}

std::string CRequestBack::Describe() const
{
    char number[16];
    // Four digits are a minimum: 7 gives "0007" and 12345 stays "12345". The largest 32-bit number
    // has ten digits, so the buffer suffices.
    std::snprintf(number, sizeof number, "%04lu", static_cast<unsigned long>(m_Record.dwNumber));
    return std::string(number) + " - " + m_Record.strName;
}

BOOL CRequestBack::QueryCommand(UINT id, BOOL* enabled)
{
    // The return value says whether the command is known here, and enabled says whether it can be
    // used now. Preparing is offered while there is a part and something is still unprepared.
    switch (id) {
    case ID_REQUEST_PREPARE:
        *enabled = !IsPrepared() && GetFirstComponent() != nullptr;
        return TRUE;
    case ID_REQUEST_1:
    case ID_REQUEST_4:
        *enabled = TRUE;
        return TRUE;
    case ID_REQUEST_3:
        *enabled = FALSE;
        return TRUE;
    default:
        return CMessage::QueryCommand(id, enabled);
    }
}

BOOL CRequestBack::CanOpenFile(QObject* owner, const std::string& path)
{
    // Just the last suffix counts, in any letter case: "a.WAV" is refused with a warning, while
    // "a.wav.txt" goes on to the next test.
    if (QFileInfo(QString::fromStdString(path))
            .suffix()
            .compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0) {
        Context().User().ShowWarning(IDS_NO_SOUND_ON_REQUEST);
        return FALSE;
    }
    if (!componentfiles::CheckDesktopProgram(Context(), path))
        return FALSE;
    return CMessage::CanOpenFile(owner, path);
}

BOOL CRequestBack::IsPrepared() const
{
    // Without this test a message with no parts would pass the loop and count as prepared.
    // Children that are not parts are skipped there.
    if (GetFirstComponent() == nullptr)
        return FALSE;
    for (const auto& child : GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        if (part != nullptr && !part->IsPrepared(CMsgAddress::kTypeFax))
            return FALSE;
    }
    return TRUE;
}

BOOL CRequestBack::PrepareForTransmission(QObject* owner)
{
    if (IsPrepared())
        return TRUE;
    // The time is set before rendering and stays even when a part fails. A message already
    // prepared has returned above and keeps its earlier time.
    m_Record.timePrepared = Context().Now();
    Context().Views().RunIdleOnce();
    for (const auto& child : GetChildList()) {
        auto* part = dynamic_cast<CMsgComponent*>(child.get());
        if (part == nullptr || part->IsPrepared(CMsgAddress::kTypeFax))
            continue;
        const int code = part->PrepareForTransmission(CMsgAddress::kTypeFax);
        // A failure does not end the loop: the remaining parts are still tried, and the result
        // comes from asking them all again below. Without an owner the failure is silent.
        if (code != 0 && owner != nullptr)
            part->ReportPrepareError(code, CMsgAddress::kTypeFax);
    }
    Refresh();
    return IsPrepared();
}

BOOL CRequestBack::Compose(QObject* owner)
{
    // The originator is taken from the mailbox id in the header, so that id must be set before the
    // call.
    m_Header.originator.SetFromMailboxId(Context(), m_Header.dwMailboxId, 0);
    OpenViewer(owner, 1, FindFirstComponent<CTextMsg>());
    return TRUE;
}
