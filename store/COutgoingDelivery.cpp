// COutgoing: delivery bookkeeping. The status, attempt count and send time of the message and of
// its addresses, the attempts the transports report, and the texts of a cover page.
#include "resources/module/StoreIds.h"
#include "store/CMailboxDoc.h"
#include "store/COutgoing.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"

#include <QDateTime>
#include <QLocale>
#include <utility>

namespace {

// Every address of both lists, recipients first.
template <typename Message, typename Fn> void ForEachAddress(Message& message, Fn&& fn)
{
    for (const auto& address : message.GetRecipients())
        fn(*address);
    for (const auto& address : message.GetCopyRecipients())
        fn(*address);
}

// True for a message without addresses, which is why SetScoped lets such a message take a value
// under kScopeWhenUniform.
template <typename Fn> bool AllAddresses(const COutgoing& message, Fn&& holds)
{
    bool all = true;
    ForEachAddress(message, [&](auto& address) { all = all && holds(address); });
    return all;
}

// One telephone entry of a person record as the cover page writes it.
std::string CoverNumber(const ADDR_RECORD& record, std::size_t entry)
{
    using namespace AddrRecordLayout;
    // With country "1", area "555" and number "1234" the result is "1 555 - 1234"; without the
    // country it is "555 - 1234". A country code alone counts as no number and gives an empty
    // text.
    const std::size_t base = kPhoneEntries + entry * kPhoneEntrySize;
    const std::string country = record.GetText(base + kPhoneCountry, kPhoneCountryWidth);
    const std::string area = record.GetText(base + kPhoneArea, kPhoneAreaWidth);
    const std::string number = record.GetText(base + kPhoneNumber, kPhoneNumberWidth);
    if (!country.empty()) {
        if (area.empty() && number.empty())
            return {};
        return country + " " + (area.empty() ? "" : area + " - ") + number;
    }
    if (!area.empty())
        return number.empty() ? area : area + " - " + number;
    return number;
}

// The fax kinds of a telephone entry: fax (1) and business fax (2).
bool IsFaxEntry(const ADDR_RECORD& record, std::size_t entry)
{
    using namespace AddrRecordLayout;
    const DWORD kind = record.GetDword(kPhoneEntries + entry * kPhoneEntrySize + kPhoneKind);
    return kind == 1 || kind == 2;
}

// Looks at two neighbouring entries and ignores their country codes, in line with CoverNumber,
// which writes nothing for a country code alone.
bool PairIsEmpty(const ADDR_RECORD& record, std::size_t first)
{
    using namespace AddrRecordLayout;
    for (std::size_t entry = first; entry < first + 2; ++entry) {
        const std::size_t base = kPhoneEntries + entry * kPhoneEntrySize;
        if (!record.GetText(base + kPhoneArea, kPhoneAreaWidth).empty() ||
            !record.GetText(base + kPhoneNumber, kPhoneNumberWidth).empty())
            return false;
    }
    return true;
}

} // namespace

BOOL COutgoing::IsSending() const
{
    // Reads the addresses, not the message's own status: one address in the sending state is
    // enough, and a message without addresses is not sending.
    return !AllAddresses(*this, [](const CMsgAddress& a) { return a.m_wStatus != kStatusSending; });
}

namespace {

// Sets one delivery field by scope: field(address) is the address's member, messageField the
// message-level copy.
template <typename T, typename Field>
void SetScoped(COutgoing& message, WORD scope, T value, Field&& field, T& messageField)
{
    // kScopeAll writes the addresses and then the message, kScopeMessage the message alone.
    // kScopeWhenUniform changes no address: with two addresses failed and one queued, setting
    // "failed" leaves the message field as it was.
    if (scope == COutgoing::kScopeAll)
        ForEachAddress(message, [&](CMsgAddress& a) { field(a) = value; });
    if (scope != COutgoing::kScopeWhenUniform ||
        AllAddresses(message, [&](CMsgAddress& a) { return field(a) == value; }))
        messageField = value;
}

} // namespace

void COutgoing::SetStatus(WORD status, WORD scope)
{
    SetScoped(
        *this, scope, status, [](CMsgAddress& a) -> WORD& { return a.m_wStatus; }, m_wStatus);
    // The image is worked out from the new status before DeliveryChanged has the folder's views
    // updated.
    Refresh();
    DeliveryChanged(TRUE);
}

void COutgoing::SetRetries(WORD count, WORD scope)
{
    SetScoped(
        *this, scope, count, [](CMsgAddress& a) -> WORD& { return a.m_wRetries; }, m_wRetries);
    DeliveryChanged(FALSE);
}

void COutgoing::SetSendTime(CTime time, WORD scope)
{
    SetScoped(
        *this, scope, time, [](CMsgAddress& a) -> CTime& { return a.m_timeSend; }, m_timeNextSend);
    DeliveryChanged(FALSE);
}

void COutgoing::AttemptStarted(CMsgAddress& address)
{
    // The attempt is counted when it starts, so AttemptFailed compares a count that already
    // includes the attempt that has just failed.
    ++address.m_wRetries;
    address.m_wStatus = kStatusSending;
    AttemptRecorded();
}

