// A fresh data, configuration and runtime directory for every UI-support test, and the modules
// the build compiled.
#pragma once

#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        ASSERT_TRUE(kxhelpSetProductName("Marbek Kexora"));
    }

    // A path inside the test's directory.
    std::string path(const QString& name) const { return m_dir.Path(name).toStdString(); }

    // Byte for byte, so that names need not be UTF-8.
    static void writeFile(const std::string& file, const QByteArray& bytes = "data")
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr) << file;
        EXPECT_EQ(std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out),
                  static_cast<std::size_t>(bytes.size()));
        std::fclose(out);
    }

    static bool exists(const std::string& file)
    {
        struct stat st;
        return ::lstat(file.c_str(), &st) == 0;
    }

    TestIsolation m_dir;
};

// Makes a module current for the test's duration.
class ScopedModule
{
public:
    explicit ScopedModule(const char* name)
        : m_bLoaded(CResourceModuleStack::Process().LoadResourceLibrary(name))
    {
    }
    ~ScopedModule()
    {
        if (m_bLoaded)
            CResourceModuleStack::Process().FreeResourceLibrary();
    }
    ScopedModule(const ScopedModule&) = delete;
    ScopedModule& operator=(const ScopedModule&) = delete;
    bool Loaded() const { return m_bLoaded; }

private:
    bool m_bLoaded;
};
