/*
 * Exercises the address book on a real database file in a temporary directory, from storing
 * persons to refusing a damaged file. Most tests build a fixed-layout record with person(), store
 * it with add() and use the returned id for lookups, changes, groups and speed dial. The book must
 * be opened with InitInstance first, and the tests that reopen it call ExitInstance before a
 * second book opens the same directory. Text passes through SetRecordText, which cuts it to its
 * field, so what comes back can be shorter than what went in.
 */
#include "platform/addrbook/CAddressBook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace L = AddrRecordLayout;

namespace {

// Builds a record that is not stored yet: its id is kNewPerson until the book assigns one. The
// phone offsets are relative to an entry, so they are added to kPhoneEntries to reach the first
// one. That entry is labelled "Work" and selected even when no number is given.
ADDR_RECORD person(std::string_view first, std::string_view last, std::string_view area = {},
                   std::string_view number = {})
{
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, first);
    SetRecordText(record, L::kNamePart2, L::kNameWidth, last);
    const std::size_t phone = L::kPhoneEntries;
    SetRecordText(record, phone + L::kPhoneArea, L::kPhoneAreaWidth, area);
    SetRecordText(record, phone + L::kPhoneNumber, L::kPhoneNumberWidth, number);
    SetRecordText(record, phone + L::kPhoneText, L::kPhoneTextWidth, "Work");
    record.dwSelectedEntry = static_cast<DWORD>(phone);
    return record;
}

class AddressBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_book.InitInstance(m_dir.path().toStdString()).ok());
    }

    // Takes the record by value: the book writes the new id into this copy, and the caller's
    // record keeps its own. EXPECT is used because the ASSERT macros cannot be used in a function
    // that returns a value.
    DWORD add(ADDR_RECORD record)
    {
        EXPECT_TRUE(m_book.AddToPhoneBook({}, record).ok());
        return record.GetDword(L::kEntryId);
    }

    // Declared before the book, so it is destroyed after it and the database is closed before its
    // directory is removed.
    QTemporaryDir m_dir;
    CAddressBook m_book;
};

TEST_F(AddressBookTest, PersonsSurviveReopeningInSortOrder)
{
    const DWORD dwSmith = add(person("Anna", "Smith", "030", "1234567"));
    const DWORD dwBrown = add(person("Zoe", "Brown"));
    // A name with quotes and a long name are stored as values, the long one cut to its field.
    const DWORD dwQuote = add(person("O'Neil\"; DROP TABLE entries; --", std::string(100, 'x')));
    m_book.ExitInstance();

    CAddressBook reopened;
    ASSERT_TRUE(reopened.InitInstance(m_dir.path().toStdString()).ok());
    auto entries = reopened.Entries();
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries.value().size(), 3u);
    // The order is by sort field and not by insertion: "Brown, Zoe" comes before "Smith, Anna"
    // although Smith was added first.
    EXPECT_EQ(entries.value()[0].dwEntryId, dwBrown);
    EXPECT_EQ(entries.value()[0].strSortField, "Brown, Zoe");
    EXPECT_EQ(entries.value()[1].dwEntryId, dwSmith);
    EXPECT_EQ(reopened.GetDisplayName(dwSmith), "Anna Smith");
    EXPECT_EQ(reopened.GetSortField(dwSmith, CAddressBook::SortPreference::FirstName),
              "Anna Smith");

    ADDR_RECORD record;
    // GetPerson takes the id from the record it is given and fills in the rest of that same
    // record.
    record.SetDword(L::kEntryId, dwSmith);
    ASSERT_TRUE(reopened.GetPerson(record).ok());
    EXPECT_EQ(record.GetText(L::kPhoneEntries + L::kPhoneNumber, L::kPhoneNumberWidth), "1234567");
    EXPECT_EQ(record.dwSelectedEntry, L::kPhoneEntries);

    record.SetDword(L::kEntryId, dwQuote);
    ASSERT_TRUE(reopened.GetPerson(record).ok());
    EXPECT_EQ(record.GetText(L::kNamePart1, L::kNameWidth), "O'Neil\"; DROP TABLE entries; --");
    // Of the 100 letters 64 remain, one fewer than the field is wide, because its last byte is
    // kept for the terminating zero.
    EXPECT_EQ(record.GetText(L::kNamePart2, L::kNameWidth), std::string(64, 'x'));

    record.SetDword(L::kEntryId, 9999);
    EXPECT_EQ(reopened.GetPerson(record).error(), CAddressBook::Error::NoEntry);
}