void COutgoing::AttemptFinished(CMsgAddress& address)
{
    address.m_wStatus = kStatusSent;
    AttemptRecorded();
}

void COutgoing::AttemptFailed(CMsgAddress& address, const RetryPolicy& policy, CTime now,
                              BOOL notDialable)
{
    if (notDialable) {
        address.m_wStatus = kStatusNotDialable;
    } else if (!policy.bRetry || policy.wRetries <= address.m_wRetries) {
        address.m_wStatus = kStatusFailed;
    } else {
        address.m_wStatus = kStatusQueued;
        // The interval is in minutes and the time in seconds, so the default 5 puts the next
        // attempt 300 seconds after now. This path leaves the message's own status alone.
        address.SetSendTime(now + std::int64_t{policy.wIntervalMinutes} * 60);
        AttemptRecorded();
        return;
    }
    // The message takes the final status only when its addresses all share it. One failed and one
    // not dialable address leave it unchanged, since the two states differ.
    SetStatus(address.m_wStatus, kScopeWhenUniform);
    AttemptRecorded();
}

void COutgoing::AttemptRecorded()
{
    MarkModified(FALSE);
    DeliveryChanged(TRUE);
    // A message that no mailbox holds has no references to bring up to date; DeliveryChanged makes
    // the same test for itself.
    if (m_idHolderMailbox != kNone)
        CMailboxDoc::SyncSystemReferences(Context(), m_Header.dwMailboxId);
}

kx::COVERPAGE_DATA COutgoing::BuildCoverPageData(const CMsgAddress* recipient,
                                                 const CoverSender& sender, int pageCount) const
{
    using F = kx::COVERPAGE_DATA::Field;
    kx::COVERPAGE_DATA data;
    auto& f = data.fields;
    if (recipient) {
        ADDR_RECORD record;
        // Without a person record a blank one is used, so the fields taken from it come out empty
        // while the name still comes from the address.
        if (!recipient->GetPersonRecord(record))
            record = ADDR_RECORD{};
        // The entries are used in pairs, 0 and 1 or 2 and 3. The byte picks the pair, and if that
        // one is empty, 2 - first turns 0 into 2 or 2 into 0 to try the other.
        std::size_t first = (record.bytes[3646] == 2 || record.bytes[3646] == 3) ? 2 : 0;
        if (PairIsEmpty(record, first))
            first = 2 - first;
        f[F::RecipientName] = recipient->m_strName;
        f[F::RecipientTitle] = record.GetText(3659, 65);
        f[F::RecipientCompany] = record.GetText(207, 65);
        // In a pair the second entry is taken as the fax number and the first as the voice number.
        f[F::RecipientFaxNumber] = CoverNumber(record, first + 1);
        f[F::RecipientVoiceNumber] = CoverNumber(record, first);
        // A pair whose only number is a fax entry (a recipient typed in as a new address has
        // just its first entry, of the fax kind) shows that number as the fax number.
        if (f[F::RecipientFaxNumber].empty() && IsFaxEntry(record, first))
            std::swap(f[F::RecipientFaxNumber], f[F::RecipientVoiceNumber]);
        f[F::RecipientAddress] = record.GetText(12, 65);
        f[F::RecipientCity] = record.GetText(142, 65);
        f[F::RecipientState] = record.GetText(531, 3);
        f[F::RecipientZip] = record.GetText(596, 17);
        f[F::RecipientCountry] = record.GetText(466, 65);
    } else {
        const std::string all = Context().Host().LoadString(IDS_ALL_RECIPIENTS);
        // Fills a run of fields by counting through the enumeration, so a field placed between
        // these two would get this text too.
        for (int field = F::RecipientName; field <= F::RecipientCountry; ++field)
            f[field] = all;
    }
    f[F::RecipientList] = FormatRecipients();
    f[F::CopyList] = FormatCopyRecipients();
    f[F::SenderName] = sender.strName;
    f[F::SenderTitle] = sender.strTitle;
    f[F::SenderCompany] = sender.strCompany;
    f[F::SenderFaxNumber] = sender.strFax;
    f[F::SenderVoiceNumber] = sender.strVoice;
    f[F::SenderAddress] = sender.strAddress;
    f[F::SenderEmail] = sender.strEmail;
    // The date and time are those of submission in local time, which is why Send sets
    // m_timeSubmitted before it prepares the message.
    const QDateTime submitted = QDateTime::fromSecsSinceEpoch(m_timeSubmitted.GetTime());
    const QLocale locale;
    f[F::Date] = locale.toString(submitted.date(), QLocale::ShortFormat).toStdString();
    f[F::Time] = locale.toString(submitted.time(), QLocale::ShortFormat).toStdString();
    f[F::Subject] = GetSubject();
    f[F::Note] = m_OutgoingRec.strText;
    // The count passed in leaves out the cover page itself, so 3 pages of content are shown as
    // "4".
    f[F::PageCount] = std::to_string(pageCount + 1);
    return data;
}
