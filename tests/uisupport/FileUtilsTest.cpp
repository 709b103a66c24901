// The file utilities: composing and splitting paths, copies with times, deletions that report
// what really happened, unique names.
#include "uisupport/FileUtils.h"

#include "UiTestFixture.h"

#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The path functions are checked on plain strings, the rest on real files in the fixture's
// temporary directory, where both the returned code and what is left on the disk are compared.
// Deletions go through a replaceable remover, shared by the process; FailingRemovals swaps it for
// a while to make chosen deletions fail. Several tests build on the files their earlier steps
// left, so the order of steps within a test matters.
class FileUtilsTest : public UiTest
{
};

// Makes every deletion of a path ending in `tail` fail while it lives.
class FailingRemovals
{
public:
    // SetFileRemover returns the remover it replaces, which is kept for the destructor. The lambda
    // owns its copy of the tail, so the argument need not outlive the call.
    explicit FailingRemovals(std::string tail)
        : m_previous(SetFileRemover([tail = std::move(tail)](const std::string& path) {
              // The length is compared first: for a path shorter than the tail the unsigned
              // subtraction would wrap around to a huge position.
              const bool hit = path.size() >= tail.size() &&
                               path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
              // A hit fails without touching the disk. ::remove deletes files and empty
              // directories alike, so one hook can stop either.
              return !hit && ::remove(path.c_str()) == 0;
          }))
    {
    }
    // Puts back what was there before, so nested objects must end in reverse order, as scopes do.
    ~FailingRemovals() { SetFileRemover(m_previous); }
    // A copy would restore the remover a second time, possibly over a newer one.
    FailingRemovals(const FailingRemovals&) = delete;
    FailingRemovals& operator=(const FailingRemovals&) = delete;

private:
    FileRemover m_previous;
};

} // namespace

