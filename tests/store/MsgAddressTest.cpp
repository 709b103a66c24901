// Addresses and the person records inside them: the stored record, the upgrade of every older
// person-record size, and what an attached record makes of the address.
#include "FakeStoreHost.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CMsgAddress.h"
#include "store/CStoreContext.h"
#include "store/StoreClasses.h"

namespace {

// The text goes in without its terminating zero and replaces exactly as many bytes as it has, so
// the record keeps its size. It ends where the record's zero bytes begin, which is why the tests
// start from a zero-filled record.
void Put(QByteArray& record, int offset, const char* text)
{
    record.replace(offset, static_cast<qsizetype>(strlen(text)), text);
}

void PutDword(QByteArray& record, int offset, unsigned value)
{
    record.replace(offset, 4, DW(value));
}

unsigned GetDword(const ADDR_RECORD& record, int offset)
{
    return record.GetDword(static_cast<std::size_t>(offset));
}

std::string GetText(const ADDR_RECORD& record, int offset, int width)
{
    return record.GetText(static_cast<std::size_t>(offset), static_cast<std::size_t>(width));
}

// The version decides what must follow this head: version 2 takes a dword with the record's size,
// the record and a reserved word, while version 1 takes a 3223-byte record directly. The last word
// here is the flag read back as m_bHasRecord.
QByteArray AddressHead(unsigned version)
{
    return W(version) + S("Anna Berg") + S("") + S("+1 (206) 5551234") + DW(0x4000000) + DW(2) +
           W(1);
}

// In stored order these are the send time, the status and the retries. The three values differ, so
// a load that is off by a field shows up in the checks.
const QByteArray kAddressTail = DW(1000) + W(1) + W(2);

class MsgAddressTest : public StoreTest
{
protected:
    // Expecting no bytes to remain catches a load that stops early or skips too little. The checks
    // are EXPECT because an ASSERT cannot be used in a function that returns a value; the address
    // comes back even when a check fails.
    std::unique_ptr<CMsgAddress> Load(const QByteArray& bytes, ArchiveError expected)
    {
        auto address = std::make_unique<CMsgAddress>();
        CArchive ar(bytes, StoreClasses());
        ar.SetContext(m_context);
        address->Serialize(ar);
        EXPECT_EQ(ar.error(), expected) << toString(ar.error());
        EXPECT_EQ(ar.Remaining(), 0);
        return address;
    }
};

} // namespace

TEST_F(MsgAddressTest, CurrentRecordLoadsAndSavesTheSameBytes)
{
    QByteArray record(3789, 0);
    PutDword(record, 0, 77);
    Put(record, 336, "Anna");
    // Telephone entries start at 2810 and are 104 bytes apart, with the number 13 bytes in. Entry
    // 1 thus starts at 2914 and its number at 2927.
    Put(record, 2810 + 104 + 13, "5551234");
    // The selection is stored as the byte offset of the chosen entry within the record, here 2914,
    // and not as an index.
    PutDword(record, 3647, 2810 + 104);
    const QByteArray bytes = AddressHead(2) + DW(3789) + record + W(9) + kAddressTail;
    auto address = Load(bytes, ArchiveError::None);
    EXPECT_EQ(address->m_strName, "Anna Berg");
    EXPECT_EQ(address->m_strAddress, "+1 (206) 5551234");
    EXPECT_EQ(address->m_dwKind, 0x4000000u);
    EXPECT_EQ(address->m_dwType, 2u);
    EXPECT_TRUE(address->m_bHasRecord);
    EXPECT_EQ(address->m_wReserved, 9);
    EXPECT_EQ(address->GetSendTime(), CTime(1000));
    EXPECT_EQ(address->m_wStatus, 1);
    EXPECT_EQ(address->m_wRetries, 2);
    ADDR_RECORD out;
    EXPECT_TRUE(address->GetPersonRecord(out));
    EXPECT_EQ(out.dwSelectedEntry, 2810u + 104);
    EXPECT_EQ(StoredBytes(*address).toHex(), bytes.toHex());
}

