/*
 * Module files are opened, searched, damaged and rebuilt here to show what a reader accepts and
 * which error it gives otherwise. Bytes come either from built files or from
 * CResourceModuleWriter; tests that alter the content of a written module compute its checksum
 * again, so that the checks behind the checksum are reached. Resources found in a module then go
 * to the parser for their type. The last tests cover the stack that decides which module is
 * current, the lookup of module paths and the binary menu format.
 */
#include "TestModules.h"
#include "platform/resources/CAcceleratorTable.h"
#include "platform/resources/CDialogTemplate.h"
#include "platform/resources/CMenuResource.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/CResourceModuleWriter.h"
#include "platform/resources/CVersionResource.h"
#include "platform/resources/ResourceModuleFormat.h"
#include "resources/module/ResourceIds.h"
#include "resources/skins/SkinIds.h"
#include "tests/platform/resources/testdata/TestIds.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Returns null after recording the failure, so callers must ASSERT the pointer before using it.
std::shared_ptr<const CResourceModule> open(const char* fileName)
{
    auto module = CResourceModule::Open(testModulePath(fileName));
    EXPECT_TRUE(module.ok()) << (module.ok() ? "" : module.error().toString());
    return module.ok() ? module.value() : nullptr;
}

QByteArray fileBytes(const char* fileName)
{
    QFile file(QString::fromStdString(testModulePath(fileName)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(ResourceModule, ResourceModuleHoldsTitleAndVersion)
{
    // Found by its default name, the way start-up finds it when "ResourceDll" is missing.
    const std::string path = CResourceModuleLocator::ResourceModulePath(std::nullopt);
    auto module = CResourceModule::Open(path);
    ASSERT_TRUE(module.ok()) << path;
    EXPECT_EQ(module.value()->LoadString(IDS_APP_TITLE), "Marbek Kexora");
    EXPECT_TRUE(module.value()->HasString(IDS_SKINS_NOT_LOADED));
    EXPECT_FALSE(module.value()->HasString(1));
    // An absent string is nullopt, which keeps it apart from a string that is present but empty.
    EXPECT_EQ(module.value()->LoadString(1), std::nullopt);

    auto data = module.value()->Find(RT_VERSION, 1);
    ASSERT_TRUE(data.ok());
    auto version = CVersionResource::Parse(data.value());
    ASSERT_TRUE(version.ok());
    ASSERT_FALSE(version.value().m_translations.empty());
    const auto translation = version.value().m_translations.front();
    // 0x409 is US English and 1200 is the code page number of UTF-16; QueryString needs the same
    // pair to pick the string table.
    EXPECT_EQ(translation.language, 0x409);
    EXPECT_EQ(translation.codePage, 1200);
    EXPECT_EQ(version.value().QueryString(0x409, 1200, "ProductName"), "Marbek Kexora");
    // The project's version, as the build gives it.
    EXPECT_EQ(version.value().m_fixed.dwFileVersionMS,
              (DWORD(KX_VERSION_MAJOR) << 16) | DWORD(KX_VERSION_MINOR));
    EXPECT_EQ(version.value().m_fixed.dwFileVersionLS, 0u);
}

TEST(ResourceModule, TestSkinHoldsWhatAPanelLayoutNeeds)
{
    const auto skin = open("testskin.kxr");
    ASSERT_TRUE(skin);
    // Layout, background and accelerators share one id. The type is part of the key, so the three
    // do not collide.
    auto layout = skin->Find(RT_DIALOG, IDL_PHONE_IDLE);
    ASSERT_TRUE(layout.ok());
    auto parsed = CDialogTemplate::Parse(layout.value());
    ASSERT_TRUE(parsed.ok()) << parsed.error().toString();
    EXPECT_EQ(parsed.value().m_cx, 120);
    EXPECT_EQ(parsed.value().m_cy, 80);
    ASSERT_EQ(parsed.value().m_items.size(), 5u);
    EXPECT_EQ(parsed.value().m_items[0].id, IDC_CAPTION_AREA);

    auto background = skin->LoadBitmap(IDL_PHONE_IDLE);
    ASSERT_TRUE(background.ok()) << background.error().toString();
    EXPECT_EQ(background.value().size(), QSize(120, 80));
    EXPECT_EQ(background.value().format(), QImage::Format_Indexed8);
    // The edge pixel is magenta, the same colour that IDS_TRANSPARENT_COLOUR names below as
    // "255,0,255". In an indexed image pixel() looks the colour up in the table, so the palette is
    // checked as well.
    EXPECT_EQ(background.value().pixel(0, 40), qRgb(255, 0, 255));
    EXPECT_EQ(background.value().pixel(20, 10), qRgb(200, 200, 210));

    auto accelerators = skin->Find(RT_ACCELERATOR, IDL_PHONE_IDLE);
    ASSERT_TRUE(accelerators.ok());
    auto table = CAcceleratorTable::Parse(accelerators.value());
    ASSERT_TRUE(table.ok());
    ASSERT_EQ(table.value().Entries().size(), 3u);
    EXPECT_EQ(table.value().Entries()[2].key, 0x1B);
    // 0x1B is the virtual key code of Escape. Equality with FVIRTKEY alone means that no modifier
    // is set and that no end-of-table flag is left on this last entry.
    EXPECT_EQ(table.value().Entries()[2].fFlags, FVIRTKEY);
    EXPECT_EQ(table.value().Entries()[0].key, '1');

    EXPECT_EQ(skin->LoadString(IDS_TRANSPARENT_COLOUR), "255,0,255");
    EXPECT_EQ(skin->LoadString(12180), "0,100,10");
}

TEST(ResourceModule, FormatsItsStrings)
{
    const auto module = open("kxtest.kxr");
    ASSERT_TRUE(module);
    auto text = module->FormatString(IDS_COUNT_FORMAT, {"Inbox", 3});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value(), "Inbox has 3 new messages");
    // The same arguments in the wrong order are a format error, not garbled text; an unknown id is
    // told apart from it as NotFound.
    auto wrong = module->FormatString(IDS_COUNT_FORMAT, {3, "Inbox"});
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().code, ResourceError::BadFormat);
    auto missing = module->FormatString(9999, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ResourceError::NotFound);
}

TEST(ResourceModule, MissingFileIsReported)
{
    QTemporaryDir dir;
    auto module = CResourceModule::Open(dir.filePath("absent.kxr").toStdString());
    ASSERT_FALSE(module.ok());
    EXPECT_EQ(module.error().code, ResourceError::FileNotFound);
}

TEST(ResourceModule, EveryTruncationIsRefused)
{
    const QByteArray valid = fileBytes("testskin.kxr");
    ASSERT_TRUE(CResourceModule::FromData(valid, "valid").ok());
    // The sizes start at 0, so an empty file and cuts inside the header are covered along with
    // cuts in payloads and directory.
    for (qsizetype size = 0; size < valid.size(); ++size) {
        auto module = CResourceModule::FromData(valid.left(size), "cut");
        ASSERT_FALSE(module.ok()) << "accepted at " << size << " bytes";
    }
}

// The fixed test skin, not the resource module, which grows with every feature: every byte is tried
// against the checksum, so the cost grows with the square of the size.
TEST(ResourceModule, EveryFlippedByteIsRefused)
{
    const QByteArray valid = fileBytes("testskin.kxr");
    for (qsizetype at = 0; at < valid.size(); ++at) {
        QByteArray damaged = valid;
        // XOR with a value other than 0 changes every byte it meets, so no round passes by leaving
        // the file intact. Starting at 0 flips the header and the stored checksum too.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        auto module = CResourceModule::FromData(damaged, "flipped");
        ASSERT_FALSE(module.ok()) << "accepted a flip at " << at;
    }
}

TEST(ResourceModule, DamagedFileOnDiskIsRefusedWithAClearError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.kxr");
    QByteArray bytes = fileBytes("testskin.kxr");
    bytes.chop(100);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes QFile's buffer; Open reads the file by its path and must see all the bytes.
    file.close();
    auto module = CResourceModule::Open(path.toStdString());
    ASSERT_FALSE(module.ok());
    // A file that is too short is reported as Damaged and not as ChecksumMismatch, and the message
    // names the file.
    EXPECT_EQ(module.error().code, ResourceError::Damaged);
    EXPECT_NE(module.error().toString().find("damaged.kxr"), std::string::npos);
}

// A module still in use is shared by a second open of the same bytes; a file changed since is
// read and checked again.
TEST(ResourceModule, ReopeningAFileSharesTheModuleUntilTheFileChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("skin.kxr");
    // The QFile is local to the lambda, so it is flushed and closed before the next Open.
    const auto writeFile = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const QByteArray valid = fileBytes("testskin.kxr");
    writeFile(valid);
    auto first = CResourceModule::Open(path.toStdString());
    ASSERT_TRUE(first.ok());
    auto second = CResourceModule::Open(path.toStdString());
    ASSERT_TRUE(second.ok());
    // Comparing the shared pointers shows that both opens gave the same object, not two equal
    // ones.
    EXPECT_EQ(first.value(), second.value());

    QByteArray damaged = valid;
    // Only the last byte changes and the size stays the same, so the length of the file cannot
    // give the change away.
    damaged[damaged.size() - 1] = static_cast<char>(damaged[damaged.size() - 1] ^ 0x5A);
    writeFile(damaged);
    auto changed = CResourceModule::Open(path.toStdString());
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error().code, ResourceError::ChecksumMismatch);

    writeFile(valid);
    auto restored = CResourceModule::Open(path.toStdString());
    ASSERT_TRUE(restored.ok());
    // first and second still hold the original module, so once the file has its old bytes again
    // the open returns that same object.
    EXPECT_EQ(restored.value(), first.value());
}

