/*
 * Loads, stores, copies and labels a received message. Its own record follows the CMessage part in
 * the archive, and both constructors and Serialize end in Refresh, so that the tree image matches
 * the header. Describe builds the message's text, taking the owner label of a reference copy or,
 * as a last resort, the time of reception from the two free functions.
 */
#include "store/CIncoming.h"

#include "platform/kxhelp/kxhelp.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/StoreText.h"

#include <QDateTime>
#include <QTimeZone>

KX_IMPLEMENT_SERIAL(CIncoming, 1)

namespace {
constexpr int kImageListTree = 1;
constexpr int kImageIncoming = 4;
constexpr int kImageReference = 14;
constexpr DWORD kOldFaxQueueMessage = 3;
} // namespace

std::string FormatOwnerMailboxLabel(const CStoreContext& context, DWORD mailboxId)
{
    CStoreHost& host = context.Host();
    // Formatting takes two passes: the first puts the mailbox number length into the resource
    // text, and its result is the format for the second, which fills in the id and the name.
    const std::string format = FormatStoreString(
        context, IDS_OWNER_MAILBOX_LABEL, {host.GetMailboxData().GetMailboxNumberLength()}, 255);
    return FormatStoreText(format, {mailboxId, host.GetMailboxIndex().GetMailboxName(mailboxId)},
                           255);
}

std::string FormatMessageTime(CTime time, int nParts)
{
    // The zone is read once; the system's local-time conversion checks it again on every call.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time.GetTime(), zone);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(local.date().year());
    st.wMonth = static_cast<WORD>(local.date().month());
    // Qt counts Monday as 1 to Sunday as 7, SYSTEMTIME counts Sunday as 0: 7 % 7 gives 0, and 1 to
    // 6 stay as they are.
    st.wDayOfWeek = static_cast<WORD>(local.date().dayOfWeek() % 7);
    st.wDay = static_cast<WORD>(local.date().day());
    st.wHour = static_cast<WORD>(local.time().hour());
    st.wMinute = static_cast<WORD>(local.time().minute());
    st.wSecond = static_cast<WORD>(local.time().second());
    return kxhelpGetFormattedDateTime(nParts, st, 2, 2);
}

CIncoming::CIncoming()
{
    CIncoming::Refresh();
}

CIncoming::CIncoming(CStoreContext& context, const MSG_HEADER& header,
                     const INCOMING_RECORD& record)
    : CMessage(context, header), m_IncomingRec(record)
{
    CIncoming::Refresh();
}

void CIncoming::Serialize(CArchive& ar)
{
    CMessage::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteValues(CArchive::WordOf(m_IncomingRec.bUnread),
                       m_IncomingRec.timeReceived.ToStored());
        ar.WriteString(m_IncomingRec.strCallerName);
        ar.WriteString(m_IncomingRec.strCallerNumber);
    } else {
        m_IncomingRec.bUnread = ar.ReadWord();
        m_IncomingRec.timeReceived = ar.ReadTime();
        // Records before version 2 end after the time; the caller fields are cleared so that
        // loading over a used object keeps no old caller.
        if (LoadVersion(ar) >= 2) {
            m_IncomingRec.strCallerName = ar.ReadString();
            m_IncomingRec.strCallerNumber = ar.ReadString();
        } else {
            m_IncomingRec.strCallerName.clear();
            m_IncomingRec.strCallerNumber.clear();
        }
    }
    Refresh();
}

std::unique_ptr<CTreeObject> CIncoming::Clone() const
{
    auto target = std::make_unique<CIncoming>(Context(), m_Header, m_IncomingRec);
    CloneInto(*target);
    return target;
}

void CIncoming::CloneInto(CTreeObject& target) const
{
    // The record goes over only when the target is a CIncoming; another kind of target gets the
    // CMessage part alone.
    if (auto* incoming = dynamic_cast<CIncoming*>(&target))
        incoming->SetIncomingRecord(m_IncomingRec);
    CMessage::CloneInto(target);
}

void CIncoming::Refresh()
{
    CMessage::Refresh();
    m_iImageList = kImageListTree;
    m_iImage = IsReferenceCopy() ? kImageReference : kImageIncoming;
}

std::string CIncoming::Describe() const
{
    if (IsReferenceCopy())
        return FormatOwnerMailboxLabel(Context(), m_Header.dwMailboxId);
    // This one id shows its subject as it stands, even when empty, without falling back to the
    // time.
    if (m_Header.dwMessageId == kOldFaxQueueMessage)
        return m_strSubject;
    std::string text = CMessage::Describe();
    return text.empty() ? FormatMessageTime(m_IncomingRec.timeReceived) : text;
}