TEST_F(MsgAddressTest, RecordOfUnknownSizeIsSkippedAndLeavesAnEmptyRecord)
{
    // 3500 is neither the current size nor one of the upgradable ones. The filler is nonzero, so
    // any byte of it that reached the stored record would fail the all-zero check.
    QByteArray junk(3500, 'j');
    auto address = Load(AddressHead(2) + DW(3500) + junk + W(9) + kAddressTail, ArchiveError::None);
    EXPECT_TRUE(address->m_bHasRecord);
    const auto& stored = address->GetStoredRecord().bytes;
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](BYTE b) { return b == 0; }));
    // The status comes after the skipped record and the reserved word, so it reads 1 only if
    // exactly 3500 bytes were passed over.
    EXPECT_EQ(address->m_wStatus, 1);
}

TEST_F(MsgAddressTest, EveryTruncationOfARecordIsAnError)
{
    const QByteArray bytes = AddressHead(2) + DW(3789) + QByteArray(3789, 0) + W(9) + kAddressTail;
    // Each proper prefix is tried, from no bytes at all to all but the last one. The assertion
    // stops at the first wrong result, so a failure prints one cut rather than thousands.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        CMsgAddress address;
        CArchive ar(bytes.left(cut), StoreClasses());
        ar.SetContext(m_context);
        address.Serialize(ar);
        ASSERT_EQ(ar.error(), ArchiveError::EndOfFile) << cut;
    }
    CMsgAddress address;
    // Nothing follows the head here. If version 3 were accepted, the load would run out of bytes
    // and report EndOfFile, so BadData shows that the version itself was refused.
    CArchive ar(AddressHead(3), StoreClasses());
    ar.SetContext(m_context);
    address.Serialize(ar);
    EXPECT_EQ(ar.error(), ArchiveError::BadData);
}

// Where one older size keeps the fields the upgrade test fills.
struct OldLayout
{
    int size;
    // Offsets count from the start of the record. email and phone are where entry 0 begins, and
    // the matching size is the distance to the next entry: telephone entry 3 of the 3551-byte
    // record is at 2742 + 99 * 3 = 3039.
    int name1, number1, email, emailSize, phone, phoneSize;
    int country, area, number, text, kind; // inside a telephone entry
    // emailSelected says whether the chosen entry is an e-mail or a telephone one, and selected
    // holds its offset. A textX or textY of 0 means that this size has no such field.
    int emailSelected, selected, textX, textY;
    // A narrow record keeps number1 and emailSelected in two bytes instead of four, and the kind
    // of a telephone entry as text instead of a number.
    bool narrow;
};

// clang-format off
const OldLayout kOld[] = {
    {3223, 328, 537, 1323, 258, 2613, 119, 0, 5, 11, 54, 33, 3208, 3211, 0, 0, true},
    {3551, 336, 545, 1347, 279, 2742, 99, 0, 4, 8, 30, 95, 3534, 3539, 0, 0, false},
    {3648, 336, 545, 1347, 279, 2742, 103, 0, 6, 12, 34, 99, 3566, 3571, 3583, 0, false},
    {3713, 336, 545, 1347, 279, 2742, 103, 0, 6, 12, 34, 99, 3566, 3571, 3583, 3648, false},
    {3775, 336, 607, 1409, 279, 2804, 103, 0, 6, 12, 34, 99, 3628, 3633, 3645, 3710, false},
};
// clang-format on

