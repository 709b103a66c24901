// The application's path macro, command-line options and shared resources: image lists, skin
// modules, MAPI and the sound formats.
#include "app/CKexApp.h"
#include "app/WaveFormats.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/sound/RecordFormat.h"
#include "tests/support/TestIsolation.h"
#include "uisupport/ErrorLog.h"

#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Drives a started CKexApp and checks what the rest of the program shares through it: the
// stored-path macro, command-line options, image lists, skin modules and MAPI. The fixture starts
// the application before a test and ends it afterwards. Tests that need a different environment
// end it or free its resource module themselves, then set up what they want. Resource modules form
// a process-wide stack, so the ResourceModule guard pairs a load with its release. The wave format
// test at the end needs no application and stands outside the fixture.
class SharedResourcesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        ASSERT_TRUE(m_app.InitInstance());
    }
    // Runs even when an assertion in SetUp or in the test body failed. The error log is set
    // through a free function, not owned by m_app, so it is reset here while the application's
    // resources still exist.
    void TearDown() override
    {
        m_app.ExitInstance();
        SetErrorLog({}, m_app.GetResources());
    }

    // Changes the environment variable alone. The application takes up the new directory at its
    // next InitInstance, so call this between ExitInstance and InitInstance.
    void useDataDirectory(const char* name)
    {
        qputenv("KEXORA_DATA_DIR", m_dir.Path(name).toUtf8());
    }
    // Joins without a separator, which relies on GetDefaultDir ending in a slash.
    std::string dataPath(const char* rest) const { return m_app.GetDefaultDir() + rest; }

    // Declared before m_app so that it is constructed first and destroyed last: the application's
    // constructor and destructor both run while it exists.
    TestIsolation m_dir;
    CKexApp m_app;
};

// Makes the resource module current for the test's duration.
class ResourceModule
{
public:
    // A constructor cannot use ASSERT_TRUE, so the result is kept in m_bLoaded for the test to
    // check.
    ResourceModule() : m_bLoaded(CResourceModuleStack::Process().LoadResourceLibrary("kexora.kxr"))
    {
    }
    ~ResourceModule()
    {
        // After a failed load there is nothing of this guard's on the stack, and freeing would
        // take away a module that someone else loaded.
        if (m_bLoaded)
            CResourceModuleStack::Process().FreeResourceLibrary();
    }
    // A copy would free the same load a second time.
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    bool m_bLoaded;
};

} // namespace

TEST_F(SharedResourcesTest, StoredPathsFollowTheDefaultDirectory)
{
    // The data directory's part of the path is replaced by the macro and the rest stays, so the
    // result no longer depends on where the directory is.
    std::string path = dataPath("00000003.mbx/A1B2C3D4.WAV");
    m_app.CollapseDefDir(path);
    EXPECT_EQ(path, "<<DefDir>>/00000003.mbx/A1B2C3D4.WAV");
    std::string outside = "/home/other/greeting.wav";
    m_app.CollapseDefDir(outside);
    EXPECT_EQ(outside, "/home/other/greeting.wav");
    // A path without the macro passes through expansion unchanged, so callers may expand any
    // stored path.
    m_app.ExpandDefDir(outside);
    EXPECT_EQ(outside, "/home/other/greeting.wav");

    // The data directory moves: the stored path now lies in the new one.
    m_app.ExitInstance();
    useDataDirectory("moved");
    ASSERT_TRUE(m_app.InitInstance());
    m_app.ExpandDefDir(path);
    EXPECT_EQ(path, m_dir.Path("moved").toStdString() + "/00000003.mbx/A1B2C3D4.WAV");
}

