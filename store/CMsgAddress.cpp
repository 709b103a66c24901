/*
 * Stores an address in the archive and derives its texts, kind and type from a person record.
 * SetPersonRecord first lets TakePersonRecord store a copy with a checked entry offset, then the
 * three Update methods read that copy through SelectedEntry, so the order matters. m_bHasRecord
 * tells whether the stored record counts as attached. The remaining functions read the derived
 * fields to find a mailbox number, an image or the readiness to send, or work on whole address
 * lists.
 */
#include "store/CMsgAddress.h"

#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/tapi/CAddressTranslator.h"
#include "resources/module/StoreIds.h"
#include "store/CArchive.h"
#include "store/CMailboxData.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/StoreText.h"

#include <algorithm>
#include <cctype>

KX_IMPLEMENT_SERIAL(CMsgAddress, 1)

namespace L = AddrRecordLayout;

namespace {

// Archives before version 2 store no record size, and their records are read with this one.
constexpr DWORD kOldestRecordSize = 3223;

// Strips blanks only, not tabs; a text of nothing but blanks becomes empty.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

// A new address is due at once, since IsReadyToSend compares this time with the current one.
CMsgAddress::CMsgAddress() : m_timeSend(CTime::GetCurrentTime()) {}

// Both halves must keep the same field order and widths, because the stored fields carry no tags.
// A change of layout needs a new kCurrentVersion and a branch in the loading half.
void CMsgAddress::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteWord(kCurrentVersion);
        ar.WriteString(m_strName);
        ar.WriteString(m_strGroup);
        ar.WriteString(m_strAddress);
        ar.WriteValues(m_dwKind, m_dwType, CArchive::WordOf(m_bHasRecord),
                       static_cast<DWORD>(L::kSize));
        ar.WritePersonRecord(m_Record);
        ar.WriteValues(CArchive::WordOf(m_wReserved), m_timeSend.ToStored(), m_wStatus, m_wRetries);
        return;
    }
    ar.CountAddress();
    const WORD version = ar.ReadWord();
    // An archive of a later version is refused before any field is read, as its layout is not
    // known here.
    if (version > kCurrentVersion) {
        ar.SetError(ArchiveError::BadData);
        return;
    }
    m_strName = ar.ReadString();
    m_strGroup = ar.ReadString();
    m_strAddress = ar.ReadString();
    m_dwKind = ar.ReadDword();
    m_dwType = ar.ReadDword();
    m_bHasRecord = ar.ReadWord();
    const DWORD size = version >= 2 ? ar.ReadDword() : kOldestRecordSize;
    // The old record goes first, so the paths below that skip or fail leave an empty one, not that
    // of an earlier use.
    m_Record = SharedPersonRecord();
    const bool known = std::find(kPersonRecordSizes.begin(), kPersonRecordSizes.end(), size) !=
                       kPersonRecordSizes.end();
    if (!known) {
        // A record of a size no address book wrote: skipped, the address keeps an empty one.
        ar.Skip(size);
    } else if (static_cast<qint64>(size) > ar.Remaining()) {
        ar.SetError(ArchiveError::EndOfFile);
        return;
    } else if (const std::span<const BYTE> stored = ar.ReadSpan(size); stored.size() != size) {
        return; // the archive failed before
    } else if (size == L::kSize) {
        m_Record = SharedPersonRecord(stored.first<L::kSize>());
    } else {
        // A known but older size is converted to the current layout; the lambda lets the
        // conversion load texts from the host by id.
        auto upgraded = UpgradePersonRecord(
            stored, [&ar](UINT id) { return ar.GetContext().Host().LoadString(id); });
        m_Record = SharedPersonRecord(*upgraded);
    }
    // Records of the oldest size are not followed by the reserved word. Reading one there would
    // shift the time, status and retry count after it. The test is on the size, not on the
    // version.
    m_wReserved = size != kOldestRecordSize ? ar.ReadWord() : 0;
    m_timeSend = ar.ReadTime();
    m_wStatus = ar.ReadWord();
    m_wRetries = ar.ReadWord();
}