TEST_F(MsgAddressTest, EveryOlderPersonRecordUpgradesWithItsSelectionRemapped)
{
    struct Case
    {
        int size;
        bool email;
        int index;          // the entry chosen in the old record
        unsigned oldOffset; // 0: the entry's own offset
        unsigned newOffset;
    };
    // The entry's index must survive although its offset moves. For size 3648, e-mail entry 4 is
    // at 1347 + 279 * 4 = 2463 and has to become 1415 + 279 * 4 = 2531. For size 3713, the eight
    // telephone entries end at 3566, so the offset 2742 + 103 * 9 = 3669 lies past them.
    const Case cases[] = {
        {3223, true, 2, 0, 1415 + 279 * 2},
        {3223, false, 1, 0, 2810 + 104 * 1},
        {3551, false, 3, 0, 2810 + 104 * 3},
        {3648, true, 4, 0, 1415 + 279 * 4},
        {3713, false, 0, 2742 + 103 * 9, 2810}, // an index beyond the entries becomes 0
        {3775, true, 0, 1000, 1415},            // an offset before the entries gives index 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The result is dereferenced at once, so every size used in the cases needs its row in
        // kOld.
        const OldLayout& l = *std::find_if(std::begin(kOld), std::end(kOld),
                                           [&](const OldLayout& o) { return o.size == c.size; });
        QByteArray record(c.size, 0);
        PutDword(record, 0, 42);
        Put(record, l.name1, "Anna");
        // A negative value shows whether the upgrade widens with the sign: 0xFFFD in two bytes has
        // to arrive as 0xFFFFFFFD at offset 613.
        if (l.narrow)
            record.replace(l.number1, 2, W(0xFFFD)); // -3
        else
            PutDword(record, l.number1, 0xFFFFFFFD);
        // E-mail entry 2 and telephone entry 1 are filled in every case, whichever entry is
        // selected, so the copying of entries is checked apart from the remapping of the
        // selection.
        Put(record, l.email + l.emailSize * 2, "anna@example.org");
        const int phone = l.phone + l.phoneSize * 1;
        Put(record, phone + l.country, "49");
        Put(record, phone + l.area, "89");
        Put(record, phone + l.number, "1234");
        Put(record, phone + l.text, "Office");
        if (l.narrow)
            Put(record, phone + l.kind, "Fax"); // string 1680: kind 1
        else
            PutDword(record, phone + l.kind, 1);
        if (l.narrow)
            record.replace(l.emailSelected, 2, W(c.email ? 1 : 0));
        else
            PutDword(record, l.emailSelected, c.email ? 1 : 0);
        const unsigned oldOffset =
            c.oldOffset != 0 ? c.oldOffset
                             : static_cast<unsigned>(c.email ? l.email + l.emailSize * c.index
                                                             : l.phone + l.phoneSize * c.index);
        PutDword(record, l.selected, oldOffset);
        // The dword behind the old selection is filled with a pattern to show that it is not
        // carried over: the upgraded record must hold zero at 3651 and 3655.
        PutDword(record, l.selected + 4, 0xAAAAAAAA);
        if (l.textX != 0)
            Put(record, l.textX, "extra");
        if (l.textY != 0)
            Put(record, l.textY, "more");

        // The version 1 form has neither a size nor a reserved word, which is why m_wReserved is
        // expected to be 0 for it and 9 for the others.
        const QByteArray bytes = c.size == 3223
                                     ? AddressHead(1) + record + kAddressTail
                                     : AddressHead(2) + DW(c.size) + record + W(9) + kAddressTail;
        auto address = Load(bytes, ArchiveError::None);
        const ADDR_RECORD& r = address->GetStoredRecord();
        EXPECT_EQ(GetDword(r, 0), 42u);
        EXPECT_EQ(GetText(r, 336, 65), "Anna");
        EXPECT_EQ(GetDword(r, 613), 0xFFFFFFFDu);
        EXPECT_EQ(GetText(r, 1415 + 279 * 2, 129), "anna@example.org");
        const int entry = 2810 + 104;
        EXPECT_EQ(GetText(r, entry + 0, 6), "49");
        EXPECT_EQ(GetText(r, entry + 6, 7), "89");
        EXPECT_EQ(GetText(r, entry + 13, 22), "1234");
        EXPECT_EQ(GetText(r, entry + 35, 65), "Office");
        EXPECT_EQ(GetDword(r, entry + 100), 1u);
        EXPECT_EQ(GetDword(r, 3642), c.email ? 1u : 0u);
        EXPECT_EQ(GetDword(r, 3647), c.newOffset);
        EXPECT_EQ(GetDword(r, 3651), 0u);
        EXPECT_EQ(GetDword(r, 3655), 0u);
        EXPECT_EQ(GetText(r, 3659, 65), l.textX != 0 ? "extra" : "");
        EXPECT_EQ(GetText(r, 3724, 65), l.textY != 0 ? "more" : "");
        EXPECT_EQ(address->m_wReserved, c.size == 3223 ? 0 : 9);
        // The texts stay as stored; nothing is derived from the record on load.
        EXPECT_EQ(address->m_strAddress, "+1 (206) 5551234");
        // Saved, the record has the current size.
        const QByteArray saved = StoredBytes(*address);
        // Head sizes do not depend on the version number, so the four bytes after a version 2 head
        // are the record's size even for an address loaded as version 1.
        EXPECT_EQ(saved.mid(AddressHead(2).size(), 4).toHex(), DW(3789).toHex());
    }
}

