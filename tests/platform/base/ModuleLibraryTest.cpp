// The loader of the libraries loaded at run time: a module's export found and called, a missing
// file and a module that does not fit the program refused at load with the loader's reason, and
// a library unloaded with its owner or kept for the process; a system library found by its name.
#include "platform/base/CModuleLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

using kx::CModuleLibrary;

namespace {

bool isLoaded(const char* path)
{
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(ModuleLibrary, AModulesExportIsFoundAndAnExportItLacksIsNot)
{
    auto module = CModuleLibrary::Load(KX_TEST_MODULE, CModuleLibrary::Unload::WithOwner);
    ASSERT_TRUE(module.ok()) << module.error();
    EXPECT_EQ(module.value().GetPath(), KX_TEST_MODULE);
    const auto answer = module.value().Find<int (*)()>("kxTestModuleAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(module.value().Find("kxNoSuchExport"), nullptr);
}

TEST(ModuleLibrary, AFileThatCannotBeLoadedIsRefusedWithTheLoadersReason)
{
    struct Case
    {
        const char* what;
        std::string path;
        std::string named; // what the reason names
    };
    const Case cases[] = {
        {"a missing file", "/nonexistent/kexora-module.so", "/nonexistent/kexora-module.so"},
        {"a module that needs what the program lacks", KX_TEST_MODULE_NEEDING_THE_PROGRAM,
         "kxNotInAnyProgram"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto module = CModuleLibrary::Load(c.path, CModuleLibrary::Unload::WithOwner);
        ASSERT_FALSE(module.ok());
        EXPECT_NE(module.error().find(c.named), std::string::npos) << module.error();
    }
}

TEST(ModuleLibrary, ALibraryGoesWithItsOwnerOrStaysForTheProcess)
{
    {
        auto first = CModuleLibrary::Load(KX_TEST_MODULE, CModuleLibrary::Unload::WithOwner);
        ASSERT_TRUE(first.ok()) << first.error();
        // Moved, it is unloaded once, by the owner it moved to.
        CModuleLibrary owner = std::move(first).value();
        EXPECT_TRUE(isLoaded(KX_TEST_MODULE));
    }
    EXPECT_FALSE(isLoaded(KX_TEST_MODULE));

    {
        auto kept = CModuleLibrary::Load(KX_TEST_MODULE, CModuleLibrary::Unload::Never);
        ASSERT_TRUE(kept.ok()) << kept.error();
    }
    EXPECT_TRUE(isLoaded(KX_TEST_MODULE));
}

TEST(ModuleLibrary, ASystemLibraryIsFoundByItsNameOrRefusedWithTheLoadersReason)
{
    // libsndfile, which the sound files load at their first use; this test is not linked with it.
    auto found = CModuleLibrary::LoadSystem("libsndfile.so.1");
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_NE(found.value().Find("sf_open"), nullptr);
    EXPECT_TRUE(isLoaded("libsndfile.so.1"));

    const auto missing = CModuleLibrary::LoadSystem("libkexora-none.so.1");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("libkexora-none.so.1"), std::string::npos) << missing.error();
}
