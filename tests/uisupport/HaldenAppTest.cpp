// The application base: the resource-module stack, the palette, the profile readers; the
// version reader and the error log.
#include "UiTestFixture.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "resources/module/ResourceIds.h"
#include "resources/skins/SkinIds.h"
#include "uisupport/CHaldenApp.h"
#include "uisupport/CVersionInfo.h"

namespace {

// Checks the application base through one CHaldenApp built on the process-wide module stack.
// Modules loaded through m_app land on that shared stack, and current() reads it back directly, so
// every test has to leave the stack as it found it. The palette test needs its skin module current
// before it loads a bitmap, while the profile test writes its values through m_app before it reads
// them. The version test takes a module file by path and leaves the stack alone.
class HaldenAppTest : public UiTest
{
protected:
    static const CResourceModule& current() { return CResourceModuleStack::Process().Current(); }

    CHaldenApp m_app{CResourceModuleStack::Process()};
};

} // namespace

TEST_F(HaldenAppTest, ResourceModulesNestAndUnwind)
{
    // From an empty stack, as before start-up; what the test program had pushed comes back.
    CResourceModuleStack& stack = CResourceModuleStack::Process();
    std::vector<std::shared_ptr<const CResourceModule>> pushed;
    while (stack.Depth() > 0) {
        // The shared pointer is taken before the pop, so the module stays alive while it is off
        // the stack. The vector fills from the top down: with A below B it holds B, A.
        pushed.push_back(stack.CurrentShared());
        ASSERT_TRUE(stack.FreeResourceLibrary());
    }
    // Current() still answers at depth 0, with the program's own module; its name is the mark for
    // the end of the unwinding.
    const std::string before = current().Name();
    ASSERT_TRUE(m_app.LoadResourceLibrary("kexora.kxr"));
    EXPECT_TRUE(current().HasString(IDS_APP_TITLE));
    ASSERT_TRUE(m_app.LoadResourceLibrary("testskin.kxr"));
    EXPECT_TRUE(current().HasString(IDS_TRANSPARENT_COLOUR));

    // A module that cannot be loaded changes nothing.
    EXPECT_FALSE(m_app.LoadResourceLibrary("missing.kxr"));
    EXPECT_TRUE(current().HasString(IDS_TRANSPARENT_COLOUR));

    EXPECT_TRUE(m_app.FreeResourceLibrary());
    EXPECT_TRUE(current().HasString(IDS_APP_TITLE));
    EXPECT_TRUE(m_app.FreeResourceLibrary());
    EXPECT_EQ(current().Name(), before);
    EXPECT_EQ(stack.Depth(), 0u);
    // At depth 0 the call reports FALSE and leaves Current() as it was.
    EXPECT_FALSE(m_app.FreeResourceLibrary()); // the program's own module stays
    EXPECT_EQ(current().Name(), before);

    // Walked backwards, so the module that lay deepest is pushed first and the old top ends on top
    // again.
    for (auto module = pushed.rbegin(); module != pushed.rend(); ++module)
        stack.PushModule(*module);
}

TEST_F(HaldenAppTest, PaletteComesFromTheSkinBitmapAndRealisesNothing)
{
    ScopedModule skin("testskin.kxr");
    ASSERT_TRUE(skin.Loaded());
    ASSERT_TRUE(m_app.LoadAppPalette(IDL_PHONE_IDLE));
    EXPECT_EQ(m_app.GetAppPalette().size(), 256);
    EXPECT_EQ(m_app.RealizeAppPalette(nullptr, FALSE), 0u);
    // A failed load does not keep the earlier palette: the 256 entries from the skin are gone
    // afterwards.
    EXPECT_FALSE(m_app.LoadAppPalette(4242));
    EXPECT_TRUE(m_app.GetAppPalette().isEmpty());
}

TEST_F(HaldenAppTest, ProfileColoursAndNumbers)
{
    ASSERT_TRUE(m_app.WriteProfileString("Panel", "Colour", "255, 255, 128"));
    ASSERT_TRUE(m_app.WriteProfileString("Panel", "Wrapped", "256, 257, -1"));
    ASSERT_TRUE(m_app.WriteProfileString("Panel", "Empty", ""));
    ASSERT_TRUE(m_app.WriteProfileString("Panel", "Broken", "red"));
    ASSERT_TRUE(m_app.WriteProfileString("BalloonHelp", "WaitTime", "750"));
    // Red is the lowest byte and blue the third: 255, 255, 128 gives 0x80 for blue, then FF, FF.
    EXPECT_EQ(m_app.GetProfileColor("Panel", "Colour", 7), 0x80FFFFu);
    // Each part keeps its low byte only: 256 becomes 00, 257 becomes 01 and -1 becomes FF.
    EXPECT_EQ(m_app.GetProfileColor("Panel", "Wrapped", 7), 0xFF0100u);
    EXPECT_EQ(m_app.GetProfileColor("Panel", "Empty", 7), 7u);
    EXPECT_EQ(m_app.GetProfileColor("Panel", "Missing", 7), 7u);
    EXPECT_EQ(m_app.GetProfileColor("Panel", "Broken", 7), 7u);
    EXPECT_EQ(m_app.GetProfileLong("BalloonHelp", "WaitTime", 500), 750);
    EXPECT_EQ(m_app.GetProfileLong("BalloonHelp", "Missing", 500), 500);
    // Unlike the colour reader, the number reader uses its default only for a missing key; text
    // without digits reads as 0, not 500.
    EXPECT_EQ(m_app.GetProfileLong("Panel", "Broken", 500), 0);

    // The profile is the file "KXAPP.INI" of the data directory.
    QFile ini(m_dir.Path("data/KXAPP.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("WaitTime=750"));
}

TEST_F(HaldenAppTest, VersionInfoOfAModule)
{
    CVersionInfo info(CResourceModuleLocator::Resolve("kexora.kxr"));
    EXPECT_TRUE(info.HasVersion());
    EXPECT_EQ(info.GetProductMajor(), KX_VERSION_MAJOR);
    EXPECT_EQ(info.GetProductMinor(), KX_VERSION_MINOR);
    EXPECT_EQ(info.GetProductBuild(), 0);
    EXPECT_FALSE(info.IsPreRelease());
    EXPECT_EQ(info.GetLanguage(), 0x409);
    EXPECT_EQ(info.GetString("ProductName"), "Marbek Kexora");
    // An unknown name gives the same empty text as a file without version data, so HasVersion() is
    // what tells the two apart.
    EXPECT_EQ(info.GetString("NoSuchValue"), "");

    CVersionInfo none(path("missing.kxr"));
    EXPECT_FALSE(none.HasVersion());
    EXPECT_EQ(none.GetProductMajor(), 0);
    EXPECT_FALSE(none.IsPreRelease());
    EXPECT_EQ(none.GetString("ProductName"), "");
}