namespace {

// The names at 336 and 401 are the two parts that become "Anna Berg". The dword at 3642 marks the
// selection as an e-mail entry; index must stay within 0 to 4, as entry 5 would start at 2810,
// among the telephone entries.
ADDR_RECORD EmailRecord(const char* email, int index)
{
    ADDR_RECORD record;
    const auto at = static_cast<std::size_t>(1415 + 279 * index);
    std::memcpy(record.bytes.data() + at, email, strlen(email));
    std::memcpy(record.bytes.data() + 336, "Anna", 4);
    std::memcpy(record.bytes.data() + 401, "Berg", 4);
    record.SetDword(3642, 1);
    record.dwSelectedEntry = static_cast<DWORD>(at);
    return record;
}

ADDR_RECORD PhoneRecord(const char* country, const char* area, DWORD kind,
                        const char* number = "5551234")
{
    ADDR_RECORD record;
    // Entry 2, at 3018, is used rather than entry 0, so that a selection wrongly falling back to
    // the first entry would give an empty number.
    const std::size_t at = 2810 + 104 * 2;
    std::memcpy(record.bytes.data() + at, country, strlen(country));
    std::memcpy(record.bytes.data() + at + 6, area, strlen(area));
    std::memcpy(record.bytes.data() + at + 13, number, strlen(number));
    std::memcpy(record.bytes.data() + at + 35, "Home", 4);
    record.SetDword(at + 100, kind);
    record.dwSelectedEntry = static_cast<DWORD>(at);
    return record;
}

} // namespace

