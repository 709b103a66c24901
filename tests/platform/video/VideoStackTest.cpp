/*
 * Checks that the installed loader gives null for three module paths, and that MissingRequired
 * lists an export table's empty entries by name, leaving out the optional one.
 */
#include "platform/video/CVideoStackLoader.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoStack, InstalledLoaderHasNoFirstGenerationAndNoStackWhereTheModuleIsNot)
{
    for (const char* path : {"/opt/video/KXC.DLL", "/opt/video/JUX.DLL", "/opt/video/JUX20.DLL"})
        EXPECT_EQ(CVideoStackLoader::Installed().Load(path), nullptr) << path;
}

TEST(VideoStack, MissingRequiredNamesEveryEmptyEntryButTheOptionalOne)
{
    kxvideo::JUX2Exports jux2;
    // The sizes are exact, so adding or dropping a required export means changing them.
    EXPECT_EQ(kxvideo::MissingRequired(jux2).size(), 23u);
    jux2.MoveVideo = [] { return 0; };
    const auto missing = kxvideo::MissingRequired(jux2);
    EXPECT_EQ(missing.size(), 22u);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "JUX2_MoveVideo"), 0);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "JUX2_GetPauseVideoSetting"), 0);

    kxvideo::KXCExports kxc;
    EXPECT_EQ(kxvideo::MissingRequired(kxc).size(), 10u);
    kxvideo::JUXExports jux;
    // Launch is filled first, so the 6 counts the other required entries.
    jux.Launch = [] { return 1; };
    EXPECT_EQ(kxvideo::MissingRequired(jux).size(), 6u);
}

} // namespace
