/*
 * Turns the speed-dial persons of a phone book into numbered text lines and checks both the text
 * and the file it ends up in. The formatting is tested alone, on hand-made entries with no book
 * behind them. The fixture tests take the whole path: persons go into a real CAddressBook, the
 * list is written from it, and the bytes are read back. A write answers 0 for success and 1 for
 * failure, and after a failure the earlier file must still hold its old content.
 */
#include "servers/SpeedDialList.h"

#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace L = AddrRecordLayout;

namespace {

QByteArray readAll(const QString& path)
{
    // The marker text keeps a file that cannot be opened from passing for an empty one in a
    // comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class SpeedDialListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The book's own files lie apart from the lists the tests write.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("book"));
        ASSERT_TRUE(m_book.InitInstance(m_dir.filePath("book").toStdString()).ok());
    }
    DWORD addPerson(const char* first, bool speedDial)
    {
        // The record goes in under kNewPerson, so the person's real id can be read from it only
        // after the add.
        ADDR_RECORD record;
        record.SetDword(L::kEntryId, L::kNewPerson);
        SetRecordText(record, L::kNamePart1, L::kNameWidth, first);
        EXPECT_TRUE(m_book.AddToPhoneBook({}, record).ok());
        const DWORD id = record.GetDword(L::kEntryId);
        if (speedDial) {
            EXPECT_TRUE(m_book.SetSpeedDial(id, TRUE).ok());
        }
        return id;
    }
    int write(const QString& path)
    {
        return WriteSpeedDialList(path.toStdString(), m_book,
                                  CAddressBook::SortPreference::FirstName);
    }

    // Declared before the book so that it is destroyed after it: the directory outlives the book
    // whose files lie in it.
    QTemporaryDir m_dir;
    CAddressBook m_book;
};

} // namespace

// The numbers count the lines written, not ids or positions: Bob gets 1 when he alone is flagged,
// and 2 after Ann, although a flagged group stands between them and is skipped.
TEST(SpeedDialListFormat, NumbersOnlyTheSpeedDialPersonsInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<AB_ENTRY> entries;
        std::string bytes;
    };
    // Names are cut at 135 bytes, so 200 letters leave 135. The second name has 134 + 2 = 136
    // bytes; a cut at 135 would split its last character, so that goes whole and 134 bytes remain.
    const std::string longName(200, 'x');
    const std::string umlauts = std::string(134, 'a') + "\xC3\xA4"; // the second byte is 136th
    const Case cases[] = {
        {"nobody", {}, ""},
        {"only the second of three",
         {{1, FALSE, "Ann", "", 0, FALSE},
          {2, FALSE, "Bob", "", 0, TRUE},
          {3, FALSE, "Cy", "", 0, FALSE}},
         "1,Bob\r\n"},
        {"two, a group between",
         {{1, FALSE, "Ann", "", 0, TRUE},
          {9, TRUE, "Team", "", 1, TRUE},
          {2, FALSE, "Bob", "", 0, TRUE}},
         "1,Ann\r\n2,Bob\r\n"},
        {"a long name is cut",
         {{1, FALSE, longName, "", 0, TRUE}},
         "1," + longName.substr(0, 135) + "\r\n"},
        {"a cut keeps whole characters",
         {{1, FALSE, umlauts, "", 0, TRUE}},
         "1," + std::string(134, 'a') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatSpeedDialList(c.entries), c.bytes);
    }
}

TEST_F(SpeedDialListTest, WritesExactlyTheLinesOfThePhoneBook)
{
    addPerson("Ann", false);
    addPerson("Bob", true);
    addPerson("Cy", true);
    const QString path = m_dir.filePath("list.txt");
    { // an older, longer list goes

        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The new list has only 13 bytes, so a writer that did not truncate would leave a tail of
        // z behind.
        old.write(QByteArray(500, 'z'));
    }
    EXPECT_EQ(write(path), 0);
    EXPECT_EQ(readAll(path), QByteArray("1,Bob\r\n2,Cy\r\n"));
}

TEST_F(SpeedDialListTest, RefusesPathsItMustNotWriteAndKeepsTheOldFile)
{
    addPerson("Bob", true);
    const QString kept = m_dir.filePath("kept.txt");
    {
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    // The current directory belongs to the whole process. It is moved here so that the relative
    // "kept.txt" names the existing file, where a wrongly accepted write would show, and is put
    // back after the loop.
    const QString previousCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const struct
    {
        const char* name;
        QString path;
    } cases[] = {
        {"empty", ""},
        {"relative", "kept.txt"},
        {"a directory", m_dir.filePath("sub")},
        {"a missing directory", m_dir.filePath("missing/list.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.path), 1);
    }
    QDir::setCurrent(previousCurrent);
    EXPECT_EQ(readAll(kept), QByteArray("previous"));
    EXPECT_TRUE(QFileInfo(m_dir.filePath("sub")).isDir());
    // Nothing was left behind, not even a temporary.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"kept.txt"});
}

TEST_F(SpeedDialListTest, AFullDiskLeavesThePreviousListWhole)
{
    // The first line alone needs 2 + 16 + 2 = 20 bytes, more than the limit of 16 set below, so
    // the write has to fail part way.
    for (const char* name : {"Annabel Longname", "Bartholomew Long", "Cyrilla Longname"})
        addPerson(name, true);
    const QString path = m_dir.filePath("list.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("1,Old\r\n");
    }
    {
        // The limit holds only inside this block and is gone before the file is read back.
        kx::FileSizeLimit limit(16);
        EXPECT_EQ(write(path), 1);
    }
    EXPECT_EQ(readAll(path), QByteArray("1,Old\r\n"));
}