TEST_F(MsgAddressTest, AttachedRecordGivesNameAddressFlagsAndType)
{
    struct Case
    {
        const char* name;
        ADDR_RECORD record;
        std::string address;
        DWORD kind;
        DWORD type;
        int image;
    };
    // An e-mail entry holding a telephone number gets kind 0x120000 and is reformatted, while a
    // real e-mail address gets 0x140000 and stays as it is. For telephone entries, kind 1 gives
    // type 2, and kinds 0 and 3 give type 4. A missing country code is taken from the location,
    // but a missing area code is not filled in.
    const Case cases[] = {
        {"number with extension", EmailRecord("+49 (89) 123 456", 1), "49 (89) 123 - 456", 0x120000,
         8, 20},
        {"number without extension", EmailRecord("+49 (89) 123456", 1), "49 (89) 123456", 0x120000,
         8, 20},
        {"e-mail address", EmailRecord("anna@example.org", 0), "anna@example.org", 0x140000, 8, 20},
        {"number without area", PhoneRecord("44", "", 1), "+44 5551234", 0x4000000, 2, 1},
        {"number without country", PhoneRecord("", "206", 3), "+1 (206) 5551234", 0x4000000, 4, 24},
        // A network address in a phone entry without codes of its own is kept as written.
        {"address", PhoneRecord("", "", 0, "alice@10.0.0.1:5060"), "alice@10.0.0.1:5060", 0x4000000,
         4, 0},
        {"user name", PhoneRecord("", "", 0, "twinkle"), "twinkle", 0x4000000, 4, 0},
        {"address URI", PhoneRecord("", "", 1, "sip:fax@host"), "sip:fax@host", 0x4000000, 2, 1},
        // Codes or digits first make it a telephone number.
        {"word with an area code", PhoneRecord("", "800", 0, "FLOWERS"), "+1 (800) FLOWERS",
         0x4000000, 4, 0},
        {"word with a country code", PhoneRecord("44", "", 0, "FLOWERS"), "+44 FLOWERS", 0x4000000,
         4, 0},
        {"number with letters", PhoneRecord("", "", 0, "1-800-FLOWERS"), "+1 1-800-FLOWERS",
         0x4000000, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgAddress address;
        address.SetPersonRecord(m_context, &c.record);
        EXPECT_TRUE(address.m_bHasRecord);
        EXPECT_EQ(address.m_strAddress, c.address);
        EXPECT_EQ(address.m_dwKind, c.kind);
        EXPECT_EQ(address.m_dwType, c.type);
        EXPECT_EQ(address.GetImageIndex(), c.image);
        ADDR_RECORD back;
        EXPECT_TRUE(address.GetPersonRecord(back));
        EXPECT_EQ(back.dwSelectedEntry, c.record.dwSelectedEntry);
    }
    {
        // An installation whose location has no country code yet: the number stays local.
        SCOPED_TRACE("no country code anywhere");
        // The host is shared with the rest of the test, so the country code is put back after the
        // loop.
        m_host->m_strCountry.clear();
        for (const auto& [area, expected] : {std::pair{"", "5551234"}, {"206", "(206) 5551234"}}) {
            CMsgAddress address;
            const ADDR_RECORD record = PhoneRecord("", area, 1);
            address.SetPersonRecord(m_context, &record);
            EXPECT_EQ(address.m_strAddress, expected);
        }
        m_host->m_strCountry = "1";
    }
    CMsgAddress address;
    const ADDR_RECORD record = EmailRecord("anna@example.org", 0);
    address.SetPersonRecord(m_context, &record);
    EXPECT_EQ(address.m_strName, "Anna Berg");
}

TEST_F(MsgAddressTest, SelectionOutsideTheEntriesFallsBackToTheFirstEntry)
{
    ADDR_RECORD record = EmailRecord("first@example.org", 0);
    // The fallback is also written back: the stored record ends up with 1415, the start of e-mail
    // entry 0, in place of 5.
    record.dwSelectedEntry = 5; // not the start of any entry
    CMsgAddress address;
    address.SetPersonRecord(m_context, &record);
    EXPECT_EQ(address.m_strAddress, "first@example.org");
    EXPECT_EQ(GetDword(address.GetStoredRecord(), 3647), 1415u);

    // The same address object is used again on purpose. Attaching a record without a person clears
    // the record flag but leaves the address text from the earlier record.
    record.SetDword(0, 0xFFFFFFFE); // no person
    address.SetPersonRecord(m_context, &record);
    EXPECT_FALSE(address.m_bHasRecord);
    EXPECT_EQ(address.m_strAddress, "first@example.org");
}

TEST_F(MsgAddressTest, CopyKeepsTheEditedTexts)
{
    CMsgAddress source;
    const ADDR_RECORD record = EmailRecord("anna@example.org", 0);
    source.SetPersonRecord(m_context, &record);
    // The record still says "Anna Berg", so a copy that derived its texts from the record again
    // would lose this edit.
    source.m_strName = "Edited";
    source.m_wStatus = 3;
    CMsgAddress copy;
    copy.Copy(source);
    EXPECT_EQ(copy.m_strName, "Edited");
    EXPECT_EQ(copy.m_strAddress, "anna@example.org");
    EXPECT_EQ(copy.m_wStatus, 3);
    EXPECT_EQ(copy.GetStoredRecord().bytes, source.GetStoredRecord().bytes);
}

TEST_F(MsgAddressTest, ReadyToSendWhenDueWithAttemptsLeftAndNotFailed)
{
    struct Case
    {
        CTime send;
        WORD retries;
        WORD status;
        BOOL ready;
    };
    const CTime now(5000);
    // With a limit of 3 attempts, the first case is due exactly now (5000) and has made 2, so it
    // is ready. One second later is too early, and 3 attempts made are too many. Statuses 7 and 4
    // block sending even with no attempt made, while 1 and 2 allow it.
    const Case cases[] = {
        {CTime(5000), 2, 1, TRUE}, {CTime(5001), 0, 1, FALSE}, {CTime(0), 3, 1, FALSE},
        {CTime(0), 0, 7, FALSE},   {CTime(0), 0, 4, FALSE},    {CTime(0), 0, 2, TRUE},
    };
    for (const Case& c : cases) {
        CMsgAddress address;
        address.SetSendTime(c.send);
        address.m_wRetries = c.retries;
        address.m_wStatus = c.status;
        EXPECT_EQ(address.IsReadyToSend(3, now), c.ready) << c.retries << " " << c.status;
    }
}

TEST_F(MsgAddressTest, MailboxAddressesCarryTheMailboxNumber)
{
    // This number is the base of every mailbox address below, so the test stops if it cannot be
    // set. The area code 206 comes from the location, and no country code is put in front.
    ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "LocalPhoneNumber", "5551234"));
    EXPECT_EQ(FormatMailboxAddress(m_context, 3), "(206) 5551234#3");
    CMsgAddress address;
    address.m_dwType = CMsgAddress::kTypeMailbox;
    address.m_strAddress = FormatMailboxAddress(m_context, 7);
    EXPECT_EQ(address.GetMailboxId(m_context), 7);
    // Whatever follows the # must be a number to its end; a trailing letter gives -1 rather than
    // 7.
    address.m_strAddress = "(206) 5551234#7a";
    EXPECT_EQ(address.GetMailboxId(m_context), -1);
    address.m_dwType = CMsgAddress::kTypeFax;
    EXPECT_EQ(address.GetMailboxId(m_context), -1);
}
