// The byte encoding of the stored files: strings, object records, lists, and damaged input.
#include "FakeStoreHost.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CFolder.h"
#include "store/CMsgAddress.h"
#include "store/CTreeObject.h"
#include "store/StoreClasses.h"
#include "store/StoreFile.h"
#include "store/StorePath.h"

#include <QFile>

namespace {

// Introduces a class on its first use in an archive: the marker 0xFFFF, schema 1, the name length
// 11 and the eleven letters without a terminator. Later objects of the class carry only a tag with
// its number.
const QByteArray kTreeClass = W(0xFFFF) + W(1) + W(11) + QByteArray("CTreeObject");
// A tree-object part: version 2, shown, not expanded, no children.
const QByteArray kTreePart = W(2) + W(1) + W(0) + W(0);

// Adds nothing to StoreTest but the suite name; the m_context that the readers are given comes
// from the base.
class ArchiveTest : public StoreTest
{
};

} // namespace

// A length takes one byte up to 254, then 0xFF and a word, then 0xFF, 0xFFFF and a dword. The word
// form already ends at 65533: 65534 is written as ff ffff feff0000, so 0xFFFE does not appear as a
// word length.
TEST_F(ArchiveTest, StringLengthPrefixes)
{
    struct Case
    {
        std::size_t length;
        QByteArray prefix;
    };
    // The lengths sit on both sides of each change of form. fromHex skips the blank in the last
    // entry, which only sets the escapes apart from the dword.
    const Case cases[] = {
        {0, QByteArray::fromHex("00")},
        {254, QByteArray::fromHex("fe")},
        {255, QByteArray::fromHex("ffff00")},
        {65533, QByteArray::fromHex("fffdff")},
        {65534, QByteArray::fromHex("ffffff feff0000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const QByteArray bytes = StoredBytes([&](CArchive& ar) { ar.WriteString(text); });
        EXPECT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex());
        // The total size rules out a terminator or padding, which comparing the prefix alone would
        // not notice.
        EXPECT_EQ(bytes.size(), c.prefix.size() + static_cast<qsizetype>(c.length));
        CArchive in(bytes, StoreClasses());
        in.SetContext(m_context);
        EXPECT_EQ(in.ReadString(), text);
        EXPECT_FALSE(in.failed());
    }
}

TEST_F(ArchiveTest, PrimitivesAreLittleEndianAndTimeZeroIsEpoch)
{
    const QByteArray bytes = StoredBytes([](CArchive& ar) {
        ar.WriteByte(0x12);
        ar.WriteWord(0x3456);
        ar.WriteDword(0x789ABCDE);
        ar.WriteLong(-2);
        ar.WriteTime(CTime(0));
        ar.WriteTime(CTime(-5)); // before 1970: stored as 0
    });
    // Read in pieces this is 12, 5634, debc9a78, feffffff and two times of four zero bytes each.
    // The -2 is stored in two's complement, hence fe ff ff ff.
    EXPECT_EQ(bytes.toHex(),
              QByteArray("12563 4debc9a78feffffff0000000000000000").replace(" ", ""));
}

// Classes and objects draw their numbers from one counter that starts at 1. The class takes 1 and
// the first object 2, so the second object's tag is 0x8000 | 1 = 0x8001.
TEST_F(ArchiveTest, SecondObjectOfAClassRefersToItsClassAndNumberingRestartsPerArchive)
{
    CTreeObject::ChildList list;
    list.push_back(std::make_unique<CTreeObject>());
    list.push_back(std::make_unique<CTreeObject>());
    const QByteArray expected = W(2) + kTreeClass + kTreePart + W(0x8001) + kTreePart;
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { ar.WriteList(list); }).toHex(), expected.toHex());
    // The next save is a new archive: the class is described again.
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { ar.WriteList(list); }).toHex(), expected.toHex());

    // The hand-made bytes are read as well, so writer and reader are each held to the layout and
    // not merely to each other.
    CArchive in(expected, StoreClasses());
    in.SetContext(m_context);
    CTreeObject::ChildList loaded;
    in.ReadList(loaded);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(ArchiveTest, NestedObjectsShareOneNumbering)
{
    // Parent: class 1, object 2; its child: object 3 of class 1.
    const QByteArray bytes = W(1) + kTreeClass + W(2) + W(1) + W(1) + W(1) + W(0x8001) + kTreePart;
    // The parent's part is version 2, shown, expanded, one child; the child's tag and part follow
    // directly inside it. The child can refer to class 1 only because the nested list uses the
    // same table as the outer one.
    CArchive in(bytes, StoreClasses());
    in.SetContext(m_context);
    CTreeObject::ChildList loaded;
    in.ReadList(loaded);
    ASSERT_FALSE(in.failed());
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0]->GetChildList().size(), 1u);
    // The parent link is not in the bytes. Loading has to set it to the object that the outer list
    // owns.
    EXPECT_EQ(loaded[0]->GetChildList()[0]->GetParent(), loaded[0].get());
    EXPECT_TRUE(loaded[0]->m_bExpanded);

    // An empty list is its zero count alone, and no class is described for it.
    CTreeObject::ChildList empty;
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { ar.WriteList(empty); }).toHex(), W(0).toHex());
}

