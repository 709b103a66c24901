/*
 * Exercises CRegistry on real hive files in a temporary directory: names, order, types, deletion,
 * batches, seeding, opening and concurrent use. The fixture points KEXORA_CONFIG_DIR at that
 * directory before it opens the user hive, and child processes inherit the variable, so the writer
 * program works on the same files. Many tests open a second connection, change the hive through
 * one and read through the other, which shows both that changes reach the file and that remembered
 * reads do not go stale. Direct SQLite calls prepare or inspect a file without going through the
 * class.
 */
#include "platform/registry/CRegistry.h"
#include "platform/registry/KxPaths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <tuple>

using kx::CRegistry;
using kx::Hive;
using kx::RegistryError;
using kx::RegistryValueType;

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    // The variable must be set before the hive is opened, as it decides where the file lies. It is
    // set anew for each test, with that test's own directory.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("KEXORA_CONFIG_DIR", m_dir.path().toUtf8());
        m_pRegistry = open(Hive::User);
    }

    // Opens a further connection that the caller owns. A failure is recorded with EXPECT, since
    // ASSERT cannot be used in a function that returns a value, and the result is then null.
    static std::unique_ptr<CRegistry> open(Hive hive)
    {
        auto opened = CRegistry::open(hive);
        EXPECT_TRUE(opened.ok());
        return opened.ok() ? std::move(opened.value()) : nullptr;
    }

    // Declared before the registry so that it is destroyed after it: the connection closes before
    // the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<CRegistry> m_pRegistry;
};