TEST_F(SharedResourcesTest, CommandLineOptions)
{
    // In the expected values -1 stands for an option that is absent or malformed. A start mode is
    // 0 for /gophone and 1 for /gotam.
    const struct
    {
        const char* line;
        bool noSplash;
        int mailbox;
        int startMode;
    } cases[] = {
        {"", false, -1, -1},
        {"/NOSPLASH", true, -1, -1},
        {"-nosplash", true, -1, -1},
        {"/NoSplash", false, -1, -1}, // mixed case is not the option
        {"NOSPLASH", false, -1, -1},  // nor without its sign
        {"/MBX:\"12\"", false, 12, -1},
        {"-mbx:\"7\" /NOSPLASH", true, 7, -1},
        {"/MBX:\"12", false, -1, -1}, // no closing quote
        {"/MBX:12", false, -1, -1},   // no quotes at all
        {"/MBX:\"x1\"", false, -1, -1},
        {"/gophone", false, -1, 0},
        {"/GOTAM", false, -1, 1},
        {"/gotam /NOSPLASH", true, -1, -1}, // the start mode is the whole line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        m_app.SetCommandLine(c.line);
        EXPECT_EQ(m_app.FindCommandLineOption("NOSPLASH", 0, FALSE) >= 0, c.noSplash);
        EXPECT_EQ(m_app.IsSplashSuppressed() == TRUE, c.noSplash);
        EXPECT_EQ(m_app.GetCommandLineMailbox(), c.mailbox);
        EXPECT_EQ(m_app.GetCommandLineStartMode(), c.startMode);
    }
    // The result is the position of the sign, not of the name: "-Ab" starts at 3 and "/ab" at 7.
    // With TRUE the case must match exactly. With FALSE the option may be all upper or all lower
    // case, so the search for "ab" passes over "-Ab". Starting at 8 skips the slash at 7, and the
    // bare "ab" left there does not count.
    m_app.SetCommandLine("/a -Ab /ab");
    EXPECT_EQ(m_app.FindCommandLineOption("Ab", 0, TRUE), 3);
    EXPECT_EQ(m_app.FindCommandLineOption("ab", 0, FALSE), 7);
    EXPECT_EQ(m_app.FindCommandLineOption("ab", 8, FALSE), -1);
}

TEST_F(SharedResourcesTest, SplashSettingAndHiddenStart)
{
    m_app.SetCommandLine("");
    EXPECT_FALSE(m_app.IsSplashSuppressed()); // missing counts as on
    const BYTE off[4] = {0, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "SplashScreen", off));
    EXPECT_TRUE(m_app.IsSplashSuppressed());
    const BYTE on[4] = {1, 0, 0, 0};
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("", "SplashScreen", on));
    EXPECT_FALSE(m_app.IsSplashSuppressed());
    // The splash setting was just turned on again, so the hidden show command alone suppresses the
    // splash here.
    m_app.SetCommandLine("", SW_HIDE);
    EXPECT_TRUE(m_app.IsSplashSuppressed());
}

TEST_F(SharedResourcesTest, ImageListsLoadOnceFromTheResourceModule)
{
    // Start-up made the resource module current; without it, the program's own module has no
    // bitmaps.
    ASSERT_TRUE(m_app.FreeResourceLibrary());
    // A load without bitmaps must not count as done, because the same call is repeated below once
    // the module is current.
    m_app.LoadImageLists();
    EXPECT_EQ(m_app.GetImageList(1), nullptr);
    ResourceModule module;
    ASSERT_TRUE(module.m_bLoaded);
    m_app.LoadImageLists();

    for (int kind = 0; kind < CKexApp::kImageListCount; ++kind) {
        SCOPED_TRACE(kind);
        const CImageList* list = m_app.GetImageList(kind);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetImageWidth(), 16);
        EXPECT_EQ(list->GetImageHeight(), 16);
        // The mask colour fills each picture's corner and is transparent.
        EXPECT_EQ(qAlpha(list->GetImage(0).pixel(0, 15)), 0);
    }
    // The tree list holds every image number the stored items use (up to 30).
    EXPECT_GE(m_app.GetImageList(1)->GetImageCount(), 31);
    // The loop found a list for each kind below kImageListCount, so 6 lies past the end. Both ends
    // of the range give null instead of reading outside the lists.
    EXPECT_EQ(m_app.GetImageList(6), nullptr);
    EXPECT_EQ(m_app.GetImageList(-1), nullptr);

    // The return value is the number of lists actually dropped, hence 0 the second time.
    EXPECT_EQ(m_app.DestroyImageLists(), CKexApp::kImageListCount);
    EXPECT_EQ(m_app.GetImageList(1), nullptr);
    EXPECT_EQ(m_app.DestroyImageLists(), 0);
}