// Counts escape one value later than string lengths do: 0xFFFE still fits the word, and from
// 0xFFFF on the word 0xFFFF is followed by a dword. For 70000, which is 0x11170, that dword is 70
// 11 01 00.
TEST_F(ArchiveTest, ListCountsKeepTheWordFormBelow65535)
{
    struct Case
    {
        std::size_t count;
        QByteArray prefix;
    };
    const Case cases[] = {
        {0xFFFE, QByteArray::fromHex("feff")},
        {0xFFFF, QByteArray::fromHex("ffffffff0000")},
        {70000, QByteArray::fromHex("ffff70110100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CTreeObject::ChildList list;
        // All elements are of one class, so the class number stays 1 and the tags stay one word,
        // however far the object numbers run.
        for (std::size_t i = 0; i < c.count; ++i)
            list.push_back(std::make_unique<CTreeObject>());
        const QByteArray bytes = StoredBytes([&](CArchive& ar) { ar.WriteList(list); });
        EXPECT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex());

        CArchive in(bytes, StoreClasses());
        in.SetContext(m_context);
        CTreeObject::ChildList loaded;
        in.ReadList(loaded);
        EXPECT_FALSE(in.failed()) << toString(in.error());
        EXPECT_EQ(loaded.size(), c.count);
        // Nothing may be left over: a count read in the wrong form would leave the reader at
        // another position.
        EXPECT_EQ(in.Remaining(), 0);
    }
}

TEST_F(ArchiveTest, ClassNumbersFrom0x7FFFTakeTheLongTag)
{
    // `before` tree objects, then folders: the folder class takes number before + 2, and the
    // second folder is introduced by its class number.
    struct Case
    {
        std::size_t before;
        QByteArray secondFolderTag;
    };
    // With 0x7FFC tree objects the folder class gets 0x7FFE and the tag 0xFFFE. One more object
    // makes it 0x7FFF, whose short tag would be 0xFFFF, the marker of a new class. So the long
    // form starts there: the word 0x7FFF, then a dword with the top bit set.
    const Case cases[] = {
        {0x7FFC, W(0xFFFE)},
        {0x7FFD, W(0x7FFF) + DW(0x80007FFF)},
        {40000, W(0x7FFF) + DW(0x80000000 | 40002)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CTreeObject::ChildList list;
        for (std::size_t i = 0; i < c.before; ++i)
            list.push_back(std::make_unique<CTreeObject>());
        FOLDER_RECORD inbox;
        inbox.dwFolderType = CFolder::kInbox;
        // Folders and tree objects alternate, so after the folder class is introduced both classes
        // must still be found by number, one through a long tag and the other through 0x8001.
        for (int i = 0; i < 3; ++i) {
            list.push_back(std::make_unique<CFolder>(m_context, inbox));
            list.push_back(std::make_unique<CTreeObject>());
        }
        const QByteArray bytes = StoredBytes([&](CArchive& ar) { ar.WriteList(list); });
        // Serialize called directly writes the record without count or class tag. Its size is
        // needed below to step over the first folder.
        const QByteArray firstFolder = StoredBytes([&](CArchive& ar) {
            CFolder folder(m_context, inbox);
            folder.Serialize(ar);
        });
        // The class introduction is searched for because its position depends on the number of
        // tree objects. indexOf gives -1 when it is absent, which the check below catches.
        const qsizetype at = bytes.indexOf(W(0xFFFF) + W(1) + W(7) + QByteArray("CFolder"));
        ASSERT_GT(at, 0);
        // The 13 bytes are the three words and seven letters of the class introduction. After the
        // folder's record come the two-byte tag and the part of the tree object between the
        // folders, and then the second folder's tag.
        const qsizetype second = at + 13 + firstFolder.size() + 2 + kTreePart.size();
        EXPECT_EQ(bytes.mid(second, c.secondFolderTag.size()).toHex(), c.secondFolderTag.toHex());

        CArchive in(bytes, StoreClasses());
        in.SetContext(m_context);
        CTreeObject::ChildList loaded;
        in.ReadList(loaded);
        ASSERT_FALSE(in.failed()) << toString(in.error());
        ASSERT_EQ(loaded.size(), list.size());
        // A tag resolved to the wrong class could still load without an error, so the kind of each
        // element is compared with the list that was saved.
        for (std::size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(dynamic_cast<CFolder*>(loaded[i].get()) != nullptr,
                      dynamic_cast<CFolder*>(list[i].get()) != nullptr)
                << i;
    }
}

TEST_F(ArchiveTest, FailedSavesSayTheirCause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LIMIT.DAT");
    // The error is set after a word has been written, so the save fails with content already
    // produced. The result must carry the cause, and no file may remain under the target name.
    auto tooLarge = SaveArchiveFile(path, [](CArchive& ar) {
        ar.WriteWord(1);
        ar.SetError(ArchiveError::TooLarge);
    });
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().cause, StoreFileError::Cause::TooLarge);
    EXPECT_EQ(tooLarge.error().toString(),
              path.toStdString() +
                  ": the file could not be written: more records or list elements than one file "
                  "can hold");
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ArchiveTest, DamagedObjectRecordsAreCleanErrors)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        ArchiveError error;
    };
    QByteArray deep;
    // Each level announces one child, and the last one has none behind it. The expected error is
    // BadData and not EndOfFile, so the depth limit must stop the reader before it reaches the end
    // of the twenty levels.
    for (int i = 0; i < 20; ++i)
        deep += (i == 0 ? kTreeClass : W(0x8001)) + W(2) + W(1) + W(1) + W(1);
    // The expected errors also fix the order of the checks. A count of 0xFFFE followed by W(0)
    // gives EndOfFile, while a count of 1 followed by the same W(0) gives BadIndex. The count is
    // therefore measured against the remaining bytes before the first tag is looked at.
    const Case cases[] = {
        {"unknown class", W(1) + W(0xFFFF) + W(1) + W(7) + QByteArray("CFooBar"),
         ArchiveError::BadClass},
        {"class name too long", W(1) + W(0xFFFF) + W(1) + W(200) + QByteArray(200, 'A'),
         ArchiveError::BadClass},
        {"other schema", W(1) + W(0xFFFF) + W(2) + W(11) + QByteArray("CTreeObject"),
         ArchiveError::BadSchema},
        {"reference to an object", W(2) + kTreeClass + kTreePart + W(0x0002),
         ArchiveError::BadIndex},
        {"unknown class index", W(1) + W(0x8005) + kTreePart, ArchiveError::BadIndex},
        {"unknown long class index", W(1) + W(0x7FFF) + DW(0x80009000) + kTreePart,
         ArchiveError::BadIndex},
        {"long reference to an object", W(2) + kTreeClass + kTreePart + W(0x7FFF) + DW(2),
         ArchiveError::BadIndex},
        {"long count beyond the data", W(0xFFFF) + DW(0x10000) + W(0), ArchiveError::EndOfFile},
        {"null element", W(1) + W(0), ArchiveError::BadIndex},
        {"count beyond the data", W(0xFFFE) + W(0), ArchiveError::EndOfFile},
        {"truncated record", W(1) + kTreeClass + W(2) + W(1), ArchiveError::EndOfFile},
        {"nesting beyond any valid file", W(1) + deep, ArchiveError::BadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(c.bytes, StoreClasses());
        in.SetContext(m_context);
        CTreeObject::ChildList loaded;
        in.ReadList(loaded);
        EXPECT_EQ(in.error(), c.error) << toString(in.error());
        // The list stays empty even where the first element was sound, as in the two cases that
        // refer back to object 2: a failed read hands over no partial list.
        EXPECT_TRUE(loaded.empty());
    }
    // A tree object where an address list is read.
    CArchive in(W(1) + kTreeClass + kTreePart, StoreClasses());
    in.SetContext(m_context);
    CAddressList addresses;
    in.ReadList(addresses);
    // The class is known to the table, but it is not the element type of this list. The reader
    // must check the type of the object and not only whether the name is registered.
    EXPECT_EQ(in.error(), ArchiveError::BadClass);
}

TEST_F(ArchiveTest, ReadsPastTheEndFailStickyWithoutAllocating)
{
    // A string announcing four gigabytes in a six-byte file.
    CArchive in(QByteArray::fromHex("ffffff f0ffffff"), StoreClasses());
    in.SetContext(m_context);
    // The length is the dword 0xFFFFFFF0, or 4294967280, with no bytes behind it. It has to be
    // compared with what remains before any memory is taken; the result is an empty string and an
    // error.
    EXPECT_EQ(in.ReadString(), "");
    EXPECT_EQ(in.error(), ArchiveError::EndOfFile);
    // After the failure a read yields zero and the first error stays, so callers can read a whole
    // record and ask once at the end.
    EXPECT_EQ(in.ReadWord(), 0);
    EXPECT_EQ(in.error(), ArchiveError::EndOfFile);
}

TEST_F(ArchiveTest, AFileReadInBlocksGivesEveryValueAcrossTheirBoundsAndEndsCleanly)
{
    // Values that straddle the reader's blocks, one longer than a block, and a skip past the
    // buffer, as a large mailbox holds them; then the same file cut short.
    const std::string longText(3 << 20, 'x');
    // The filler ends three bytes before the 1 MiB mark, so the dword has three bytes before the
    // mark and one after it.
    const QByteArray content = StoredBytes([&](CArchive& ar) {
        ar.Write(QByteArray((1 << 20) - 3, 'a').constData(), (1 << 20) - 3);
        ar.WriteDword(0x11223344);
        ar.WriteString(longText);
        ar.WriteWord(0x5566);
        ar.Write(QByteArray(2 << 20, 'b').constData(), 2 << 20);
        ar.WriteString("end");
    });
    const QString path = DataPath("blocks");
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "cut short");
        // The last string is stored as 03 65 6e 64. Without its final two bytes the length still
        // says 3 but only the "e" is there, so the read fails and leaves that byte unread.
        WriteFile(path, whole ? content : content.left(content.size() - 2));
        QFile file(path);
        // Unbuffered takes QFile's own buffer out of the way, so the requests of the archive reach
        // the file as they are.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        CArchive in(file, file.size(), StoreClasses());
        in.Skip((1 << 20) - 3);
        EXPECT_EQ(in.ReadDword(), 0x11223344u);
        EXPECT_EQ(in.ReadString(), longText);
        EXPECT_EQ(in.ReadWord(), 0x5566);
        in.Skip(2 << 20);
        EXPECT_EQ(in.ReadString(), whole ? "end" : "");
        EXPECT_EQ(in.failed(), !whole);
        EXPECT_EQ(in.Remaining(), whole ? 0 : 1); // the "e" the string did not get
    }
}