TEST(FilePaths, SplitAndJoin)
{
    std::string out;
    EXPECT_EQ(AppendPath(out, "/data/", "a.txt"), "/data/a.txt");
    EXPECT_EQ(AppendPath(out, "/data", "a.txt"), "/data/a.txt");
    std::string dir = "/data";
    // The output is also an input here and in the next case: the result must be complete before
    // the output is overwritten.
    EXPECT_EQ(AppendPath(dir, dir, "a.txt"), "/data/a.txt");
    std::string name = "a.txt";
    EXPECT_EQ(AppendPath(name, "/data", name), "/data/a.txt");

    EXPECT_EQ(GetFileNamePart("/x/y.txt"), "y.txt");
    EXPECT_EQ(GetFileNamePart("y.txt"), "y.txt");

    // Without a slash there is no directory part, and the output is emptied rather than left with
    // the earlier result.
    EXPECT_FALSE(GetDirectoryPart("file.txt", out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(GetDirectoryPart("/x/y.txt", out));
    EXPECT_EQ(out, "/x/");
    // A slash at the end does not count as a separator, so the answer is the parent, "/data/", and
    // not the path itself.
    EXPECT_TRUE(GetDirectoryPart("/data/box/", out));
    EXPECT_EQ(out, "/data/");

    std::string trailing = "/data/box//";
    // Takes off one slash, not the whole run: "box//" becomes "box/".
    RemoveTrailingBackslash(trailing);
    EXPECT_EQ(trailing, "/data/box/");
}

TEST(FilePaths, ExtensionComesFromTheFileNameOnly)
{
    const struct
    {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/data/dir.old/file", ""}, // a dot in a directory is no extension
        {"/data/dir.old/file.wav", "wav"},
        {"/data/file.tar.gz", "gz"},
        {"/data/file.", ""},
        {"file", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A named string, since the view returned below points into it.
        const std::string path = c.path;
        const std::string_view extension = GetFileExtension(path);
        EXPECT_EQ(extension, c.extension);
        // The answer points into the path, at its end when there is no extension.
        EXPECT_EQ(extension.data() + extension.size(), path.data() + path.size());
    }
}

TEST_F(FileUtilsTest, ExistsSearchesThePathAsGiven)
{
    // Names that a conversion to another character set would change or make equal.
    const std::string umlaut = path("Grüße.wav");
    // No file has this name; the asterisk has to match the bytes of "üß" in the name written next.
    const std::string pattern = path("Gr*e.wav");
    writeFile(umlaut);
    EXPECT_TRUE(FileExists(umlaut));
    EXPECT_FALSE(FileExists(path("Grusse.wav")));
    EXPECT_TRUE(FileExists(pattern)); // the wildcard finds the umlaut name

    // 0xE9 followed by a dot is not valid UTF-8, so the name is found just when its bytes are
    // passed on unchanged. The dot also ends the hexadecimal escape.
    const std::string latin1 = path("caf") + "\xe9.txt"; // not UTF-8
    writeFile(latin1);
    EXPECT_TRUE(FileExists(latin1));
    EXPECT_FALSE(FileExists(path("cafe.txt")));

    EXPECT_TRUE(FileExists(path("*.*")));
    EXPECT_TRUE(FileExists(path("*.wav")));
    EXPECT_FALSE(FileExists(path("*.tif")));
    // Directories count as existing too; IsDirectory tells them from files and accepts a slash at
    // the end.
    EXPECT_TRUE(FileExists(m_dir.Root().toStdString()));
    EXPECT_TRUE(IsDirectory(m_dir.Root().toStdString() + "/"));
    EXPECT_FALSE(IsDirectory(umlaut));
}

TEST_F(FileUtilsTest, CopyCarriesTimesAndNeverOverwrites)
{
    const std::string source = path("source.wav");
    const std::string target = path("target.wav");
    writeFile(source, "sound");
    // utimensat takes the access time first, then the modification time. The two values differ, so
    // a copy that swapped them would be noticed.
    const struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    ASSERT_EQ(::chmod(source.c_str(), 0644), 0); // a shipped file, readable by all
    EXPECT_EQ(CopyFileWithTimes(source, target), kFileOk);
    struct stat st;
    // Checked before the copy is opened below, as reading a file may change its access time.
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the copy is the user's alone
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);

    // New content in the source makes an overwritten target visible: it must still hold "sound".
    writeFile(source, "new sound");
    EXPECT_EQ(CopyFileWithTimes(source, target), kFileTargetExists);
    QFile copy(QString::fromStdString(target));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "sound");

    EXPECT_EQ(CopyFileWithTimes(path("missing.wav"), path("other.wav")), kFileSourceMissing);
    // A directory is found but cannot be copied; no partial target stays.
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("folder")));
    EXPECT_EQ(CopyFileWithTimes(path("folder"), path("folder-copy")), kFileCopyFailed);
    EXPECT_FALSE(exists(path("folder-copy")));

    ASSERT_TRUE(QDir().mkpath(m_dir.Path("box")));
    EXPECT_EQ(CopyFileToDirectory(source, path("box")), kFileOk);
    EXPECT_TRUE(exists(path("box/source.wav")));
}

TEST_F(FileUtilsTest, MoveDeletesTheSourceOnlyAfterACopy)
{
    const std::string source = path("a.wav");
    writeFile(source);
    writeFile(path("taken.wav"));
    // The target exists, so the copy is refused and the source has to stay; deleting it would lose
    // the file.
    MoveFileWithTimes(source, path("taken.wav"));
    EXPECT_TRUE(exists(source));
    MoveFileWithTimes(source, path("b.wav"));
    EXPECT_FALSE(exists(source));
    EXPECT_TRUE(exists(path("b.wav")));
}

TEST_F(FileUtilsTest, DeleteFilesMatchingReportsEntriesLeft)
{
    writeFile(path("1.wav"));
    writeFile(path("2.wav"));
    writeFile(path("keep.txt"));
    EXPECT_EQ(DeleteFilesMatching(path("*.wav")), kFileOk);
    EXPECT_FALSE(exists(path("1.wav")));
    EXPECT_TRUE(exists(path("keep.txt")));
    // A pattern without a match leaves nothing behind and so counts as success.
    EXPECT_EQ(DeleteFilesMatching(path("*.tif")), kFileOk);

    ASSERT_TRUE(QDir().mkpath(m_dir.Path("sub.wav")));
    writeFile(path("3.wav"));
    // The directory's name fits the pattern, but it is not deleted and so is reported as left. It
    // does not stop the run: 3.wav is gone all the same.
    EXPECT_EQ(DeleteFilesMatching(path("*.wav")), kFileNotAllDeleted);
    EXPECT_FALSE(exists(path("3.wav")));
    EXPECT_TRUE(exists(path("sub.wav")));
}