// Start-up leaves the lists to their first use; each then comes from the module that was current
// at start-up, whichever module is current when it is asked for (a skin's, say).
TEST_F(SharedResourcesTest, ImageListsLoadOnFirstUseFromStartUpsModule)
{
    ASSERT_TRUE(m_app.FreeResourceLibrary());
    // Held in an optional so that the module can be released in the middle of the test.
    std::optional<ResourceModule> module(std::in_place);
    ASSERT_TRUE(module->m_bLoaded);
    m_app.LoadImageLists();
    // Released before the first list is asked for: the bitmaps must come from the module noted by
    // LoadImageLists, as it is no longer current.
    module.reset();
    const CImageList* tree = m_app.GetImageList(1);
    ASSERT_NE(tree, nullptr);
    EXPECT_GE(tree->GetImageCount(), 31);
    EXPECT_EQ(m_app.GetImageList(1), tree) << "loaded once";
    EXPECT_NE(m_app.GetImageList(4), nullptr);
    EXPECT_EQ(m_app.GetImageList(6), nullptr);
    // Kinds 1 and 4 were loaded; the repeated request for 1 and the refused 6 add nothing.
    EXPECT_EQ(m_app.DestroyImageLists(), 2) << "only the lists asked for were loaded";
    EXPECT_EQ(m_app.GetImageList(0), nullptr) << "none after they were dropped";
}

TEST_F(SharedResourcesTest, SkinModulesFromTheRegistryOrByName)
{
    // A log that cannot be read yields an empty text, so a log file that was not created also
    // compares equal to "".
    const auto errorLog = [this] {
        auto text = ReadErrorLog(m_app.GetErrorLogPath());
        return text ? text.value() : std::string();
    };
    EXPECT_TRUE(m_app.LoadSkinModules()) << "start-up installs the default skin under both names";
    EXPECT_EQ(errorLog(), "");
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Sleekset Basic", "Filename", "gone.kxr"));
    EXPECT_FALSE(m_app.LoadSkinModules()); // the basic one is missing
    EXPECT_NE(errorLog().find("skin module gone.kxr"), std::string::npos) << errorLog();

    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Sleekset Basic", "Filename", "testskin.kxr"));
    EXPECT_TRUE(m_app.LoadSkinModules());

    // The registry entries are both good at this point, so the failure shows that a given name
    // replaces them.
    EXPECT_FALSE(m_app.LoadSkinModules("missing.kxr")) << "a module by name stands for both";
    EXPECT_NE(errorLog().find("skin module missing.kxr"), std::string::npos) << errorLog();
    EXPECT_TRUE(m_app.LoadSkinModules("testskin.kxr"));
    EXPECT_TRUE(m_app.FreeSkinModules());
}

TEST_F(SharedResourcesTest, MapiStaysOffAndSaysWhy)
{
    // Switched off by default, MAPI fails quietly and leaves no log file. Once enabled it still
    // fails, but then the log names it.
    EXPECT_FALSE(m_app.LoadMapiModule());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_app.GetErrorLogPath())));
    ASSERT_TRUE(m_app.WriteProfileInt("Kexora", "MAPIEnabled", 1));
    EXPECT_FALSE(m_app.LoadMapiModule());
    EXPECT_FALSE(m_app.IsMapiLoaded());
    QFile log(QString::fromStdString(m_app.GetErrorLogPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("MAPI"));
}

TEST(WaveFormats, AreTheSoundLayersRecordFormats)
{
    std::string name;
    EXPECT_TRUE(GetDefaultWaveFormatName(name));
    EXPECT_EQ(kx::sound::recordFormatForQuality(name), kx::sound::RecordFormat::Pcm16);

    QComboBox combo;
    // An old entry that must be gone afterwards; if filling merely appended, the count would be
    // one too high.
    combo.addItem("left over");
    const auto names = kx::sound::recordQualityNames();
    EXPECT_EQ(FillWaveFormatCombo(&combo), static_cast<int>(names.size()));
    ASSERT_EQ(combo.count(), static_cast<int>(names.size()));
    for (int n = 0; n < combo.count(); ++n)
        EXPECT_EQ(combo.itemText(n).toStdString(), names[static_cast<std::size_t>(n)]);
    EXPECT_EQ(FillWaveFormatCombo(nullptr), 0);
}