TEST_F(ArchiveTest, StoredPathsAreTheirCollapsedForm)
{
    // The macro and the rest are written without joining them first: the bytes must be those of
    // the collapsed string, for every kind of path, long ones too.
    const std::string dir = kxhelpGetDefaultDirectory();
    const std::string oldDir = QString::fromStdString(dir).replace('/', '\\').toStdString();
    // The third and fourth entries are the near misses: the directory with only a slash behind it,
    // and a sibling whose name merely begins with the directory's. The 300-letter names push the
    // length past 254, so the longer prefix must count the collapsed text and not the original
    // path.
    const std::string paths[] = {
        dir + "/00000003.mbx/A.WAV",
        dir,
        dir + "/",
        dir + "2/x.wav",
        "/srv/sounds/hold.wav",
        "relative/x.wav",
        "",
        oldDir + "\\00000003.mbx\\B.WAV",
        "C:" + oldDir + "\\C.WAV",
        dir + "/" + std::string(300, 'n') + ".WAV",
        "/srv/" + std::string(300, 'n') + ".WAV",
    };
    // Each path is copied because SerializePath takes a reference it can also load into. Saving
    // must leave that string alone, which the comparison with the earlier value checks.
    for (std::string path : paths) {
        SCOPED_TRACE(path);
        const std::string before = path;
        const QByteArray bytes = StoredBytes([&](CArchive& ar) {
            ar.SetContext(m_context);
            SerializePath(ar, path);
        });
        const QByteArray expected =
            StoredBytes([&](CArchive& ar) { ar.WriteString(CollapseDefDir(path, dir)); });
        EXPECT_EQ(bytes.toHex(), expected.toHex());
        EXPECT_EQ(path, before);
    }
}

