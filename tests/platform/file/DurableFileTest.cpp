// The durable save: a new file replaces the old one only whole, a failed, dropped or cancelled
// save leaves the old one byte for byte and no temporary, and the user hears of a file once.
#include "platform/file/CDurableFile.h"
#include "platform/file/SaveFailureReport.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using kx::CDurableFile;
using kx::DurableFileError;

namespace {

// A file that cannot be opened reads as empty, so the tests compare with contents that are not
// empty; a missing file then fails the comparison.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of the folder, hidden ones (a temporary) included.
QStringList Entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The permissions of a file by owner, group and others (without Qt's "current user" copies).
QFileDevice::Permissions ModeOf(const QString& path)
{
    // One hex digit each for owner, user, group and others: a file of mode 0640 may read as
    // 0x6640, and the mask 0x7077 leaves 0x6040, whoever runs the test.
    return QFile::permissions(path) & QFileDevice::Permissions::fromInt(0x7077);
}

// Listens from construction to destruction and keeps a copy of each error. The destructor sets the
// listener to null and does not restore an earlier one, so two of these must not overlap.
class RecordingListener : public kx::ISaveFailureListener
{
public:
    RecordingListener() { kx::SaveFailureReport::SetListener(this); }
    ~RecordingListener() override { kx::SaveFailureReport::SetListener(nullptr); }
    void SaveFailed(const DurableFileError& error) override { errors.push_back(error); }
    std::vector<DurableFileError> errors;
};

} // namespace

TEST(DurableFile, CommitReplacesTheFileWholeKeepingItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("MAILBOX.IDX");
    ASSERT_TRUE(kx::SaveFileDurably(path, "old contents").ok());
    // Group read without read for others differs from the 0600 usual for temporaries and the 0644
    // usual for new files, so finding it again after the next save shows that it was carried over.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));

    ASSERT_TRUE(kx::SaveFileDurably(path, "new").ok());
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(ModeOf(path),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(Entries(dir), QStringList{"MAILBOX.IDX"});

    // Permissions asked for win over the old file's.
    ASSERT_TRUE(kx::SaveFileDurably(path, "newer", CDurableFile::Reporting::ToUser,
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    .ok());
    EXPECT_EQ(ModeOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Each case gets a file opened over a saved one and ends its save in its own way. None may report
// a commit, and afterwards the folder must hold the old bytes and nothing else.
TEST(DurableFile, SaveThatDoesNotCompleteLeavesThePreviousFileWhole)
{
    const QByteArray old(5000, 'o');
    // Twice the 100000-byte limit of the full-disk cases, so the write runs out part-way and not
    // at its first byte.
    const QByteArray large(200000, 'n');
    const struct
    {
        const char* name;
        std::function<bool(CDurableFile&)> save; // the save; whether it was committed
    } cases[] = {
        {"dropped after writing",
         [&](CDurableFile& file) {
             EXPECT_EQ(file.write(large), large.size());
             return false; // no commit
         }},
        {"cancelled",
         [&](CDurableFile& file) {
             file.write(large);
             file.cancelWriting();
             return file.commit();
         }},
        {"a full disk part-way",
         [&](CDurableFile& file) {
             // This limit lasts until after the commit, while in the next case it is lifted before
             // the commit is tried.
             kx::FileSizeLimit full(100000);
             file.write(large);
             return file.commit();
         }},
        {"a full disk, then room again: the failure sticks",
         [&](CDurableFile& file) {
             {
                 kx::FileSizeLimit full(100000);
                 file.write(large);
             }
             // The limit is gone and four bytes would fit, yet the write must fail: the large
             // block was cut short, and accepting more would let a file with a gap in it be
             // committed.
             EXPECT_EQ(file.write("more", 4), -1);
             return file.commit();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("KXAPP.INI");
        ASSERT_TRUE(kx::SaveFileDurably(path, old).ok());
        {
            // The block destroys the file before the folder is looked at, since a dropped save has
            // only its destructor to clear the temporary away.
            CDurableFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            EXPECT_FALSE(c.save(file));
        }
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(Entries(dir), QStringList{"KXAPP.INI"});
    }
}

TEST(DurableFile, FailureNamesTheFileAndItsCause)
{
    QTemporaryDir dir;
    const struct
    {
        QString path;
        int limit; // a file size limit, 0 for none
        DurableFileError::Cause cause;
        const char* words;
    } cases[] = {
        {dir.filePath("no/such/folder/a.txt"), 0, DurableFileError::Cause::BadPath,
         "the folder does not exist"},
        {dir.filePath("full.txt"), 10, DurableFileError::Cause::DiskFull, "the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        // The lambda is called at once; it lets the limit cover the one save that needs it and end
        // before the result is checked.
        kx::Result<void, DurableFileError> saved = [&] {
            if (c.limit == 0)
                return kx::SaveFileDurably(c.path, QByteArray(100, 'x'));
            kx::FileSizeLimit full(static_cast<rlim_t>(c.limit));
            return kx::SaveFileDurably(c.path, QByteArray(100, 'x'));
        }();
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().cause, c.cause);
        EXPECT_EQ(saved.error().path, c.path);
        const std::string text = saved.error().toString();
        EXPECT_NE(text.find(c.path.toStdString()), std::string::npos) << text;
        EXPECT_NE(text.find(c.words), std::string::npos) << text;
    }
}

TEST(DurableFile, FailedFileIsReportedOnceUntilItIsSavedAgain)
{
    RecordingListener listener;
    QTemporaryDir dir;
    const QString path = dir.filePath("MAILBOX.IDX");
    // 100 bytes against a limit of 10, so each call fails for the same path and the same cause.
    auto saveOnFullDisk = [&] {
        kx::FileSizeLimit full(10);
        return kx::SaveFileDurably(path, QByteArray(100, 'x')).ok();
    };
    EXPECT_FALSE(saveOnFullDisk());
    EXPECT_FALSE(saveOnFullDisk()); // tried again: not told twice
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_EQ(listener.errors[0].path, path);
    EXPECT_EQ(listener.errors[0].cause, DurableFileError::Cause::DiskFull);

    // A file whose caller tells the user itself, or a cancelled save, is not reported.
    {
        // Neither list.txt nor other.txt has failed before, so their silence comes from the
        // reporting mode and the cancelling, not from the rule that a file is reported once.
        kx::FileSizeLimit full(10);
        EXPECT_FALSE(kx::SaveFileDurably(dir.filePath("list.txt"), QByteArray(100, 'x'),
                                         CDurableFile::Reporting::ByCaller)
                         .ok());
    }
    CDurableFile cancelled(dir.filePath("other.txt"));
    ASSERT_TRUE(cancelled.open(QIODevice::WriteOnly));
    cancelled.cancelWriting();
    EXPECT_FALSE(cancelled.commit());
    EXPECT_EQ(listener.errors.size(), 1u);

    // Once saved, the next failure of the file is news again.
    ASSERT_TRUE(kx::SaveFileDurably(path, "saved").ok());
    // The same path and cause as before: only the successful save in between makes this failure
    // count as new.
    EXPECT_FALSE(saveOnFullDisk());
    EXPECT_EQ(listener.errors.size(), 2u);
}

// In place there is no old file to fall back on: bytes go straight to the final name, and they
// stay there with or without a commit.
TEST(DurableFile, FileMadeInPlaceKeepsWhatWasWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("0A1B2C3D.WAV");
    {
        CDurableFile file(path, CDurableFile::Placement::InPlace);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("first second"), 12);
        // The check below reads through a second QFile, which sees only what has left the writer's
        // own buffers.
        ASSERT_TRUE(file.sync());
        // The file is there under its name while it is made.
        EXPECT_EQ(ReadFile(path), "first second");
        {
            // The file holds 12 bytes and the limit is 14, so at most 2 of these 9 bytes fit; the
            // write answers -1, not a short count.
            kx::FileSizeLimit full(14);
            EXPECT_EQ(file.write("-and more"), -1);
        }
        // Cut back to the last whole write, the file takes writes again.
        ASSERT_TRUE(file.resizeAfterFailure(12));
        // Unlike the failure that sticks in the replacing save, this one is cleared by the cut to
        // 12 bytes, and the file ends at 13.
        ASSERT_EQ(file.write("!"), 1);
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(ReadFile(path), "first second!");
    EXPECT_EQ(Entries(dir), QStringList{"0A1B2C3D.WAV"});

    {
        // Opening in place empties the 13 bytes already there, so the uncommitted file holds just
        // the 3 new ones.
        CDurableFile dropped(path, CDurableFile::Placement::InPlace);
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
        ASSERT_EQ(dropped.write("cut"), 3);
    }
    EXPECT_EQ(ReadFile(path), "cut");
}

TEST(DurableFile, CopyHasTheSourcesBytesAndPermissions)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("greeting.wav");
    const QByteArray bytes(150000, 'g');
    ASSERT_TRUE(kx::SaveFileDurably(source, bytes, CDurableFile::Reporting::ToUser,
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    .ok());
    ASSERT_TRUE(kx::CopyFileDurably(source, dir.filePath("copy.wav")).ok());
    EXPECT_EQ(ReadFile(dir.filePath("copy.wav")), bytes);
    EXPECT_EQ(ModeOf(dir.filePath("copy.wav")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The target already holds a good copy, which a copy without a readable source must leave
    // untouched.
    auto missing = kx::CopyFileDurably(dir.filePath("none.wav"), dir.filePath("copy.wav"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().cause, DurableFileError::Cause::SourceUnreadable);
    EXPECT_EQ(ReadFile(dir.filePath("copy.wav")), bytes);
}

// Results come back one for each copy, in the order given, so the failures in the middle can be
// told from the successes around them.
TEST(DurableFile, BatchCopiesEachFileWholeAndGoesOnPastOneThatFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sounds"));
    const QByteArray first(90000, 'a');
    const QByteArray second(3000, 'b');
    ASSERT_TRUE(kx::SaveFileDurably(dir.filePath("a.wav"), first).ok());
    ASSERT_TRUE(kx::SaveFileDurably(dir.filePath("b.wav"), second).ok());
    // An older, shorter file under the target name, to show that the batch replaces as well as
    // creates.
    ASSERT_TRUE(kx::SaveFileDurably(dir.filePath("sounds/b.wav"), "older").ok());
    const kx::DurableCopy copies[] = {
        {dir.filePath("a.wav"), dir.filePath("sounds/a.wav")},
        {dir.filePath("none.wav"), dir.filePath("sounds/none.wav")}, // no source
        {dir.filePath("a.wav"), dir.filePath("no-folder/a.wav")},    // no folder to put it in
        {dir.filePath("b.wav"), dir.filePath("sounds/b.wav")},       // over an older copy
    };
    // The permissions given here apply to the copies, whatever modes the sources have.
    const auto results = kx::CopyFilesDurably(copies, CDurableFile::Reporting::ByCaller,
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Must hold before the results are indexed, so it ends the test where a plain expectation
    // would go on.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].ok());
    ASSERT_FALSE(results[1].ok());
    EXPECT_EQ(results[1].error().cause, DurableFileError::Cause::SourceUnreadable);
    // The same source was copied well in the first entry, so this failure comes from the target's
    // folder alone.
    EXPECT_FALSE(results[2].ok());
    EXPECT_TRUE(results[3].ok());
    EXPECT_EQ(ReadFile(dir.filePath("sounds/a.wav")), first);
    EXPECT_EQ(ReadFile(dir.filePath("sounds/b.wav")), second);
    EXPECT_EQ(ModeOf(dir.filePath("sounds/a.wav")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No temporary stays behind, nor a copy of the file that had no source.
    EXPECT_EQ(
        QDir(dir.filePath("sounds")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"a.wav", "b.wav"}));
}
