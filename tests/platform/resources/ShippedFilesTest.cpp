// Where a program finds the files that come with it: the build's copies for a program of the
// build tree, its prefix's share/kexora-program for any other, wherever that prefix lies.
#include "platform/resources/CShippedFiles.h"

#include <gtest/gtest.h>

TEST(ShippedFiles, ABuildTreeProgramUsesTheBuildsFilesAndAnyOtherItsPrefixs)
{
    const std::string build = KX_BUILD_TREE;
    const struct
    {
        std::string program;
        std::string expected;
    } cases[] = {
        {build + "/app/main", KX_BUILD_DATA_DIR},
        {build + "/tests/platform/resources", KX_BUILD_DATA_DIR},
        {"/usr/bin", "/usr/share/kexora-program"},
        // Beside the user's data folder (~/.local/share/kexora), never in it.
        {"/home/ada/.local/bin", "/home/ada/.local/share/kexora-program"},
        // A folder beside the build tree whose name only begins like it is not in it.
        {build + "-install/bin", build + "-install/share/kexora-program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(CShippedFiles::DirectoryFor(c.program), c.expected);
    }
    // This test is a program of the build tree.
    EXPECT_EQ(CShippedFiles::Path("prompts"), std::string(KX_BUILD_DATA_DIR) + "/prompts");
}