void CMsgAddress::Copy(const CMsgAddress& source)
{
    // The fields the record gives are the source's own, copied below.
    ADDR_RECORD record;
    // SetPersonRecord would derive the name, address and type anew and lose texts that were set by
    // other means. Here only the record is taken over, and a source without one detaches this
    // address's own.
    TakePersonRecord(source.GetPersonRecord(record) ? &record : nullptr);
    m_wReserved = source.m_wReserved;
    m_strName = source.m_strName;
    m_strGroup = source.m_strGroup;
    m_strAddress = source.m_strAddress;
    m_dwKind = source.m_dwKind;
    m_dwType = source.m_dwType;
    m_timeSend = source.m_timeSend;
    m_wStatus = source.m_wStatus;
    m_wRetries = source.m_wRetries;
}

// Detaching leaves the name, address text, kind and type as they were; only the record goes.
void CMsgAddress::SetPersonRecord(const CStoreContext& context, const ADDR_RECORD* record)
{
    if (!TakePersonRecord(record))
        return;
    UpdateNameFromRecord();
    UpdateAddressFromRecord(context);
    UpdateTypeFromRecord();
}

BOOL CMsgAddress::TakePersonRecord(const ADDR_RECORD* record)
{
    if (record == nullptr || record->GetDword(L::kEntryId) == L::kNoPerson) {
        m_Record = SharedPersonRecord();
        m_bHasRecord = FALSE;
        return FALSE;
    }
    ADDR_RECORD stored;
    stored.bytes = record->bytes;
    // Only an offset that really starts an entry is taken; anything else counts as no choice.
    DWORD selected = record->dwSelectedEntry;
    // The e-mail flag decides which table the offset must lie in, and a wrong offset falls back to
    // the first entry of that table. With the flag set, for example, a phone entry's offset
    // becomes kEmailEntries.
    if (stored.GetDword(L::kEmailSelected) != 0)
        selected = IsEmailEntryOffset(selected) ? selected : static_cast<DWORD>(L::kEmailEntries);
    else
        selected = IsPhoneEntryOffset(selected) ? selected : static_cast<DWORD>(L::kPhoneEntries);
    stored.SetDword(L::kSelectedEntry, selected);
    stored.SetDword(L::kSelectedExtra, 0);
    m_Record = SharedPersonRecord(stored.bytes);
    m_bHasRecord = TRUE;
    return TRUE;
}

// The bytes are filled in even when the result is FALSE; the chosen entry is then 0.
BOOL CMsgAddress::GetPersonRecord(ADDR_RECORD& record) const
{
    record.bytes = m_Record->bytes;
    record.dwSelectedEntry = m_bHasRecord ? SelectedEntry() : 0;
    return m_bHasRecord;
}

// The offset is checked again because Serialize puts a loaded record in place without passing it
// through TakePersonRecord.
DWORD CMsgAddress::SelectedEntry() const
{
    const DWORD stored = m_Record->GetDword(L::kSelectedEntry);
    if (m_Record->GetDword(L::kEmailSelected) != 0)
        return IsEmailEntryOffset(stored) ? stored : static_cast<DWORD>(L::kEmailEntries);
    return IsPhoneEntryOffset(stored) ? stored : static_cast<DWORD>(L::kPhoneEntries);
}

void CMsgAddress::UpdateNameFromRecord()
{
    m_strName = kxhelpGetFormattedName(1, m_Record->GetText(L::kNamePart1, L::kNameWidth),
                                       m_Record->GetText(L::kNamePart2, L::kNameWidth));
    if (m_strName.size() > 132)
        m_strName.resize(132);
}