TEST_F(FileUtilsTest, DeleteDirectoryTreeRemovesEverything)
{
    const std::string box = path("00000003.mbx");
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("00000003.mbx/a/b")));
    writeFile(box + "/00000001.WAV");
    writeFile(box + "/noextension");
    writeFile(box + "/a/b/deep.tif");
    // A link to a directory outside the tree is removed, never followed.
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("outside")));
    writeFile(path("outside/precious.txt"));
    // A link inside the tree to a directory beside it: following it would delete precious.txt.
    ASSERT_EQ(::symlink(path("outside").c_str(), (box + "/a/link").c_str()), 0);

    EXPECT_EQ(DeleteDirectoryTree(box), kFileOk);
    EXPECT_FALSE(exists(box));
    EXPECT_TRUE(exists(path("outside/precious.txt")));

    writeFile(path("plain.txt"));
    EXPECT_EQ(DeleteDirectoryTree(path("plain.txt")), kFileNotADirectory);
    EXPECT_TRUE(exists(path("plain.txt")));
}

TEST_F(FileUtilsTest, DeleteDirectoryTreeReportsWhatStays)
{
    const std::string box = path("00000004.mbx");
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("00000004.mbx/sub")));
    writeFile(box + "/sub/locked.wav");
    writeFile(box + "/free.wav");
    {
        FailingRemovals failing("locked.wav");
        // One failure does not end the walk: free.wav is deleted although locked.wav stays.
        EXPECT_EQ(DeleteDirectoryTree(box), kFileNotAllDeleted);
    }
    EXPECT_TRUE(exists(box + "/sub/locked.wav"));
    EXPECT_FALSE(exists(box + "/free.wav"));

    {
        // The tail now fits the directory itself and not locked.wav within it, so the files can be
        // deleted and the result names the directory as what is left.
        FailingRemovals failing("00000004.mbx/sub");
        // The file goes, the directory stays.
        EXPECT_EQ(DeleteDirectoryTree(box), kFileDirNotRemoved);
    }
    // The usual remover is back, and a repeated call finishes what the failed ones left.
    EXPECT_EQ(DeleteDirectoryTree(box), kFileOk);
    EXPECT_FALSE(exists(box));
}

TEST_F(FileUtilsTest, RemoveEmptyDirectory)
{
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("full")));
    writeFile(path("full/x"));
    // Content is not deleted along the way: a directory that holds a file stays.
    EXPECT_EQ(RemoveEmptyDirectory(path("full")), kFileDirNotRemoved);
    EXPECT_EQ(RemoveEmptyDirectory(path("full/x")), kFileNotADirectory);
    ASSERT_TRUE(QDir().mkpath(m_dir.Path("empty")));
    EXPECT_EQ(RemoveEmptyDirectory(path("empty/")), kFileOk);
    EXPECT_FALSE(exists(path("empty")));
}

TEST_F(FileUtilsTest, UniqueNamesCountInHexadecimal)
{
    const std::string dir = m_dir.Root().toStdString();
    std::string name;
    // The name is input and output: what it holds on entry becomes the start of the file name.
    // Empty, it gives eight digits.
    EXPECT_TRUE(MakeUniqueFileName(name, dir, "WAV"));
    EXPECT_EQ(name, dir + "/00000000.WAV");
    EXPECT_FALSE(exists(name)); // nothing is created

    writeFile(dir + "/00000000.WAV");
    writeFile(dir + "/00000001.WAV");
    writeFile(dir + "/00000002.TIF"); // another extension does not take the name
    // After the first call it holds a full path, which would be taken as the start of the next
    // name.
    name.clear();
    EXPECT_TRUE(MakeUniqueFileName(name, dir + "/", "WAV"));
    // 0 and 1 are taken for WAV; 2 is taken for TIF alone and so is free. The slash at the end of
    // the directory is not doubled.
    EXPECT_EQ(name, dir + "/00000002.WAV");

    name = "01A";
    EXPECT_TRUE(MakeUniqueFileName(name, dir, "TXT"));
    // The three given characters are filled up with five digits to a length of eight.
    EXPECT_EQ(name, dir + "/01A00000.TXT");
}
