/*
 * Checks the two calls that keep stored paths independent of where the data directory lies.
 * Collapsing replaces the directory at the start of a path with a macro, and expanding puts the
 * present directory back in its place. Both return an empty optional when the path is to stay as
 * it is, and the tables spell that out as nullopt. The last test covers the default directory,
 * which comes into being when it is first asked for.
 */
#include "KxHelpFixture.h"

#include <QDir>

namespace {

constexpr const char* kMacro = "<<DefDir>>";

struct MacroCase
{
    const char* pszPath;
    const char* pszDirectory;
    std::optional<std::string> result; // empty: the path stays as it is
};

TEST(PathMacro, CollapseReplacesTheDirectoryOnlyWhenThePathLiesBelowIt)
{
    // The directory must match whole names, so /data/kexora2 does not lie below /data/kexora, and
    // the case of letters counts. Slashes at the end of the directory are ignored, but one at the
    // end of the path is kept. Old forms lose their drive letter and get forward slashes; a bare
    // "a:" then matches nothing, while "/" still does.
    const MacroCase cases[] = {
        {"/data/kexora/00000003.mbx/A.WAV", "/data/kexora", "<<DefDir>>/00000003.mbx/A.WAV"},
        {"/data/kexora/00000003.mbx/A.WAV", "/data/kexora/", "<<DefDir>>/00000003.mbx/A.WAV"},
        {"/data/kexora/00000003.mbx/A.WAV", "/data/kexora//", "<<DefDir>>/00000003.mbx/A.WAV"},
        {"/data/kexora", "/data/kexora/", "<<DefDir>>"},
        {"/data/kexora/", "/data/kexora", "<<DefDir>>/"},
        {"/data/kexora2/x.wav", "/data/kexora", std::nullopt},
        {"/Data/Kexora/x.wav", "/data/kexora", std::nullopt},
        {"/elsewhere/x.wav", "/data/kexora", std::nullopt},
        {"relative/x.wav", "/data/kexora", std::nullopt},
        {"<<DefDir>>/x.wav", "/data/kexora", std::nullopt},
        {"\\data\\kexora\\x.wav", "/data/kexora", "<<DefDir>>/x.wav"},
        {"C:\\data\\kexora\\x.wav", "/data/kexora", "<<DefDir>>/x.wav"},
        {"/data/kexora/x.wav", "", std::nullopt},
        // A directory given in an old form is mapped before it is compared.
        {"/data/kexora/x.wav", "\\data\\kexora", "<<DefDir>>/x.wav"},
        {"/data/kexora/x.wav", "C:\\data\\kexora", "<<DefDir>>/x.wav"},
        {"C:/data/kexora/x.wav", "C:/data/kexora", "<<DefDir>>/x.wav"},
        {"a:/x.wav", "a:", std::nullopt},
        {"/x.wav", "/", "<<DefDir>>/x.wav"},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(std::string(c.pszPath) + " in " + c.pszDirectory);
        EXPECT_EQ(kxhelpCollapseMacro(c.pszPath, kMacro, c.pszDirectory), c.result);
    }
    // With an empty macro there would be nothing to expand later, so the path is left alone.
    EXPECT_EQ(kxhelpCollapseMacro("/data/kexora/x", "", "/data/kexora"), std::nullopt);
}

TEST(PathMacro, ExpandReplacesTheMacroAndMapsOldPaths)
{
    // Unlike collapsing, the macro is matched in any case, and a slash is added when a name
    // follows it directly. An old path without the macro still counts as changed, since its drive
    // letter and backslashes are mapped. With no directory to insert, the macro stays.
    const MacroCase cases[] = {
        {"<<DefDir>>/00000003.mbx/A.WAV", "/data/kexora", "/data/kexora/00000003.mbx/A.WAV"},
        {"<<DefDir>>/00000003.mbx/A.WAV", "/data/kexora/", "/data/kexora/00000003.mbx/A.WAV"},
        {"<<DefDir>>\\00000003.mbx\\A1B2C3D4.WAV", "/data/kexora",
         "/data/kexora/00000003.mbx/A1B2C3D4.WAV"},
        {"<<defdir>>/x.wav", "/data/kexora", "/data/kexora/x.wav"},
        {"<<DefDir>>", "/data/kexora", "/data/kexora"},
        {"<<DefDir>>x.wav", "/data/kexora", "/data/kexora/x.wav"},
        {"/elsewhere/x.wav", "/data/kexora", std::nullopt},
        {"DefDir/x.wav", "/data/kexora", std::nullopt},
        {"C:\\KEXORA\\OLD.WAV", "/data/kexora", "/KEXORA/OLD.WAV"},
        {"d:\\Mail\\00000001.mbx", "/data/kexora", "/Mail/00000001.mbx"},
        {"<<DefDir>>/x.wav", "", std::nullopt},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(std::string(c.pszPath) + " in " + c.pszDirectory);
        EXPECT_EQ(kxhelpExpandMacro(c.pszPath, kMacro, c.pszDirectory), c.result);
    }
}

TEST(PathMacro, CollapsedPathsFollowTheDirectoryWhenItMoves)
{
    // What is stored is "<<DefDir>>/00000001.mbx/G.WAV", which no longer mentions /old/place.
    const auto stored = kxhelpCollapseMacro("/old/place/00000001.mbx/G.WAV", kMacro, "/old/place");
    ASSERT_TRUE(stored);
    EXPECT_EQ(kxhelpExpandMacro(*stored, kMacro, "/new/home/kexora"),
              "/new/home/kexora/00000001.mbx/G.WAV");
}

TEST_F(KxHelpTest, DefaultDirectoryIsTheDataDirectoryCreatedOnDemand)
{
    const std::string strExpected = m_dir.Path(QStringLiteral("data")).toStdString();
    // The fixture leaves the directory absent; this check proves that the call below is what
    // creates it.
    EXPECT_FALSE(QDir(QString::fromStdString(strExpected)).exists());
    EXPECT_EQ(kxhelpGetDefaultDirectory(), strExpected);
    EXPECT_TRUE(QDir(QString::fromStdString(strExpected)).exists());
}

} // namespace