TEST_F(RegistryTest, HivesAreSeparateFilesInTheConfigurationDirectory)
{
    auto pMachine = open(Hive::Machine);
    // The same key and value name go into both hives, so a shared store would show the later
    // "machine" in both.
    ASSERT_TRUE(m_pRegistry->setString("Software\\Product", "Where", "user").ok());
    ASSERT_TRUE(pMachine->setString("Software\\Product", "Where", "machine").ok());
    EXPECT_EQ(m_pRegistry->getString("Software\\Product", "Where").value(), "user");
    EXPECT_EQ(pMachine->getString("Software\\Product", "Where").value(), "machine");
    // rfind with start position 0 can match at the beginning only, which makes this a test that
    // the path starts with the directory.
    EXPECT_EQ(m_pRegistry->filePath().rfind(m_dir.path().toStdString(), 0), 0u);
    EXPECT_NE(m_pRegistry->filePath(), pMachine->filePath());
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(m_pRegistry->setDWord("Software\\Marbek", "TamGreeting", 1).ok());
    // Must update the value made above, not add a second one; the listing below shows one name, in
    // its first spelling.
    ASSERT_TRUE(m_pRegistry->setDWord("SOFTWARE\\marbek", "TAMGreeting", 2).ok());
    EXPECT_EQ(m_pRegistry->getDWord("software\\MARBEK", "tamgreeting").value(), 2u);
    EXPECT_EQ(m_pRegistry->valueNames("Software\\Marbek").value(),
              std::vector<std::string>{"TamGreeting"});
    // The empty path stands for the root, so this lists the top-level keys.
    EXPECT_EQ(m_pRegistry->subKeys("").value(), std::vector<std::string>{"Software"});
    EXPECT_EQ(m_pRegistry->subKeys("software").value(), std::vector<std::string>{"Marbek"});
    // Beyond ASCII too.
    ASSERT_TRUE(m_pRegistry->setString("Größe", "Ärger", "x").ok());
    // Ö must match ö, which folding ASCII letters alone would miss; ß is the same in both
    // spellings.
    EXPECT_TRUE(m_pRegistry->keyExists("GRÖßE").value());
    EXPECT_EQ(m_pRegistry->getString("größe", "ärger").value(), "x");
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrderAndRewritingKeepsThePlace)
{
    // Each name is used for a value and for a subkey, which must not clash. The names are out of
    // alphabetical order, so a sorted listing would be noticed.
    for (const char* pszName : {"Zulu", "alpha", "Mike", "Bravo"}) {
        ASSERT_TRUE(m_pRegistry->setString("Order", pszName, pszName).ok());
        ASSERT_TRUE(m_pRegistry->createKey(std::string("Order\\") + pszName).ok());
    }
    // Rewriting Zulu in another spelling and with another type leaves it in first place.
    ASSERT_TRUE(m_pRegistry->setDWord("Order", "ZULU", 7).ok());
    // Deleting and writing again is a new creation, so the value Mike moves to the end, behind
    // Bravo. The subkey Mike was not touched and stays third.
    ASSERT_TRUE(m_pRegistry->deleteValue("Order", "Mike").ok());
    ASSERT_TRUE(m_pRegistry->setString("Order", "Mike", "again").ok());
    const std::vector<std::string> values = {"Zulu", "alpha", "Bravo", "Mike"};
    EXPECT_EQ(m_pRegistry->valueNames("Order").value(), values);
    const std::vector<std::string> keys = {"Zulu", "alpha", "Mike", "Bravo"};
    EXPECT_EQ(m_pRegistry->subKeys("Order").value(), keys);
    EXPECT_EQ(m_pRegistry->getDWord("Order", "Zulu").value(), 7u);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndData)
{
    // Zeros at the start and in the middle show that the data is kept by length and does not end
    // at a zero byte.
    const std::vector<BYTE> bytes = {0, 1, 0xFF, 0, 42};
    ASSERT_TRUE(m_pRegistry->setBinary("Types", "Bin", bytes).ok());
    ASSERT_TRUE(m_pRegistry->setBinary("Types", "Empty", {}).ok());
    ASSERT_TRUE(m_pRegistry->setDWord("Types", "Word", 0xDEADBEEF).ok());
    // The explicit length keeps the embedded zero; without it the string would end after "a".
    ASSERT_TRUE(m_pRegistry->setString("Types", "Text", std::string("a\0b", 3)).ok());
    // An empty value name is allowed and names a value of its own in the key.
    ASSERT_TRUE(m_pRegistry->setString("Types", "", "default value").ok());

    EXPECT_EQ(m_pRegistry->getBinary("Types", "Bin").value(), bytes);
    EXPECT_TRUE(m_pRegistry->getBinary("Types", "Empty").value().empty());
    EXPECT_EQ(m_pRegistry->getDWord("Types", "Word").value(), 0xDEADBEEFu);
    auto word = m_pRegistry->value("Types", "Word");
    EXPECT_EQ(word.value().type, RegistryValueType::DWord);
    // A DWord is stored with its lowest byte first, so 0xDEADBEEF begins with 0xEF.
    EXPECT_EQ(word.value().data, (std::vector<BYTE>{0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_EQ(m_pRegistry->getString("Types", "Text").value(), std::string("a\0b", 3));
    EXPECT_EQ(m_pRegistry->getString("Types", "").value(), "default value");

    // The errors tell three cases apart: a value of another type, a key without that value, and no
    // such key. No getter converts between types.
    EXPECT_EQ(m_pRegistry->getString("Types", "Word").error(), RegistryError::WrongType);
    EXPECT_EQ(m_pRegistry->getDWord("Types", "Bin").error(), RegistryError::WrongType);
    EXPECT_EQ(m_pRegistry->getDWord("Types", "Missing").error(), RegistryError::ValueNotFound);
    EXPECT_EQ(m_pRegistry->getDWord("NoSuchKey", "Word").error(), RegistryError::KeyNotFound);
}

TEST_F(RegistryTest, PathPartsAreSplitOnBackslashesOnly)
{
    ASSERT_TRUE(m_pRegistry->createKey("\\A\\\\B\\").ok());
    EXPECT_TRUE(m_pRegistry->keyExists("A\\B").value());
    EXPECT_FALSE(m_pRegistry->keyExists("A\\C").value());
    // The root exists even though nobody created it.
    EXPECT_TRUE(m_pRegistry->keyExists("").value());
    // Names are data, never SQL.
    const std::string strNasty = "x'); DROP TABLE keys; --";
    // The same text serves as key, value name and data. If it were pasted into a statement, the
    // quote would end the literal early; the check on A\B below shows that the keys table is still
    // there.
    ASSERT_TRUE(m_pRegistry->setString(strNasty, strNasty, strNasty).ok());
    EXPECT_EQ(m_pRegistry->getString(strNasty, strNasty).value(), strNasty);
    EXPECT_TRUE(m_pRegistry->keyExists("A\\B").value());
    ASSERT_TRUE(m_pRegistry->setString("Slash/Name", "v", "1").ok());
    // A forward slash is an ordinary character, so this is one top-level key, and the last one
    // because it is the newest.
    EXPECT_EQ(m_pRegistry->subKeys("").value().back(), "Slash/Name");
}

TEST_F(RegistryTest, DeletingAKeyRemovesItsWholeTree)
{
    // Writing a value creates the missing keys on its path, here Top, Mid and Leaf.
    ASSERT_TRUE(m_pRegistry->setString("Top\\Mid\\Leaf", "v", "1").ok());
    ASSERT_TRUE(m_pRegistry->setString("Top\\Mid", "v", "2").ok());
    ASSERT_TRUE(m_pRegistry->setString("Top\\Other", "v", "3").ok());
    ASSERT_TRUE(m_pRegistry->deleteKey("TOP\\mid").ok());
    EXPECT_FALSE(m_pRegistry->keyExists("Top\\Mid").value());
    EXPECT_FALSE(m_pRegistry->keyExists("Top\\Mid\\Leaf").value());
    EXPECT_EQ(m_pRegistry->subKeys("Top").value(), std::vector<std::string>{"Other"});
    // A key made again under the old name starts empty.
    ASSERT_TRUE(m_pRegistry->createKey("Top\\Mid").ok());
    // Values or subkeys left behind by the deleted key would turn up here.
    EXPECT_TRUE(m_pRegistry->valueNames("Top\\Mid").value().empty());
    EXPECT_TRUE(m_pRegistry->subKeys("Top\\Mid").value().empty());

    EXPECT_EQ(m_pRegistry->deleteKey("Top\\Nothing").error(), RegistryError::KeyNotFound);
    // A lone separator leaves no name, so the path means the root, which cannot be deleted.
    EXPECT_EQ(m_pRegistry->deleteKey("\\").error(), RegistryError::InvalidName);
    EXPECT_EQ(m_pRegistry->deleteValue("Top\\Other", "w").error(), RegistryError::ValueNotFound);
    ASSERT_TRUE(m_pRegistry->deleteValue("Top\\Other", "V").ok());
    EXPECT_EQ(m_pRegistry->getString("Top\\Other", "v").error(), RegistryError::ValueNotFound);
}

TEST_F(RegistryTest, ChangesReachOtherConnectionsAndOutliveTheObject)
{
    // Opened before the write, so the read below shows that an open connection picks up later
    // changes.
    auto pOther = open(Hive::User);
    ASSERT_TRUE(m_pRegistry->setDWord("Shared", "Count", 5).ok());
    EXPECT_EQ(pOther->getDWord("Shared", "Count").value(), 5u);
    // Both connections are closed first, so the last read can come only from the file.
    m_pRegistry.reset();
    pOther.reset();
    EXPECT_EQ(open(Hive::User)->getDWord("Shared", "Count").value(), 5u);
}

// Reads remember the keys they walked; a change by the same object or by another connection,
// a deleted key made again under its name included, must still be seen at once.
TEST_F(RegistryTest, ReadsSeeEveryChangeToTheKeysTheyWalked)
{
    auto pOther = open(Hive::User);
    // Runs the same steps twice, with the writer first the reading object itself and then another
    // connection. The reads go through m_pRegistry both times.
    for (CRegistry* pWriter : {m_pRegistry.get(), pOther.get()}) {
        SCOPED_TRACE(pWriter == m_pRegistry.get() ? "same object" : "other connection");
        ASSERT_TRUE(pWriter->setString("Skins\\Phone\\Fonts", "1", "first").ok());
        EXPECT_EQ(m_pRegistry->getString("Skins\\Phone\\Fonts", "1").value(), "first");
        // Asks for a key that does not exist yet, so that a remembered absence is put to the test
        // once the key is made below.
        EXPECT_FALSE(m_pRegistry->keyExists("Skins\\Phone\\Later").value());

        ASSERT_TRUE(pWriter->deleteKey("Skins\\Phone").ok());
        // The read before the deletion walked this path, so a remembered key must not answer now,
        // in whatever spelling.
        EXPECT_EQ(m_pRegistry->getString("SKINS\\phone\\Fonts", "1").error(),
                  RegistryError::KeyNotFound);
        // The key is made again under its old name. A reader that held on to the old key would
        // miss "second".
        ASSERT_TRUE(pWriter->setString("Skins\\Phone\\Fonts", "1", "second").ok());
        ASSERT_TRUE(pWriter->createKey("Skins\\Phone\\Later").ok());
        EXPECT_EQ(m_pRegistry->getString("Skins\\Phone\\Fonts", "1").value(), "second");
        EXPECT_TRUE(m_pRegistry->keyExists("Skins\\Phone\\Later").value());
        // Leaves the hive without Skins, so that the second round starts like the first and the
        // batch below has to make the key again.
        ASSERT_TRUE(pWriter->deleteKey("Skins").ok());
    }
    // Keys a batch made and read are gone again once it rolls back.
    {
        // There is no commit, so the end of this block rolls the batch back.
        CRegistry::Batch batch(*m_pRegistry);
        ASSERT_TRUE(m_pRegistry->createKey("Skins\\Uncommitted").ok());
        EXPECT_TRUE(m_pRegistry->keyExists("Skins\\Uncommitted").value());
    }
    EXPECT_FALSE(m_pRegistry->keyExists("Skins\\Uncommitted").value());
    // Skins itself was made by the batch as the parent of Uncommitted, so it must vanish as well.
    EXPECT_FALSE(m_pRegistry->keyExists("Skins").value());
}

TEST_F(RegistryTest, TheChangeStampMovesWithEveryChangeAndOnlyThen)
{
    auto pOther = open(Hive::User);
    // Asks m_pRegistry each time, so changes made elsewhere must show up in this connection's
    // stamp.
    auto stamp = [&] { return m_pRegistry->changeStamp().value(); };
    const CRegistry::ChangeStamp before = stamp();
    // Looks for a missing key, because a failed lookup must not create anything or move the stamp
    // either.
    ASSERT_EQ(m_pRegistry->getString("Nothing", "here").error(), RegistryError::KeyNotFound);
    ASSERT_TRUE(pOther->keyExists("Nothing").ok());
    EXPECT_EQ(stamp(), before) << "reads change nothing";

    // Each entry pairs a label for the trace with a change, one for each way a hive can be
    // altered: directly, by another connection, in a batch and by another process.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"own write", [&] { ASSERT_TRUE(m_pRegistry->setDWord("A", "v", 1).ok()); }},
        {"other connection's write", [&] { ASSERT_TRUE(pOther->setDWord("A", "v", 2).ok()); }},
        {"own batch",
         [&] {
             CRegistry::Batch batch(*m_pRegistry);
             ASSERT_TRUE(m_pRegistry->setDWord("A", "v", 3).ok());
             ASSERT_TRUE(batch.commit().ok());
         }},
        {"another process's write",
         [&] {
             // execute() waits for the program to end and returns its exit code, so the write is
             // complete before the stamp is read again.
             EXPECT_EQ(QProcess::execute(KX_REGISTRY_WRITER,
                                         {QStringLiteral("Other"), QStringLiteral("1")}),
                       0);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const CRegistry::ChangeStamp earlier = stamp();
        change();
        // Only a difference is asked for; nothing here relies on stamps growing.
        EXPECT_NE(stamp(), earlier);
    }
}

// A value read again is remembered while the hive's stamp holds: each change, whoever makes it,
// is what the next read gives, and a process writing while this one reads leaves nothing unseen.
TEST_F(RegistryTest, AValueReadAgainIsWhatTheLastChangeLeftWhoeverMadeIt)
{
    auto pOther = open(Hive::User);
    // Turns any error into an empty optional, so a missing key and a missing value look the same
    // to the checks below.
    const auto read = [&](const std::string& strName) -> std::optional<DWORD> {
        auto found = m_pRegistry->getDWord("Shared", strName);
        return found ? std::optional<DWORD>(found.value()) : std::nullopt;
    };
    // Runs the writer to its end. It stores the values prefix0, prefix1 and so on under Shared,
    // each holding its own number, so ("X", 1) sets X0 to 0.
    const auto otherProcess = [](const char* pszPrefix, int nCount) {
        EXPECT_EQ(QProcess::execute(KX_REGISTRY_WRITER,
                                    {QLatin1String(pszPrefix), QString::number(nCount)}),
                  0);
    };
    // The steps build on each other and must keep this order. X0 goes from absent to 7, 8, 0 and
    // 9, is 10 only inside the batch that rolls back, returns to 9, vanishes with its key, and
    // ends at 0.
    const std::vector<std::tuple<const char*, std::function<void()>, std::optional<DWORD>>>
        changes = {
            {"nothing yet", [] {}, std::nullopt},
            {"own write", [&] { ASSERT_TRUE(m_pRegistry->setDWord("Shared", "X0", 7).ok()); }, 7},
            {"other connection's write",
             [&] { ASSERT_TRUE(pOther->setDWord("Shared", "X0", 8).ok()); }, 8},
            {"another process's write", [&] { otherProcess("X", 1); }, 0},
            {"own batch",
             [&] {
                 CRegistry::Batch batch(*m_pRegistry);
                 ASSERT_TRUE(m_pRegistry->setDWord("Shared", "X0", 9).ok());
                 EXPECT_EQ(read("X0"), 9u) << "inside the batch";
                 ASSERT_TRUE(batch.commit().ok());
             },
             9},
            {"own batch rolled back",
             [&] {
                 // Without a commit the 10 is undone at the end of the lambda. The read inside the
                 // batch saw it, so a remembered 10 would be wrong afterwards.
                 CRegistry::Batch batch(*m_pRegistry);
                 ASSERT_TRUE(m_pRegistry->setDWord("Shared", "X0", 10).ok());
                 EXPECT_EQ(read("X0"), 10u) << "inside the batch";
             },
             9},
            {"other connection's delete", [&] { ASSERT_TRUE(pOther->deleteKey("Shared").ok()); },
             std::nullopt},
            {"another process's write again", [&] { otherProcess("X", 1); }, 0},
        };
    for (const auto& [what, change, expected] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(read("X0"), expected);
        // The second read may be answered from memory; it must agree with the first and find the
        // value under its lowercase name.
        EXPECT_EQ(read("x0"), expected) << "read again, in another spelling";
    }

    constexpr int kCount = 300;
    QProcess writer;
    // Shows the writer's error output in the test's own, so that a failure there can be traced.
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(KX_REGISTRY_WRITER),
                 {QStringLiteral("Y"), QString::number(kCount)});
    ASSERT_TRUE(writer.waitForStarted());
    // Reads while it writes remember values and their absence under many stamps.
    while (writer.state() == QProcess::Running) {
        // Steps of 37 pick nine names, Y0 to Y296, so each round is short and many rounds fit in
        // while the writer runs.
        for (int i = 0; i < kCount; i += 37)
            (void)read("Y" + std::to_string(i));
        // A wait of 0 ms does not block but lets QProcess notice that the program has ended; no
        // event loop runs here, so state() would otherwise stay at Running.
        writer.waitForFinished(0);
    }
    ASSERT_EQ(writer.exitCode(), 0);
    // Checks all 300 values, including those read as absent while the writer had not reached them.
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(read("Y" + std::to_string(i)), static_cast<DWORD>(i)) << i;
}

TEST_F(RegistryTest, ABatchShowsItsChangesToOthersOnlyOnCommit)
{
    auto pOther = open(Hive::User);
    {
        CRegistry::Batch batch(*m_pRegistry);
        ASSERT_TRUE(m_pRegistry->setString("Defaults\\A", "First", "1").ok());
        ASSERT_TRUE(m_pRegistry->setDWord("Defaults\\A", "Second", 2).ok());
        // Rewrites First inside the same batch. After the commit there must be one value under its
        // first spelling, still ahead of Second.
        ASSERT_TRUE(m_pRegistry->setString("Defaults\\A", "first", "one").ok());
        ASSERT_TRUE(m_pRegistry->createKey("Defaults\\B").ok());
        // The batch's own connection reads its changes; nobody else sees any of them yet.
        EXPECT_EQ(m_pRegistry->getString("Defaults\\A", "First").value(), "one");
        EXPECT_FALSE(pOther->keyExists("Defaults").value());
        ASSERT_TRUE(batch.commit().ok());
    }
    EXPECT_EQ(pOther->valueNames("Defaults\\A").value(),
              (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(pOther->getString("Defaults\\A", "First").value(), "one");
    EXPECT_EQ(pOther->subKeys("Defaults").value(), (std::vector<std::string>{"A", "B"}));
    // After the batch every change commits on its own again.
    ASSERT_TRUE(m_pRegistry->setDWord("Defaults", "After", 3).ok());
    // The other connection sees the value without a commit call, which shows that the finished
    // batch no longer holds changes back.
    EXPECT_EQ(pOther->getDWord("Defaults", "After").value(), 3u);
}

TEST_F(RegistryTest, AFailedOrUnfinishedBatchLeavesNothingBehind)
{
    ASSERT_TRUE(m_pRegistry->setString("Kept", "Before", "x").ok());
    {
        CRegistry::Batch batch(*m_pRegistry);
        ASSERT_TRUE(m_pRegistry->setString("Defaults", "Written", "1").ok());
        ASSERT_TRUE(m_pRegistry->deleteValue("Kept", "Before").ok());
        // Outside a batch this is an ordinary error. Inside one it spoils the batch, and the two
        // changes that worked are given up with it.
        EXPECT_EQ(m_pRegistry->deleteValue("Kept", "Missing").error(),
                  RegistryError::ValueNotFound);
        // Once one change failed, the rest fail too rather than being lost on commit.
        EXPECT_EQ(m_pRegistry->setString("Defaults", "Later", "2").error(),
                  RegistryError::Database);
        // The commit reports the failure, so a caller that ignored the earlier errors still learns
        // that nothing was stored.
        EXPECT_EQ(batch.commit().error(), RegistryError::Database);
    }
    {
        // A new batch on the same object works again after the failed one; this one is simply left
        // without a commit.
        CRegistry::Batch batch(*m_pRegistry);
        ASSERT_TRUE(m_pRegistry->setString("Defaults", "Uncommitted", "1").ok());
    }
    // Closes the connection first, so that the checks read what the file holds.
    m_pRegistry.reset();
    auto pReopened = open(Hive::User);
    EXPECT_FALSE(pReopened->keyExists("Defaults").value());
    // The deletion succeeded inside the failed batch, so finding the value shows that it was
    // rolled back too.
    EXPECT_EQ(pReopened->getString("Kept", "Before").value(), "x");
    ASSERT_TRUE(pReopened->setString("Defaults", "Written", "1").ok());
}

TEST_F(RegistryTest, AHiveOpensWithAllOfItsSeedOrNoneOfIt)
{
    int nSeeded = 0;
    // Builds a seed function that counts its runs. With bFail set it still makes both writes and
    // reports failure afterwards, so there is something to roll back.
    auto writeDefaults = [&](bool bFail) {
        return [&nSeeded, bFail](CRegistry& hive) {
            ++nSeeded;
            if (!hive.setString("Defaults", "Name", "Kexora").ok() ||
                !hive.setDWord("Defaults\\Sub", "Count", 2).ok())
                return false;
            return !bFail;
        };
    };
    // The fixture opened just the user hive, so the machine hive is new here and the seed has to
    // run.
    auto good = CRegistry::open(Hive::Machine, writeDefaults(false));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(nSeeded, 1);
    // Opened without a seed and on its own connection, so the defaults it finds were committed.
    auto pOther = open(Hive::Machine);
    EXPECT_EQ(pOther->getString("Defaults", "Name").value(), "Kexora");
    EXPECT_EQ(pOther->getDWord("Defaults\\Sub", "Count").value(), 2u);

    // A seed that fails halfway: the hive still opens, with its tables and none of the writes.
    qputenv("KEXORA_CONFIG_DIR", m_dir.filePath(QStringLiteral("second")).toUtf8());
    // The variable now names another directory, so this is a new hive again and not the one seeded
    // above.
    auto failed = CRegistry::open(Hive::Machine, writeDefaults(true));
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(nSeeded, 2);
    // Not even the key may remain, though both writes had succeeded before the seed reported
    // failure.
    EXPECT_FALSE(failed.value()->keyExists("Defaults").value());
    ASSERT_TRUE(failed.value()->setString("Later", "Value", "x").ok());
    EXPECT_EQ(open(Hive::Machine)->getString("Later", "Value").value(), "x");
}

// A hive this release made is opened again without a write, so another process's long write
// does not hold it up; a hive of an earlier release is given its missing tables once.
TEST_F(RegistryTest, AHiveOfThisReleaseOpensWithoutAWriteAndAnOlderOneGetsItsTablesOnce)
{
    ASSERT_TRUE(m_pRegistry->setString("Kept", "Name", "first").ok());
    const std::string path = CRegistry::hiveFilePath(Hive::User);
    // Reads the stamp over a separate SQLite connection, so the result does not depend on the
    // class. SQLite keeps user_version in the file, and it is 0 until somebody sets it.
    const auto userVersion = [&] {
        sqlite3* pDb = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &pDb), SQLITE_OK);
        sqlite3_stmt* pStmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(pDb, "PRAGMA user_version", -1, &pStmt, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(pStmt), SQLITE_ROW);
        const int version = sqlite3_column_int(pStmt, 0);
        sqlite3_finalize(pStmt);
        sqlite3_close(pDb);
        return version;
    };
    const int stamped = userVersion();
    EXPECT_GT(stamped, 0);

    // Another connection holds the write lock while the hive is opened and read.
    sqlite3* pWriter = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &pWriter), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything. A write during the
    // open would now find the hive busy, while reads still get through.
    ASSERT_EQ(sqlite3_exec(pWriter, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto reopened = CRegistry::open(Hive::User);
        ASSERT_TRUE(reopened.ok());
        EXPECT_EQ(reopened.value()->getString("Kept", "Name").value(), "first");
    }
    // Releases the lock, which the repair further down needs for its own writes.
    ASSERT_EQ(sqlite3_exec(pWriter, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    // A hive from before the values table and the stamp: its keys stay, the table is made.
    ASSERT_EQ(sqlite3_exec(pWriter, "DROP TABLE vals; PRAGMA user_version = 0", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(pWriter);
    // Closes the old connection before opening again. A direct assignment would open the new one
    // while the old one still existed.
    m_pRegistry.reset();
    m_pRegistry = open(Hive::User);
    ASSERT_NE(m_pRegistry, nullptr);
    EXPECT_TRUE(m_pRegistry->keyExists("Kept").value());
    // The values went with the dropped table, so only the key survives; the write that follows
    // shows that the new table works.
    EXPECT_FALSE(m_pRegistry->getString("Kept", "Name").ok());
    ASSERT_TRUE(m_pRegistry->setString("Kept", "Name", "again").ok());
    // The repair has to restore the stamp as well, or each later open would take the hive for an
    // old one.
    EXPECT_EQ(userVersion(), stamped);
    EXPECT_EQ(open(Hive::User)->getString("Kept", "Name").value(), "again");
}

TEST_F(RegistryTest, AFileThatIsThereButNoHiveFailsToOpenAndStaysAsItIs)
{
    // Another program's database: one table of its own.
    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &pDb), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(pDb);
    }
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    // The bytes serve as content for one of the cases and as the measure of whether it was
    // altered.
    const QByteArray otherBytes = otherFile.readAll();
    otherFile.close();
    struct Case
    {
        const char* what;
        QByteArray bytes;
        RegistryError error;
    };
    // SQLite accepts an empty file as an empty database, so the first two cases open and are then
    // turned down for what they lack. 4096 letters are not a database, which gives the other
    // error.
    const Case cases[] = {
        {"an empty file", QByteArray(), RegistryError::NotAHive},
        {"another database", otherBytes, RegistryError::NotAHive},
        {"no database at all", QByteArray(4096, 'x'), RegistryError::OpenFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = m_dir.filePath(QStringLiteral("broken.db"));
        QFile file(path);
        // The cases share one path, so the file is cut to nothing before the next content goes in.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Writes out what is buffered, so that the registry finds the complete content.
        file.close();
        auto opened = CRegistry::openFile(path.toStdString());
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), c.error);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A refused file must match byte for byte: no tables and no stamp may have been added to
        // it.
        EXPECT_EQ(file.readAll(), c.bytes);
        file.close();
    }
}

TEST_F(RegistryTest, TwoWriterProcessesLoseNothing)
{
    constexpr int kCount = 200;
    QProcess first, second;
    for (QProcess* pProcess : {&first, &second})
        pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Both programs start before this process begins its own 200 writes, so three writers compete
    // for one hive.
    first.start(QStringLiteral(KX_REGISTRY_WRITER), {QStringLiteral("A"), QString::number(kCount)});
    second.start(QStringLiteral(KX_REGISTRY_WRITER),
                 {QStringLiteral("B"), QString::number(kCount)});
    // This process writes at the same time.
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(m_pRegistry->setDWord("Shared", "C" + std::to_string(i), 1).ok());
    for (QProcess* pProcess : {&first, &second}) {
        // Allows each program a minute, so that a writer that hangs fails the test instead of
        // stopping it for good.
        ASSERT_TRUE(pProcess->waitForFinished(60000));
        EXPECT_EQ(pProcess->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pProcess->exitCode(), 0);
    }
    auto names = m_pRegistry->valueNames("Shared");
    ASSERT_TRUE(names.ok());
    // 200 values each from A, B and C make 600; a smaller number means that a write was lost.
    EXPECT_EQ(names.value().size(), 3u * kCount);
    // The two programs also make one subkey per value, while this process makes none, hence 400
    // and not 600.
    EXPECT_EQ(m_pRegistry->subKeys("Shared").value().size(), 2u * kCount);
    for (int i = 0; i < kCount; ++i) {
        for (const char* pszPrefix : {"A", "B"}) {
            // The count alone would miss a wrong number, so the programs' values are compared one
            // by one.
            auto value = m_pRegistry->getDWord("Shared", pszPrefix + std::to_string(i));
            ASSERT_TRUE(value.ok()) << pszPrefix << i;
            EXPECT_EQ(value.value(), static_cast<DWORD>(i));
        }
    }
}

} // namespace