// A module file checked once and unchanged since goes on the record of checked versions; a file
// written just now is checked in full at every open, so damage done in place right after a check
// is still found, and a record that does not read is no reason to refuse a module.
TEST(ResourceModule, VerifiedRecordHoldsSettledFilesAndNeverHidesADamagedOne)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("verified-modules");
    // The record is set on the class and outlives this test, so it is unset at the end, when the
    // temporary directory is about to go.
    CResourceModule::SetVerifiedRecord(record.toStdString());
    // Counts entries by their line ends; a record file that does not exist counts as 0.
    const auto recordLines = [&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    // The build wrote the test skin well before the tests run.
    for (int round = 0; round < 2; ++round)
        ASSERT_TRUE(CResourceModule::Open(testModulePath("testskin.kxr")).ok());
    // The record is written when it is saved, once for all the modules checked until then.
    EXPECT_EQ(recordLines(), 0);
    CResourceModule::SaveVerifiedRecord();
    // Two opens of the same file leave a single line, not one for each open.
    EXPECT_EQ(recordLines(), 1);
    // Masking out the owner's read and write bits must leave nothing, so no other user may read or
    // change the record. Qt names the owner's rights both as Owner and as User, hence the four
    // flags.
    EXPECT_EQ(QFile::permissions(record) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());

    const QString path = dir.filePath("skin.kxr");
    QByteArray bytes = fileBytes("testskin.kxr");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(CResourceModule::Open(path.toStdString()).ok());
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x5A);
    {
        QFile file(path);
        // ReadWrite does not truncate, so the bytes are overwritten in place: same file, same
        // size, one byte different, moments after it was checked.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(bytes);
    }
    auto damaged = CResourceModule::Open(path.toStdString());
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().code, ResourceError::ChecksumMismatch);
    CResourceModule::SaveVerifiedRecord();
    // Still one line: neither the freshly written copy nor its damaged form was added by the save.
    EXPECT_EQ(recordLines(), 1);

    {
        QFile file(record);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Two kinds of unreadable line: one without any numbers, and one that has a letter where
        // its neighbours are numbers.
        file.write("not a record\n1 2 x 4 5 00\n");
    }
    // The record is unset before being named again, so the second call is a change of record and
    // not a repeat of the path already in use.
    CResourceModule::SetVerifiedRecord({});
    CResourceModule::SetVerifiedRecord(record.toStdString());
    EXPECT_TRUE(CResourceModule::Open(testModulePath("testskin.kxr")).ok());
    CResourceModule::SetVerifiedRecord({});
}

