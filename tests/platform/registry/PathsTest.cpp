/*
 * Checks how the data and configuration directories are chosen from the environment, and how a
 * directory is created with its parents. Expected paths change within one process, so the path
 * functions have to read the environment on each call.
 */
#include "platform/registry/KxPaths.h"
#include "tests/support/EnvGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(KxPaths, OverridesComeFirstThenXdgThenHome)
{
    QTemporaryDir dir;
    {
        // The doubled and the trailing slash are on purpose: the result must be the tidy path
        // ending in "/data".
        EnvGuard data("KEXORA_DATA_DIR", dir.path().toUtf8() + "//data/");
        EnvGuard config("KEXORA_CONFIG_DIR", dir.path().toUtf8() + "/config");
        EXPECT_EQ(kx::dataDirectory(), dir.path().toStdString() + "/data");
        EXPECT_EQ(kx::configDirectory(), dir.path().toStdString() + "/config");
    }
    {
        // An empty override does not count as set, so the XDG variables decide.
        EnvGuard data("KEXORA_DATA_DIR", QByteArray());
        EnvGuard config("KEXORA_CONFIG_DIR", QByteArray());
        EnvGuard xdgData("XDG_DATA_HOME", dir.path().toUtf8() + "/xdata");
        EnvGuard xdgConfig("XDG_CONFIG_HOME", dir.path().toUtf8() + "/xconfig");
        // An XDG directory is shared by programs, so "kexora" is appended to it; an override is
        // used without that addition.
        EXPECT_EQ(kx::dataDirectory(), dir.path().toStdString() + "/xdata/kexora");
        EXPECT_EQ(kx::configDirectory(), dir.path().toStdString() + "/xconfig/kexora");
    }
    {
        EnvGuard data("KEXORA_DATA_DIR", QByteArray());
        EnvGuard xdgData("XDG_DATA_HOME", QByteArray());
        EXPECT_EQ(kx::dataDirectory(), QDir::homePath().toStdString() + "/.local/share/kexora");
    }
}

TEST(KxPaths, EnsureDirectoryCreatesParentsAndReportsFailure)
{
    QTemporaryDir dir;
    const std::string strPath = dir.path().toStdString() + "/a/b/c";
    // None of a, b and c exists yet, so one call has to make three levels.
    ASSERT_TRUE(kx::ensureDirectory(strPath).ok());
    EXPECT_TRUE(QDir(QString::fromStdString(strPath)).exists());
    // A file where a parent directory should be.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // Opening for writing is what creates the file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto result = kx::ensureDirectory(dir.path().toStdString() + "/file/sub");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), kx::PathError::CannotCreate);
}

} // namespace
