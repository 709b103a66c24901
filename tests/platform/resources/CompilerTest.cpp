/*
 * Feeds small resource scripts to CRcCompiler and judges the outcome from outside: a built module
 * is read back through CResourceModule and the dialog and menu parsers, a refused script by its
 * error text. Scripts and the files they name are written to a temporary directory first, because
 * compilation opens them by name. The last test runs the compiler program as a process, to check
 * its exit code, its error stream and that no output is left.
 */
#include "platform/resources/CDialogTemplate.h"
#include "platform/resources/CMenuResource.h"
#include "platform/resources/CResourceModule.h"
#include "tools/kxrc/CRcCompiler.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with an empty directory and
// cannot see files written by another.
class Compiler : public testing::Test
{
protected:
    // Returns the full path of the written file. WriteOnly truncates, so the loops below can reuse
    // test.rc for one case after another, and the destructor closes the file before the caller
    // uses the path.
    std::string write(const QString& name, const QByteArray& text)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName().toStdString();
    }
    // Compiles the source and reads the module back.
    std::shared_ptr<const CResourceModule> compile(const QByteArray& source)
    {
        // No directories are passed, so a script's files such as data.bin have to be found beside
        // the script itself.
        CRcCompiler compiler({});
        auto result = compiler.Compile(write("test.rc", source));
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
        // A null module signals the failure: ASSERT macros need a function returning void, so the
        // callers assert on the pointer before they use it.
        if (!result.ok())
            return nullptr;
        auto module = CResourceModule::FromData(compiler.Module().Build(), "test");
        EXPECT_TRUE(module.ok());
        return module.ok() ? module.value() : nullptr;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Checks the raw bytes by offset before using the parser, so that a mistake shared by writer and
// parser cannot pass unseen. The header has the style at 0, the extended style at 4, the count at
// 8, then x, y, cx and cy from 10 to 17.
TEST_F(Compiler, DialogIsStoredInTheStandardTemplateLayout)
{
    const auto module = compile("#define IDC_X 1001\n"
                                "7 DIALOG 1, 2, 30, 40\n"
                                "FONT 8, \"Sans\"\n"
                                "BEGIN\n"
                                "  LTEXT \"Hi\", -1, 3, 4, 5, 6\n"
                                "  CONTROL \"\", IDC_X, \"msctls_trackbar32\", 0x10, 0, 0, 9, 9\n"
                                "END\n");
    ASSERT_TRUE(module);
    const QByteArray data = module->Find(RT_DIALOG, 7).value();
    // Reads a little-endian 16-bit value. The bytes go through unsigned char because plain char
    // may be signed, and 0xFF would then widen to -1 and spoil the high byte.
    const auto u16 = [&](int at) {
        return static_cast<unsigned>(static_cast<unsigned char>(data[at]) |
                                     (static_cast<unsigned char>(data[at + 1]) << 8));
    };
    // Header: style (DS_SETFONT and the default popup style), count 2, x 1, y 2, cx 30, cy 40;
    // empty menu, class and title; 8 and "Sans".
    EXPECT_EQ(u16(0) & 0x40, 0x40u);
    EXPECT_EQ(u16(8), 2u);
    EXPECT_EQ(u16(10), 1u);
    EXPECT_EQ(u16(16), 40u);
    EXPECT_EQ(u16(18) | u16(20) | u16(22), 0u);
    EXPECT_EQ(u16(24), 8u);
    EXPECT_EQ(u16(26), unsigned('S'));
    // "Sans\0" ends at 36; the first item starts on the next 4-byte boundary.
    const int item = 36;
    EXPECT_EQ(u16(item + 2) & 0x5000, 0x5000u); // WS_CHILD | WS_VISIBLE
    EXPECT_EQ(u16(item + 8), 3u);
    EXPECT_EQ(u16(item + 16), 0xFFFFu); // id -1
    EXPECT_EQ(u16(item + 18), 0xFFFFu); // class ordinal ...
    EXPECT_EQ(u16(item + 20), 0x0082u); // ... STATIC
    EXPECT_EQ(u16(item + 22), unsigned('H'));
    // The terminated text "Hi" takes three words from 22 to 27, so the size of the creation data
    // is at 28 and the item ends at 30. Counted from 36 that is 66, and the next multiple of 4 is
    // 68, which is item + 32.
    EXPECT_EQ(u16(item + 28), 0u); // no creation data
    const int second = item + 32;  // 30 bytes, aligned to 32
    EXPECT_EQ(u16(second + 16), 1001u);
    EXPECT_EQ(u16(second + 18), unsigned('m'));

    auto parsed = CDialogTemplate::Parse(data);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().m_items[1].ClassName(), QString("msctls_trackbar32"));
    // 0x10 from the script plus WS_CHILD and WS_VISIBLE; a CONTROL statement gets no tab stop by
    // itself.
    EXPECT_EQ(parsed.value().m_items[1].style, 0x50000010u);
}

