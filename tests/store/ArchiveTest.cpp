// The byte encoding of the stored files: strings, object records, lists, and damaged input.
#include "FakeStoreHost.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/CArchive.h"
#include "store/CMsgAddress.h"
#include "store/CTreeObject.h"
#include "store/StoreClasses.h"
#include "store/StorePath.h"

namespace {

const QByteArray kTreeClass = W(0xFFFF) + W(1) + W(11) + QByteArray("CTreeObject");
// A tree-object part: version 2, shown, not expanded, no children.
const QByteArray kTreePart = W(2) + W(1) + W(0) + W(0);

class ArchiveTest : public StoreTest
{
};

} // namespace

TEST_F(ArchiveTest, StringLengthPrefixes)
{
    struct Case
    {
        std::size_t length;
        QByteArray prefix;
    };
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
        EXPECT_EQ(bytes.size(), c.prefix.size() + static_cast<qsizetype>(c.length));
        CArchive in(bytes, StoreClasses());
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
    EXPECT_EQ(bytes.toHex(),
              QByteArray("12563 4debc9a78feffffff0000000000000000").replace(" ", ""));
}

TEST_F(ArchiveTest, SecondObjectOfAClassRefersToItsClassAndNumberingRestartsPerArchive)
{
    CTreeObject::ChildList list;
    list.push_back(std::make_unique<CTreeObject>());
    list.push_back(std::make_unique<CTreeObject>());
    const QByteArray expected = W(2) + kTreeClass + kTreePart + W(0x8001) + kTreePart;
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { ar.WriteList(list); }).toHex(), expected.toHex());
    // The next save is a new archive: the class is described again.
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { ar.WriteList(list); }).toHex(), expected.toHex());

    CArchive in(expected, StoreClasses());
    CTreeObject::ChildList loaded;
    in.ReadList(loaded);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(ArchiveTest, NestedObjectsShareOneNumbering)
{
    // Parent: class 1, object 2; its child: object 3 of class 1.
    const QByteArray bytes = W(1) + kTreeClass + W(2) + W(1) + W(1) + W(1) + W(0x8001) + kTreePart;
    CArchive in(bytes, StoreClasses());
    CTreeObject::ChildList loaded;
    in.ReadList(loaded);
    ASSERT_FALSE(in.failed());
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(loaded[0]->GetChildList().size(), 1u);
    EXPECT_EQ(loaded[0]->GetChildList()[0]->GetParent(), loaded[0].get());
    EXPECT_TRUE(loaded[0]->m_bExpanded);

    CTreeObject::ChildList empty;
    EXPECT_EQ(StoredBytes([&](CArchive& ar) { ar.WriteList(empty); }).toHex(), W(0).toHex());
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
    for (int i = 0; i < 20; ++i)
        deep += (i == 0 ? kTreeClass : W(0x8001)) + W(2) + W(1) + W(1) + W(1);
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
        {"null element", W(1) + W(0), ArchiveError::BadIndex},
        {"count beyond the data", W(0xFFFE) + W(0), ArchiveError::EndOfFile},
        {"truncated record", W(1) + kTreeClass + W(2) + W(1), ArchiveError::EndOfFile},
        {"nesting beyond any valid file", W(1) + deep, ArchiveError::BadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(c.bytes, StoreClasses());
        CTreeObject::ChildList loaded;
        in.ReadList(loaded);
        EXPECT_EQ(in.error(), c.error) << toString(in.error());
        EXPECT_TRUE(loaded.empty());
    }
    // A tree object where an address list is read.
    CArchive in(W(1) + kTreeClass + kTreePart, StoreClasses());
    CAddressList addresses;
    in.ReadList(addresses);
    EXPECT_EQ(in.error(), ArchiveError::BadClass);
}

TEST_F(ArchiveTest, ReadsPastTheEndFailStickyWithoutAllocating)
{
    // A string announcing four gigabytes in a six-byte file.
    CArchive in(QByteArray::fromHex("ffffff f0ffffff"), StoreClasses());
    EXPECT_EQ(in.ReadString(), "");
    EXPECT_EQ(in.error(), ArchiveError::EndOfFile);
    EXPECT_EQ(in.ReadWord(), 0);
    EXPECT_EQ(in.error(), ArchiveError::EndOfFile);
}

TEST_F(ArchiveTest, PathsUnderTheDataDirectoryFollowItWhenItMoves)
{
    std::string path = kxhelpGetDefaultDirectory() + "/00000003.mbx/A1B2C3D4.WAV";
    std::string outside = "/srv/sounds/hold.wav";
    const QByteArray bytes = StoredBytes([&](CArchive& ar) {
        SerializePath(ar, path);
        SerializePath(ar, outside);
    });
    EXPECT_EQ(bytes, S("<<DefDir>>/00000003.mbx/A1B2C3D4.WAV") + S("/srv/sounds/hold.wav"));
    EXPECT_EQ(path, kxhelpGetDefaultDirectory() + "/00000003.mbx/A1B2C3D4.WAV");

    QTemporaryDir moved;
    qputenv("KEXORA_DATA_DIR", moved.path().toUtf8());
    // A path written on the old system, with its separators.
    CArchive in(bytes + S("<<DefDir>>\\00000004.mbx\\00000004.mbx"), StoreClasses());
    std::string loaded;
    SerializePath(in, loaded);
    EXPECT_EQ(loaded, moved.path().toStdString() + "/00000003.mbx/A1B2C3D4.WAV");
    SerializePath(in, loaded);
    EXPECT_EQ(loaded, "/srv/sounds/hold.wav");
    SerializePath(in, loaded);
    EXPECT_EQ(loaded, moved.path().toStdString() + "/00000004.mbx/00000004.mbx");
    EXPECT_FALSE(in.failed());
}