// Opening a book that is already there only reads it: nothing is committed (and flushed to the
// disk) at every start of the program.
TEST_F(AddressBookTest, ReopeningABookWritesNothingToIt)
{
    add(person("Anna", "Smith"));
    m_book.ExitInstance();
    // SQLite appends commits to this file in write-ahead mode and removes it when the last
    // connection closes in order. Its size therefore shows whether opening the book committed
    // anything.
    const QString wal = m_dir.filePath("ADDRBOOK.DB-wal");
    ASSERT_FALSE(QFile::exists(wal)) << "a closed book leaves no write-ahead log";
    CAddressBook reopened;
    ASSERT_TRUE(reopened.InitInstance(m_dir.path().toStdString()).ok());
    // QFile reports size 0 for a missing file as well as for an empty one, and both mean that
    // nothing was committed.
    EXPECT_EQ(QFile(wal).size(), 0);
    auto entries = reopened.Entries();
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries.value().size(), 1u);
}

TEST(AddrRecordText, CutsOnACharacterBoundary)
{
    struct Case
    {
        std::string text;
        std::size_t width;
        std::string stored;
    };
    // One byte of the width goes to the terminating zero, so width 4 leaves 3 bytes for text. In
    // the third case the third byte would be the first half of é, so the text ends after "ab". In
    // the last case 5 bytes are free, enough for one three-byte character but not for two.
    const Case cases[] = {
        {"abc", 4, "abc"},
        {"abcd", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab"},        // é would be cut in half
        {"a\xC3\xA9z", 4, "a\xC3\xA9"}, // é fits whole
        {"\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ADDR_RECORD record;
        // Filled with 0xFF so that untouched bytes can be told from written ones. The field's last
        // byte must become zero, and the byte right after the field must stay 0xFF.
        record.bytes.fill(0xFF);
        SetRecordText(record, 10, c.width, c.text);
        EXPECT_EQ(record.GetText(10, c.width), c.stored);
        EXPECT_EQ(record.bytes[10 + c.width - 1], 0);
        EXPECT_EQ(record.bytes[10 + c.width], 0xFF);
    }
}

TEST_F(AddressBookTest, NotificationsReachEachRegistrationWithItsOwnId)
{
    std::vector<std::pair<WORD, DWORD>> seenA, seenB;
    // Captures nothing, so it can be passed as a plain function pointer. The vector to fill
    // arrives through the context pointer given at registration.
    auto recorder = [](void* context, const AB_NOTIFICATION& n, WORD id) -> LRESULT {
        static_cast<std::vector<std::pair<WORD, DWORD>>*>(context)->push_back({id, n.dwCode});
        return 0;
    };
    // Added before anyone registers, so this change is reported to no one, but the person is there
    // to be listed.
    const DWORD dwFirst = add(person("Anna", "Smith"));
    const WORD a = m_book.Register({}, 8, recorder, &seenA);
    const WORD b = m_book.Register({}, 0x1002, recorder, &seenB);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(a, b);

    // Filling a list reaches only the registration that asked.
    EXPECT_TRUE(m_book.InsertKXEntries(a));
    EXPECT_TRUE(m_book.InsertMAPIEntries(a));
    // One person is stored, so the first call reports one added entry. The second call succeeds
    // without reporting any.
    EXPECT_EQ(seenA, (std::vector<std::pair<WORD, DWORD>>{{a, AB_ENTRY_ADDED}}));
    EXPECT_TRUE(seenB.empty());
    // An id that was never handed out is refused.
    EXPECT_FALSE(m_book.InsertKXEntries(777));

    // Changes reach every registration, each with its own id.
    seenA.clear();
    const DWORD dwSecond = add(person("Bob", "Jones"));
    ADDR_RECORD changed = person("Bob", "Jonas");
    // The id decides which person is changed. Without it the record would still carry kNewPerson.
    changed.SetDword(L::kEntryId, dwSecond);
    ASSERT_TRUE(m_book.UpdatePerson(changed).ok());
    ASSERT_TRUE(m_book.DeleteEntry(dwFirst).ok());
    const std::vector<DWORD> codes = {AB_ENTRY_ADDED, AB_ENTRY_CHANGED, AB_ENTRY_DELETED};
    ASSERT_EQ(seenA.size(), 3u);
    ASSERT_EQ(seenB.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seenA[i], std::make_pair(a, codes[i]));
        EXPECT_EQ(seenB[i], std::make_pair(b, codes[i]));
    }
    EXPECT_EQ(m_book.GetDisplayName(dwSecond), "Bob Jonas");

    m_book.DeleteEntries(b);
    // Clearing is reported with a single code, not with one deletion for each entry.
    EXPECT_EQ(seenB.back(), std::make_pair(b, AB_ENTRIES_CLEARED));
    m_book.UnRegister(a);
    seenA.clear();
    add(person("Carl", "Late"));
    EXPECT_TRUE(seenA.empty());
}

TEST_F(AddressBookTest, FindPersonByPhone)
{
    // Stored with blanks, yet found below by "1234567" and by "123-4567", because both sides are
    // reduced to their digits.
    const DWORD dwLocal = add(person("Anna", "Local", "030", "123 45 67"));
    const DWORD dwOther = add(person("Otto", "Other", "089", "1234567"));
    struct Case
    {
        const char* area;
        const char* number;
        DWORD found; // 0: none
    };
    // A given area code must match: "040" finds no one although two persons have the number. An
    // empty number finds no one either.
    const Case cases[] = {
        {"", "1234567", dwLocal},     // no area: the first person with the number
        {"030", "123-4567", dwLocal}, // digits only count
        {"089", "1234567", dwOther},  {"040", "1234567", 0}, {"", "7654321", 0}, {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + "/" + c.number);
        ADDR_RECORD record;
        record.SetDword(L::kEntryId, L::kNewPerson);
        const BOOL bFound = m_book.FindPersonByPhone(c.area, c.number, record);
        EXPECT_EQ(bFound != FALSE, c.found != 0);
        // A failed search leaves the id in the record as it was, so it still reads kNewPerson.
        EXPECT_EQ(record.GetDword(L::kEntryId), c.found ? c.found : L::kNewPerson);
    }
}

TEST_F(AddressBookTest, GroupsAndSpeedDial)
{
    const DWORD dwAnna = add(person("Anna", "Smith"));
    const DWORD dwBob = add(person("Bob", "Brown"));
    // No entry has the id 4242. It is left out of the group, and the call still succeeds.
    auto group = m_book.AddGroup("Family", {dwAnna, dwBob, 4242});
    ASSERT_TRUE(group.ok());
    // Members come back in sort order, Brown before Smith, not in the order they were given.
    EXPECT_EQ(m_book.GroupMembers(group.value()), (std::vector<DWORD>{dwBob, dwAnna}));
    EXPECT_EQ(m_book.GetImageNumber(group.value()), AB_IMAGE_GROUP);
    EXPECT_EQ(m_book.GetKXPersonID(group.value()), L::kNewPerson);
    EXPECT_EQ(m_book.GetKXPersonID(dwAnna), dwAnna);

    ASSERT_TRUE(m_book.DeleteEntry(dwBob).ok());
    // Deleting a person also takes it out of its groups, so no group keeps an id that leads
    // nowhere.
    EXPECT_EQ(m_book.GroupMembers(group.value()), (std::vector<DWORD>{dwAnna}));

    ASSERT_TRUE(m_book.SetSpeedDial(dwAnna, TRUE).ok());
    // Speed dial takes persons only. A group's id is refused as if there were no such entry.
    EXPECT_EQ(m_book.SetSpeedDial(group.value(), TRUE).error(), CAddressBook::Error::NoEntry);
    const auto speed = m_book.SpeedDialEntries(CAddressBook::SortPreference::LastName);
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(speed[0].dwEntryId, dwAnna);
}

TEST(AddressBookFile, DamagedFileIsReportedAndKept)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The lengths are given because the second text holds zero bytes, at which a plain C string
    // would end. Its 20 bytes start like an SQLite file but stop inside the 100-byte header.
    const Case cases[] = {
        {"not a database", QByteArray("this is no phone book at all, just text", 39)},
        {"truncated database", QByteArray("SQLite format 3\0\x10\0\x01\x01", 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QFile file(dir.filePath("ADDRBOOK.DB"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed so that the bytes are on the disk before the book opens the file.
        file.close();

        CAddressBook book;
        auto opened = book.InitInstance(dir.path().toStdString());
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), CAddressBook::Error::Damaged);
        EXPECT_FALSE(book.IsOpen());
        // A book that is not open hands out the id 0, which no successful registration gets.
        EXPECT_EQ(book.Register({}, 0, nullptr, nullptr), 0);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
    }
}

} // namespace