TEST_F(Compiler, StylesCombineWithTheDefaultsOfEachControl)
{
    const auto module = compile("1 DIALOG 0, 0, 10, 10\n"
                                "STYLE WS_POPUP\nCAPTION \"C\"\n"
                                "BEGIN\n"
                                "  PUSHBUTTON \"a\", 1, 0, 0, 1, 1, NOT WS_TABSTOP | WS_DISABLED\n"
                                "  EDITTEXT 2, 0, 0, 1, 1, ES_NUMBER\n"
                                "  AUTORADIOBUTTON \"r\", 3, 0, 0, 1, 1, WS_GROUP\n"
                                "END\n");
    ASSERT_TRUE(module);
    auto parsed = CDialogTemplate::Parse(module->Find(RT_DIALOG, 1).value());
    ASSERT_TRUE(parsed.ok());
    const auto& t = parsed.value();
    EXPECT_EQ(t.m_dwStyle, 0x80C00000u); // WS_POPUP | WS_CAPTION, no font
    EXPECT_FALSE(t.m_bHasFont);
    EXPECT_EQ(t.m_strTitle, QString("C"));
    // NOT takes PUSHBUTTON's default WS_TABSTOP (0x00010000) away, leaving 0x40000000 + 0x10000000
    // + 0x08000000.
    EXPECT_EQ(t.m_items[0].style, 0x58000000u); // child, visible, disabled
    EXPECT_EQ(t.m_items[1].style, 0x50812000u); // border, tab stop, number
    EXPECT_EQ(t.m_items[2].style, 0x50020009u); // group, auto radio
    EXPECT_EQ(t.m_items[1].ClassName(), QString("EDIT"));
}

TEST_F(Compiler, MenusStringsAndDataRoundTrip)
{
    write("data.bin", "\x01\x02\x03");
    const auto module =
        compile("#define ID_OPEN 5\n"
                "#ifdef ID_OPEN\n"
                "STRINGTABLE BEGIN 10, \"Tab\\there \"\"quoted\"\"\" 11 \"\\x00e9\" END\n"
                "#else\n"
                "#error not taken\n"
                "#endif\n"
                "#if defined(ID_OPEN) && ID_OPEN == 5\n"
                "2 MENU BEGIN POPUP \"&File\" BEGIN MENUITEM \"&Open\", ID_OPEN, "
                "CHECKED\n MENUITEM SEPARATOR END END\n"
                "#endif\n"
                "6000 REGION \"data.bin\"\n"
                "3 RCDATA BEGIN 1, 2L, \"ab\" END\n");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->LoadString(10), "Tab\there \"quoted\"");
    // The escape names the character U+00E9, and LoadString returns UTF-8, in which that is the
    // two bytes C3 A9.
    EXPECT_EQ(module->LoadString(11), "\xC3\xA9");
    auto menu = CMenuResource::Parse(module->Find(RT_MENU, 2).value());
    ASSERT_TRUE(menu.ok());
    const auto& open = menu.value().Items()[0].children[0];
    EXPECT_EQ(open.wId, 5);
    EXPECT_EQ(open.wFlags, MF_CHECKED);
    EXPECT_TRUE(menu.value().Items()[0].children[1].IsSeparator());
    EXPECT_EQ(module->Find(CResourceName::FromText("REGION"), 6000).value(),
              QByteArray("\x01\x02\x03"));
    // A plain number takes two bytes, one with L four, and the text has no terminator: 2 + 4 + 2 =
    // 8. The length is passed because the zeros would end the literal early, and the literal is
    // split since \x00 followed by ab would be read as one escape.
    EXPECT_EQ(module->Find(RT_RCDATA, 3).value(), QByteArray("\x01\x00\x02\x00\x00\x00"
                                                             "ab",
                                                             8));
}