void CMsgAddress::UpdateAddressFromRecord(const CStoreContext& context)
{
    const DWORD entry = SelectedEntry();
    if (IsEmailEntryOffset(entry)) {
        const std::string email = m_Record->GetText(entry, L::kEmailTextWidth);
        m_strAddress = email;
        if (email.find('@') != std::string::npos)
            m_dwKind = kKindEmail;
        // A text without the plus sign stays as written. So does one whose brackets are missing or
        // have nothing after them: the returns below leave m_strAddress as set above.
        if (email.empty() || email[0] != '+')
            return;
        // "+country (area) number extension"
        const std::string text = email.substr(1);
        // "+49 (30) 1234567 12" gives country "49", area "30", number "1234567" and extension
        // "12", and so the address "49 (30) 1234567 - 12".
        const auto open = text.find('(');
        if (open == std::string::npos || open + 1 >= text.size())
            return;
        const std::string rest = text.substr(open + 1);
        const auto close = rest.find(')');
        if (close == std::string::npos || close + 1 >= rest.size())
            return;
        std::string remainder = rest.substr(close + 1);
        // Leading blanks must go before the split at the last blank. Otherwise " 1234567" would
        // become an empty number with the extension "1234567".
        remainder.erase(0, remainder.find_first_not_of(' ') == std::string::npos
                               ? remainder.size()
                               : remainder.find_first_not_of(' '));
        std::string number = remainder;
        std::string extension;
        if (const auto blank = remainder.rfind(' '); blank != std::string::npos) {
            number = remainder.substr(0, blank);
            extension = remainder.substr(blank + 1);
        }
        SetPhoneAddress(Trimmed(text.substr(0, open)), Trimmed(rest.substr(0, close)),
                        Trimmed(number), Trimmed(extension));
        m_dwKind = kKindNumberFromEmail;
        return;
    }
    const std::string number = m_Record->GetText(entry + L::kPhoneNumber, L::kPhoneNumberWidth);
    const std::string text = m_Record->GetText(entry + L::kPhoneText, L::kPhoneTextWidth);
    // An entry needs both its number and its text; lacking either, the address ends up empty and
    // without a kind.
    if (number.empty() || text.empty()) {
        m_strAddress.clear();
        m_dwKind = 0;
        return;
    }
    std::string country = m_Record->GetText(entry + L::kPhoneCountry, L::kPhoneCountryWidth);
    const std::string area = m_Record->GetText(entry + L::kPhoneArea, L::kPhoneAreaWidth);
    m_dwKind = kKindNumberFromPhone;
    if (country.empty() && area.empty() && CAddressTranslator::IsNetworkAddress(number)) {
        // A network address ("alice@host") typed in as the number, with no codes of its own to
        // make it a telephone number: the address as written.
        m_strAddress = number;
        return;
    }
    // The location's country is filled in only after the network address test, which requires an
    // empty country and would otherwise fail wherever the host supplies a code.
    if (country.empty())
        country = context.Host().GetCurrentCountryCode();
    if (country.empty()) {
        // No country code to write, not even the location's: the number as typed, which is
        // dialled as a number of the current location.
        m_strAddress = area.empty() ? number : "(" + area + ") " + number;
    } else {
        m_strAddress =
            area.empty()
                ? FormatStoreString(context, IDS_PHONE_WITHOUT_AREA, {country, number}, 255)
                : FormatStoreString(context, IDS_PHONE_WITH_AREA, {country, area, number}, 255);
    }
}

void CMsgAddress::UpdateTypeFromRecord()
{
    const DWORD entry = SelectedEntry();
    if (IsEmailEntryOffset(entry)) {
        m_dwType = kTypeEmailEntry;
        return;
    }
    // Kind 3 counts as voice here but has an image of its own in GetImageIndex, so a new kind has
    // to be considered in both switches.
    switch (m_Record->GetDword(entry + L::kPhoneKind)) {
    case 1:
    case 2:
        m_dwType = kTypeFax;
        break;
    case 0:
    case 3:
        m_dwType = kTypeVoice;
        break;
    default:
        m_dwType = 0;
        break;
    }
}

// Sets the text only; the kind is left to the caller, as UpdateAddressFromRecord shows.
void CMsgAddress::SetPhoneAddress(const std::string& country, const std::string& area,
                                  const std::string& number, const std::string& extension)
{
    m_strAddress = country + " (" + area + ") " + number;
    if (!extension.empty())
        m_strAddress += " - " + extension;
}

// Keeps at most 81 characters of the translated number and leaves the type alone.
void CMsgAddress::SetCallerIdNumber(const std::string& number)
{
    m_strAddress = kxhelpTranslateCallerIdNumber(number).substr(0, 81);
    m_dwKind = kKindCallerId;
}

void CMsgAddress::SetFaxStationId(const std::string& stationId)
{
    m_strAddress = kxhelpTranslateCallerIdNumber(stationId).substr(0, 81);
    m_dwKind = kKindFaxStation;
}