TEST_F(ArchiveTest, PathsUnderTheDataDirectoryFollowItWhenItMoves)
{
    std::string path = kxhelpGetDefaultDirectory() + "/00000003.mbx/A1B2C3D4.WAV";
    std::string outside = "/srv/sounds/hold.wav";
    const QByteArray bytes = StoredBytes([&](CArchive& ar) {
        ar.SetContext(m_context);
        SerializePath(ar, path);
        SerializePath(ar, outside);
    });
    EXPECT_EQ(bytes, S("<<DefDir>>/00000003.mbx/A1B2C3D4.WAV") + S("/srv/sounds/hold.wav"));
    EXPECT_EQ(path, kxhelpGetDefaultDirectory() + "/00000003.mbx/A1B2C3D4.WAV");

    QTemporaryDir moved;
    // The directory changes between saving and loading. The macro must be expanded with the
    // directory in force at the time of reading, not with the one the bytes were written under.
    qputenv("KEXORA_DATA_DIR", moved.path().toUtf8());
    // A path written on the old system, with its separators.
    CArchive in(bytes + S("<<DefDir>>\\00000004.mbx\\00000004.mbx"), StoreClasses());
    in.SetContext(m_context);
    std::string loaded;
    SerializePath(in, loaded);
    EXPECT_EQ(loaded, moved.path().toStdString() + "/00000003.mbx/A1B2C3D4.WAV");
    SerializePath(in, loaded);
    EXPECT_EQ(loaded, "/srv/sounds/hold.wav");
    SerializePath(in, loaded);
    // Expansion also turns the backslashes of the stored path into slashes; otherwise the whole
    // rest would be a single file name here.
    EXPECT_EQ(loaded, moved.path().toStdString() + "/00000004.mbx/00000004.mbx");
    EXPECT_FALSE(in.failed());
}