TEST_F(Compiler, ImagesBecomeBitmapsAndIcons)
{
    // A true-colour picture with distinct corners, to catch flipped rows and swapped channels.
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(4, 2, qRgb(0, 0, 255));
    ASSERT_TRUE(picture.save(m_dir.filePath("picture.png")));
    const auto module = compile("1 BITMAP \"picture.png\"\n2 ICON \"picture.png\"\n");
    ASSERT_TRUE(module);
    for (const auto& image : {module->LoadBitmap(1), module->LoadIcon(2)}) {
        ASSERT_TRUE(image.ok()) << image.error().toString();
        EXPECT_EQ(image.value().size(), QSize(5, 3));
        // With rows flipped, the red pixel would turn up at (0, 2); with red and blue swapped, the
        // fill would read back as (30, 20, 10).
        EXPECT_EQ(image.value().pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image.value().pixel(4, 2), qRgb(0, 0, 255));
        EXPECT_EQ(image.value().pixel(2, 1), qRgb(10, 20, 30));
    }
    EXPECT_FALSE(module->LoadBitmap(2).ok());
}

TEST_F(Compiler, ErrorsNameFileAndLine)
{
    write("ids.h", "#define IDS_A 1\n#define BROKEN (\n");
    // Both where and message are searched for inside the error text, so an empty message accepts
    // any wording and only the place counts.
    struct Case
    {
        const char* source;
        const char* where;
        const char* message;
    };
    // BROKEN is blamed on test.rc:2, where it is used, and not on ids.h. The arithmetic cases
    // probe the signed 64-bit range: 2147483648 is 2^31, so 2^62 + 2^62 gives 2^63, one above the
    // maximum; -2^62 - 2^62 - 1 is one below the minimum; and negating -2^63, or dividing it by
    // -1, gives 2^63 again. A literal that is too large by itself has its own message.
    const Case cases[] = {
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 2 UNKNOWN_ID\nEND\n", "test.rc:4", "expected a string"},
        {"STRINGTABLE BEGIN\n 1 \"open\n END\n", "test.rc:2", "string not closed"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, 1\n", "test.rc:3",
         "end of the file"},
        {"#include \"nowhere.h\"\n", "test.rc:1", "cannot find include file"},
        {"STRINGTABLE BEGIN 1 \"a\"\n 1 \"b\" END\n", "test.rc:2", "defined twice"},
        {"1 DIALOG 0,0,1,1 BEGIN\n CONTROL \"\", 1, Trackbar, 0, 0, 0, 1, 1\nEND\n", "test.rc:2",
         "unknown control class"},
        {"#if 1\n", "test.rc:", "#endif"},
        {"1 DIALOG 0, 0, 1, 1 BEGIN\n LTEXT \"\", 1, 0, 0, WS_BOGUS, 1\nEND\n", "test.rc:2",
         "unknown symbol WS_BOGUS"},
        {"#include \"ids.h\"\nSTRINGTABLE BEGIN BROKEN \"a\" END\n", "test.rc:2", ""},
        {"1 BITMAP \"missing.bmp\"\n", "test.rc:1", "cannot find file"},
        {"1 BITMAP \"ids.h\"\n", "test.rc:1", "not an image"},
        {"1 DIALOG 0, 0, 1, 70000 BEGIN END\n", "test.rc:1", "does not fit 16 bits"},
        {"STRINGTABLE BEGIN\n 1 \"a\"\n 0xFFFFFFFFFFFFFFFFFF \"b\"\nEND\n", "test.rc:3",
         "number too large"},
        {"STRINGTABLE BEGIN 123456789012345678901234567890 \"a\" END\n", "test.rc:1",
         "number too large"},
        {"STRINGTABLE BEGIN\n ((0-2147483648)*2147483648*2)/(0-1) \"a\" END\n", "test.rc:2",
         "overflow"},
        {"STRINGTABLE BEGIN\n 2147483648*2147483648+2147483648*2147483648 \"a\" END\n", "test.rc:2",
         "overflow"},
        {"STRINGTABLE BEGIN\n 0-2147483648*2147483648-2147483648*2147483648-1 \"a\" END\n",
         "test.rc:2", "overflow"},
        {"STRINGTABLE BEGIN\n 4294967295*4294967295*4294967295 \"a\" END\n", "test.rc:2",
         "overflow"},
        {"STRINGTABLE BEGIN\n -((0-2147483648)*2147483648*2) \"a\" END\n", "test.rc:2", "overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CRcCompiler compiler({});
        auto result = compiler.Compile(write("test.rc", c.source));
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find(c.where), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.message), std::string::npos) << result.error();
    }
}