// Reads the mailbox number back out of the address text. The result is -1 for another type, for a
// character that is not a digit and for a number out of range.
LONG CMsgAddress::GetMailboxId(const CStoreContext& context) const
{
    if (m_dwType != kTypeMailbox)
        return -1;
    const std::string separator = context.Host().LoadString(IDS_MAILBOX_SEPARATOR);
    std::string digits;
    // An empty separator is kept out of the search because find would match it at position 0 and
    // take the whole address as the number.
    const auto at = separator.empty() ? std::string::npos : m_strAddress.find(separator);
    if (at != std::string::npos) {
        digits = m_strAddress.substr(at + separator.size());
    } else {
        // No separator: the last (number length + 1 - separator length) characters.
        const std::ptrdiff_t take =
            std::ptrdiff_t{context.Host().GetMailboxData().GetMailboxNumberLength()} + 1 -
            static_cast<std::ptrdiff_t>(separator.size());
        // With a one-character separator and a number length of 3, the last three characters are
        // taken. A negative count becomes 0, and a shorter address is used whole.
        const auto n = static_cast<std::size_t>(std::max<std::ptrdiff_t>(take, 0));
        digits =
            m_strAddress.size() > n ? m_strAddress.substr(m_strAddress.size() - n) : m_strAddress;
    }
    // Mailbox numbers have at most 15 digits; no id of the index has more than ten.
    if (digits.size() > 15)
        return -1;
    // The cast is needed because isdigit is undefined for negative char values. An empty text
    // passes this test and yields 0.
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return -1;
    // Fifteen digits fit a long long, so the loop cannot overflow and one range check at the end
    // is enough: 2147483647 is returned, 2147483648 gives -1.
    long long value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value > 0x7FFFFFFF ? -1 : static_cast<LONG>(value);
}

int CMsgAddress::GetImageIndexByType() const
{
    switch (m_dwType) {
    case kTypeMailbox:
        return 25;
    case kTypeFax:
        return 1;
    case kTypeVoice:
        return 0;
    case kTypeMailboxEmail:
        return 20;
    default:
        return 26;
    }
}

// With a record attached the chosen entry decides, except for a mailbox, which is tested first. An
// e-mail entry shows image 20 only this way; by type alone kTypeEmailEntry falls to 26.
int CMsgAddress::GetImageIndex() const
{
    if (!m_bHasRecord)
        return GetImageIndexByType();
    if (m_dwType == kTypeMailbox)
        return 25;
    const DWORD entry = SelectedEntry();
    if (IsEmailEntryOffset(entry))
        return 20;
    switch (m_Record->GetDword(entry + L::kPhoneKind)) {
    case 1:
    case 2:
        return 1;
    case 0:
        return 0;
    case 3:
        return 24;
    default:
        return 26;
    }
}

// An address is due from the very second of its send time. A maxRetries of 0 means never ready,
// since zero attempts already reach that limit.
BOOL CMsgAddress::IsReadyToSend(WORD maxRetries, CTime now) const
{
    return now >= m_timeSend && !RetriesExhausted(maxRetries) && !HasFailed();
}

// The list owns its addresses through unique_ptr, so clearing it destroys them.
void DeleteAddressList(CAddressList& list)
{
    list.clear();
}

// Appends deep copies and returns the number copied, not the length of the target. The two must be
// different lists: clearing would empty the source, and appending while iterating over the same
// vector invalidates the loop.
int CopyAddressList(const CAddressList& source, CAddressList& target, BOOL clearFirst)
{
    if (clearFirst)
        target.clear();
    for (const auto& address : source) {
        auto copy = std::make_unique<CMsgAddress>();
        copy->Copy(*address);
        target.push_back(std::move(copy));
    }
    return static_cast<int>(source.size());
}

// Compares the whole value, not single bits, so a type combining several transports matches only
// itself.
BOOL AddressListHasType(const CAddressList& list, DWORD type)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& address) { return address->m_dwType == type; });
}

std::string FormatMailboxAddress(const CStoreContext& context, DWORD mailboxId)
{
    CStoreHost& host = context.Host();
    std::string local =
        context.Settings().GetConfigLineString(host.GetOutgoingLineIndex(), "LocalPhoneNumber", "");
    if (local.size() > 64)
        local.resize(64);
    // The text is built in two passes. The separator and the number length go into a resource
    // string, whose result is the format for the city code, local number and mailbox id.
    // GetMailboxId looks for the same separator to find the number again.
    const std::string format = FormatStoreString(
        context, IDS_MAILBOX_ADDRESS_FORMAT,
        {host.LoadString(IDS_MAILBOX_SEPARATOR), host.GetMailboxData().GetMailboxNumberLength()},
        63);
    return FormatStoreText(format, {host.GetCurrentCityCode(), local, mailboxId}, 63);
}
