// The journal of the messages arriving right now (INCOMING.LST): the files it names under the data
// directory are written with "<<DefDir>>", so that a copy of the directory names its own files.
#include "store/CIncomingJournal.h"
#include "tests/support/ReadAll.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks how journal entries travel between memory and the text of INCOMING.LST, using real
// temporary directories. One test writes two entries with Begin, looks at the raw text and reads
// the entries back, first through the same journal and then through one opened on a copied
// directory. The other writes a line by hand and only reads it. Neither needs the store fixture,
// since a journal is built from nothing but its directory.
TEST(IncomingJournal, FilesUnderTheDataDirectoryAreNamedFromItSoThatACopyNamesItsOwn)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString original = root.filePath("data");
    const QString copy = root.filePath("copy");
    ASSERT_TRUE(QDir().mkpath(original));
    ASSERT_TRUE(QDir().mkpath(copy));
    CIncomingJournal journal(original.toStdString() + '/');
    CIncomingJournal::Entry recording;
    recording.strPath = original.toStdString() + "/00000001.mbx/0000AAAA.WAV";
    recording.timeStarted = CTime(1700000000);
    CIncomingJournal::Entry elsewhere = recording;
    elsewhere.kind = CIncomingJournal::Kind::Fax;
    // A bare prefix comparison with ".../data" would match ".../data2" as well, so this path shows
    // whether the separator takes part in the comparison.
    elsewhere.strPath = root.filePath("data2/0000BBBB.TIF").toStdString();
    ASSERT_TRUE(journal.Begin(recording));
    ASSERT_TRUE(journal.Begin(elsewhere));

    const QByteArray text = ReadAll(original + "/INCOMING.LST");
    EXPECT_TRUE(text.contains("\t<<DefDir>>/00000001.mbx/0000AAAA.WAV\t")) << text.constData();
    // The slash belongs to the searched text: the second entry's path rightly contains the
    // directory's name, but followed by "2".
    EXPECT_FALSE(text.contains(original.toUtf8() + '/')) << text.constData();
    // A path outside the directory stays as it is ("data2" is not under "data").
    EXPECT_TRUE(text.contains(elsewhere.strPath.c_str())) << text.constData();
    const auto read = journal.Read();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].strPath, recording.strPath);
    EXPECT_EQ(read[1].strPath, elsewhere.strPath);

    ASSERT_TRUE(QFile::copy(original + "/INCOMING.LST", copy + "/INCOMING.LST"));
    // The directory comes without a closing slash here and with one above; both forms must give
    // correctly joined paths.
    const auto copied = CIncomingJournal(copy.toStdString()).Read();
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].strPath, copy.toStdString() + "/00000001.mbx/0000AAAA.WAV");
    EXPECT_EQ(copied[1].strPath, elsewhere.strPath);
}

TEST(IncomingJournal, AJournalOfAnEarlierVersionWithAbsolutePathsStillReads)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string path = root.filePath("00000000.mbx/0000CCCC.TIF").toStdString();
    QFile file(root.filePath("INCOMING.LST"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Fields are separated by tabs: the first becomes the kind, the third the path and the sixth
    // the caller's name.
    file.write(("fax\t0\t" + path + "\t1700000000\t5550125\tAda\t\n").c_str());
    file.close();
    const auto read = CIncomingJournal(root.path().toStdString()).Read();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].kind, CIncomingJournal::Kind::Fax);
    EXPECT_EQ(read[0].strPath, path);
    EXPECT_EQ(read[0].strCallerName, "Ada");
}