// A name the system rejects fails differently from one that is absent, yet both have to end in the
// same error with file and line. Common file systems limit one name to 255 bytes, so 300 is
// refused.
TEST_F(Compiler, FileNamesTheFileSystemRefusesAreFilesNotFound)
{
    const std::string tooLong(300, 'n');
    const std::string cases[] = {
        "#include \"" + tooLong + ".h\"\n",          "1 BITMAP \"" + tooLong + ".bmp\"\n",
        "1 ICON \"" + tooLong + ".ico\"\n",          "1 RCDATA \"" + tooLong + ".bin\"\n",
        "1 RCDATA \"/tmp/" + tooLong + "/x.bin\"\n",
    };
    for (const std::string& source : cases) {
        SCOPED_TRACE(source.substr(0, 20));
        CRcCompiler compiler({m_dir.path().toStdString() + "/" + tooLong});
        auto result = compiler.Compile(write("test.rc", QByteArray::fromStdString(source)));
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find("test.rc:1: error: cannot find"), std::string::npos)
            << result.error();
    }
}

TEST_F(Compiler, ProgramFailsTheBuildOnABrokenSource)
{
    const std::string tooLong(300, 'n');
    const QByteArray sources[] = {
        "STRINGTABLE BEGIN 1 END\n",
        "STRINGTABLE BEGIN 99999999999999999999999 \"a\" END\n",
        QByteArray::fromStdString("1 RCDATA \"" + tooLong + "\"\n"),
    };
    for (const QByteArray& text : sources) {
        SCOPED_TRACE(text.left(30).toStdString());
        const std::string source = write("broken.rc", text);
        const QString output = m_dir.filePath("out.kxr");
        QProcess kxrc;
        kxrc.start(KXRC_PATH, {"-o", output, QString::fromStdString(source)});
        ASSERT_TRUE(kxrc.waitForFinished(10000));
        // An exit code means something only after a normal exit, so a crash is told apart from a
        // reported error first.
        EXPECT_EQ(kxrc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kxrc.exitCode(), 1);
        EXPECT_TRUE(kxrc.readAllStandardError().contains("broken.rc:1: error:"));
        // The directory is new for this test, so an output file could only come from one of these
        // failed runs.
        EXPECT_FALSE(QFile::exists(output));
    }
}