TEST(ResourceModule, ChecksumIsBlake2b256ByteForByte)
{
    // Known digests of the unkeyed 32-byte BLAKE2b.
    EXPECT_EQ(kxrm::Checksum({}).toHex(),
              "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
    EXPECT_EQ(kxrm::Checksum("abc").toHex(),
              "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319");

    // Lengths about BLAKE2b's 128-byte block and a vector register's width, against Qt's own
    // code: the bytes are a counter's, so no two blocks are alike.
    QByteArray bytes(70000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    for (qsizetype length : {1, 31, 32, 63, 64, 127, 128, 129, 255, 256, 257, 1000, 65537, 70000}) {
        SCOPED_TRACE(length);
        const QByteArrayView part = QByteArrayView(bytes).first(length);
        EXPECT_EQ(kxrm::Checksum(part),
                  QCryptographicHash::hash(part, QCryptographicHash::Blake2b_256));
    }

    // Every shipped module keeps the checksum it was written with: each opens, checked.
    for (const char* name : {"kexora.kxr", "sleekset.kxr", "sleekset-basic.kxr"}) {
        SCOPED_TRACE(name);
        const QByteArray file = fileBytes(name);
        // sliced() requires the header to be present, so a shorter file must stop the test here.
        ASSERT_GT(file.size(), static_cast<qsizetype>(kxrm::kHeaderSize));
        // The checksum covers what follows the header. It is stored in the header itself and so
        // cannot be part of its own input.
        const QByteArrayView content = QByteArrayView(file).sliced(kxrm::kHeaderSize);
        EXPECT_EQ(kxrm::Checksum(content),
                  QCryptographicHash::hash(content, QCryptographicHash::Blake2b_256));
        EXPECT_EQ(kxrm::Checksum(content),
                  QByteArrayView(file).sliced(kxrm::kChecksumOffset, kxrm::kChecksumSize));
        EXPECT_TRUE(CResourceModule::FromData(file, name).ok());
    }
}

TEST(ResourceModule, DirectoryEntriesPointingOutsideAreRefusedEvenWithAValidChecksum)
{
    // A writer of another tool could produce a consistent checksum over a bad directory.
    CResourceModuleWriter writer;
    ASSERT_TRUE(writer.Add(RT_STRING, 1, "one"));
    QByteArray bytes = writer.Build();
    // The directory stands at the end of the built file and has one entry here, so that entry
    // begins one entry size before the end.
    const qsizetype entry = bytes.size() - static_cast<qsizetype>(kxrm::kEntrySize);
    // The low byte of the size goes from 3, for "one", to 255, which makes the entry claim more
    // bytes than the module has for it.
    bytes[entry + 16] = static_cast<char>(0xFF); // payload size
    // Without a fresh checksum the module would be refused as a mismatch, and the bounds check on
    // the entry would not be tested.
    const QByteArray digest = kxrm::Checksum(QByteArrayView(bytes).sliced(kxrm::kHeaderSize));
    bytes.replace(kxrm::kChecksumOffset, digest.size(), digest);
    auto module = CResourceModule::FromData(bytes, "bad-entry");
    ASSERT_FALSE(module.ok());
    EXPECT_EQ(module.error().code, ResourceError::Damaged);
}

// Another writer may order the directory its own way; a name given twice is refused wherever the
// two entries stand.
TEST(ResourceModule, DirectoryInAnyOrderIsReadAndARepeatedNameIsRefused)
{
    CResourceModuleWriter writer;
    ASSERT_TRUE(writer.Add(RT_STRING, 1, "one"));
    ASSERT_TRUE(writer.Add(RT_STRING, 2, "two"));
    ASSERT_TRUE(writer.Add(RT_RCDATA, CResourceName::FromText("LAYOUT"), "layout"));
    ASSERT_TRUE(writer.Add(CResourceName::FromText("REGION"), 6000, "shape"));
    const QByteArray built = writer.Build();
    // The header holds the directory's position as a 32-bit little-endian number at byte 16.
    const qsizetype directory = qFromLittleEndian<quint32>(built.constData() + 16);
    const auto entry = [&](const QByteArray& bytes, int i) {
        return bytes.mid(directory + i * static_cast<qsizetype>(kxrm::kEntrySize),
                         kxrm::kEntrySize);
    };
    struct Case
    {
        const char* what;
        std::vector<int> order; // the entries of the built directory, in their new places
        bool bRefused;
    };
    // The number of entries stays at four in each case. {0, 1, 1, 3} puts a copy of entry 1 in the
    // place of entry 2, so a name is repeated while the size of the directory remains right.
    const Case cases[] = {
        {"as written", {0, 1, 2, 3}, false},
        {"reversed", {3, 2, 1, 0}, false},
        {"shuffled", {2, 0, 3, 1}, false},
        {"a name twice, side by side", {0, 1, 1, 3}, true},
        {"a name twice, apart", {0, 1, 2, 0}, true},
        {"a name twice, the later first", {3, 1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = built;
        for (int i = 0; i < 4; ++i)
            bytes.replace(directory + i * static_cast<qsizetype>(kxrm::kEntrySize),
                          kxrm::kEntrySize, entry(built, c.order[static_cast<std::size_t>(i)]));
        const QByteArray digest = kxrm::Checksum(QByteArrayView(bytes).sliced(kxrm::kHeaderSize));
        bytes.replace(kxrm::kChecksumOffset, digest.size(), digest);
        auto module = CResourceModule::FromData(bytes, "ordered");
        if (c.bRefused) {
            ASSERT_FALSE(module.ok());
            EXPECT_EQ(module.error().code, ResourceError::Damaged);
            // Damaged has several causes, so the text is checked as well to make sure the repeated
            // name was the reason.
            EXPECT_NE(module.error().toString().find("repeats"), std::string::npos)
                << module.error().toString();
            continue;
        }
        ASSERT_TRUE(module.ok()) << module.error().toString();
        EXPECT_EQ(module.value()->Find(RT_STRING, 1).value(), "one");
        EXPECT_EQ(module.value()->Find(RT_STRING, 2).value(), "two");
        EXPECT_EQ(module.value()->Find(RT_RCDATA, CResourceName::FromText("LAYOUT")).value(),
                  "layout");
        EXPECT_EQ(module.value()->Find(CResourceName::FromText("REGION"), 6000).value(), "shape");
        EXPECT_EQ(module.value()->Count(), 4u);
    }
}

TEST(ResourceModule, NamedTypesAndNamesAreFoundInAnyCase)
{
    CResourceModuleWriter writer;
    ASSERT_TRUE(writer.Add(CResourceName::FromText("Region"), 6000, "shape"));
    ASSERT_TRUE(writer.Add(RT_RCDATA, CResourceName::FromText("Layout"), "data"));
    // Names that differ only in case are the same name, so the writer refuses the second one and
    // the first payload stays, as the lookup below shows.
    EXPECT_FALSE(writer.Add(CResourceName::FromText("REGION"), 6000, "again"));
    auto module = CResourceModule::FromData(writer.Build(), "named");
    ASSERT_TRUE(module.ok());
    EXPECT_EQ(module.value()->Find(CResourceName::FromText("region"), 6000).value(), "shape");
    EXPECT_EQ(module.value()->Find(RT_RCDATA, CResourceName::FromText("#layout")).ok(), false);
    EXPECT_EQ(module.value()->Find(RT_RCDATA, CResourceName::FromText("LAYOUT")).value(), "data");
    // A '#' followed by digits is the textual form of a numeric id, so it equals the id 12 and not
    // a name of three characters.
    EXPECT_EQ(CResourceName::FromText("#12"), CResourceName(12));
    using Listed = std::vector<std::pair<CResourceName, CResourceName>>;
    // The listing is sorted, not in the order of adding: the numeric type comes before the named
    // one although REGION was added first.
    EXPECT_EQ(module.value()->Resources(), (Listed{{RT_RCDATA, CResourceName::FromText("LAYOUT")},
                                                   {CResourceName::FromText("REGION"), 6000}}));
}

TEST(ResourceModuleStack, NestedLoadsAndFreesRestoreThePreviousModule)
{
    CResourceModuleStack stack("program");
    EXPECT_EQ(stack.Current().Name(), "program");
    EXPECT_FALSE(stack.FreeResourceLibrary()); // the program's own module stays

    ASSERT_TRUE(stack.LoadResourceLibrary(testModulePath("kexora.kxr")));
    ASSERT_TRUE(stack.LoadResourceLibrary("testskin.kxr")); // a bare name is looked for
    EXPECT_TRUE(stack.Current().HasString(IDS_TRANSPARENT_COLOUR));
    // Only the top module is asked: the title exists in the module beneath, yet it is not found
    // through the skin.
    EXPECT_FALSE(stack.Current().HasString(IDS_APP_TITLE));
    EXPECT_TRUE(stack.FreeResourceLibrary());
    EXPECT_EQ(stack.Current().LoadString(IDS_APP_TITLE), "Marbek Kexora");
    EXPECT_TRUE(stack.FreeResourceLibrary());
    EXPECT_EQ(stack.Current().Name(), "program");
    EXPECT_FALSE(stack.FreeResourceLibrary());
    // The depth counts loaded modules only; the program's own module is not included and cannot be
    // freed.
    EXPECT_EQ(stack.Depth(), 0u);
}

TEST(ResourceModuleStack, FailedLoadLeavesTheCurrentModule)
{
    QTemporaryDir dir;
    CResourceModuleStack stack;
    ASSERT_TRUE(stack.LoadResourceLibrary(testModulePath("kexora.kxr")));
    EXPECT_FALSE(stack.LoadResourceLibrary(dir.filePath("missing.kxr").toStdString()));
    // The load itself returns just false; the reason is kept on the stack object. The depth and
    // the title checked next show that the failed load pushed nothing.
    EXPECT_EQ(stack.LastError().code, ResourceError::FileNotFound);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Current().LoadString(IDS_APP_TITLE), "Marbek Kexora");
}

TEST(ResourceModuleLocator, ResourceDllValueChoosesTheModule)
{
    EXPECT_EQ(CResourceModuleLocator::ResourceModulePath(std::string("/opt/x/kx.kxr")),
              "/opt/x/kx.kxr");
    // An empty value counts as a missing one and leads to the default module.
    EXPECT_EQ(CResourceModuleLocator::ResourceModulePath(std::string("")),
              CResourceModuleLocator::ResourceModulePath(std::nullopt));
    // A bare name that is not found comes back unchanged rather than as an empty path.
    EXPECT_EQ(CResourceModuleLocator::Resolve("nowhere.kxr"), "nowhere.kxr");
}

TEST(MenuResource, DamagedMenusAreRefused)
{
    // Pop-up "&File" with "&Open" (id 5) and a separator, the last ones flagged.
    const std::u16string file = u"&File", open = u"&Open";
    QByteArray menu;
    // Appends one 16-bit word, low byte first; the menu format consists of such words.
    const auto word = [&](unsigned v) { menu.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto text = [&](const std::u16string& t) {
        for (char16_t c : t)
            word(c);
        word(0);
    };
    // The header is two words, version 0 and a header size of 0, so the items follow directly.
    word(0), word(0);
    // A pop-up has flags and text but no id word. MF_END marks it as the last item of the top
    // level.
    word(MF_POPUP | MF_END), text(file);
    word(0), word(5), text(open);
    // A separator is written as an item with id 0 and empty text; its MF_END closes the pop-up's
    // list.
    word(MF_END), word(0), word(0);
    auto parsed = CMenuResource::Parse(menu);
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.value().Items().size(), 1u);
    ASSERT_EQ(parsed.value().Items()[0].children.size(), 2u);
    EXPECT_EQ(parsed.value().Items()[0].children[0].text, QString("&Open"));
    EXPECT_TRUE(parsed.value().Items()[0].children[1].IsSeparator());
    // The menu is 40 bytes long and its last word is the separator's empty text, so even the cut
    // at 39 loses a byte that is needed.
    for (qsizetype size = 0; size < menu.size(); ++size)
        EXPECT_FALSE(CMenuResource::Parse(menu.left(size)).ok()) << size;
}
