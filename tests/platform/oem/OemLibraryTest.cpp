/*
 * Checks how the two device libraries are found, bound and called through their wrappers
 * COsdLibrary and CPxaLibrary. A test device stands in for the real libraries: it comes in
 * variants that lack certain exports, records the calls that reach it and can be given answers.
 * The tests bind a wrapper, call through it and compare the device's record with what the wrapper
 * answered. Without a successful Bind() the wrappers give fixed defaults instead. The last tests
 * cover where a library may be loaded from, which depends on the device directory named in the
 * registry.
 */
#include "OemTestDevice.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/oem/COsdLibrary.h"
#include "platform/oem/CPxaLibrary.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::oem;
using kx::test::COemTestDevice;
using kx::test::OemDeviceVariant;

namespace {

// Gives each test its own temporary directory, with the configuration and data directories
// pointing into it. The data directory is created at once because a later test copies a library
// into it, and QFile::copy makes no directories.
class OemLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("KEXORA_CONFIG_DIR", m_dir.filePath("config").toUtf8());
        qputenv("KEXORA_DATA_DIR", m_dir.filePath("data").toUtf8());
        QDir().mkpath(m_dir.filePath("data"));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(OemLibraryTest, BindingFollowsTheVariantsExports)
{
    struct Case
    {
        OemDeviceVariant variant;
        bool osdBinds;
        bool statusReported;
        bool managerBinds;
    };
    // The cases tell required exports from optional ones. Lacking the application status export
    // only drops that call, while lacking terminate or client mode makes the whole Bind() of its
    // own library fail and leaves the other library's alone.
    const Case cases[] = {
        {OemDeviceVariant::Complete, true, true, true},
        {OemDeviceVariant::NoAppStatus, true, false, true},
        {OemDeviceVariant::NoTerminate, false, false, true},
        {OemDeviceVariant::NoClientModeExport, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.variant));
        COemTestDevice device(m_dir.filePath("devices"), c.variant);
        COsdLibrary osd;
        EXPECT_EQ(osd.Bind().ok(), c.osdBinds);
        EXPECT_EQ(osd.IsLoaded(), c.osdBinds);
        // Called even where binding failed: the wrapper must then do nothing, which the device's
        // count of 0 confirms.
        osd.OsdAppStatus(1, 2, 0);
        EXPECT_EQ(device.Calls("OsdAppStatus").size(), c.statusReported ? 1u : 0u);
        CPxaLibrary pxa;
        EXPECT_EQ(pxa.Bind().ok(), c.managerBinds);
        // A manager that failed to bind keeps none of its entry points.
        EXPECT_EQ(pxa.PxaRegisterApp(7, 0), c.managerBinds ? 0 : 1);
    }
}

TEST_F(OemLibraryTest, UnboundWrappersAnswerTheirDefaults)
{
    // No Bind() is called here, so each answer is the wrapper's own. The defaults differ by
    // function: 1 from the display calls, 0 from the status and timeout calls, 255 as the colour.
    COsdLibrary osd;
    EXPECT_EQ(osd.OsdAppStatus(1, 0, 0), 0);
    EXPECT_EQ(osd.OsdDisplayString(255, "IN USE", 0x403, 2), 1);
    EXPECT_EQ(osd.OsdDisplayNumber(255, 3, 0x300, 2), 1);
    EXPECT_EQ(osd.OsdDisplayBargraph(255, "PHONE VOLUME", 50, 10), 1);
    EXPECT_EQ(osd.OsdGetDefaultColor(), 255);
    EXPECT_FALSE(osd.OsdIsEnabled());
    EXPECT_FALSE(osd.OsdIsRunning());
    EXPECT_EQ(osd.OsdSetTimeout(1, 1), 0);
    EXPECT_EQ(osd.OsdReinitialize(), 1);
    osd.OsdTerminate();
    CPxaLibrary pxa;
    EXPECT_EQ(pxa.PxaRegisterApp(7, 0), 1);
    EXPECT_FALSE(pxa.PxaGetOsdPermitState(7));
    pxa.PxaNotifyClientMode(7, 1);
}

TEST_F(OemLibraryTest, BoundWrappersPassTheArgumentsAndAnswers)
{
    COemTestDevice device(m_dir.filePath("devices"), OemDeviceVariant::Complete);
    COsdLibrary osd;
    CPxaLibrary pxa;
    ASSERT_TRUE(osd.Bind().ok());
    ASSERT_TRUE(pxa.Bind().ok());
    // 5 differs from the unbound default of 1 and from the 0 seen above, so getting it back proves
    // that the answer came from the device.
    device.SetAnswer("PxaRegisterApp", 5);
    EXPECT_EQ(pxa.PxaRegisterApp(7, 1), 5);
    osd.OsdDisplayString(255, "MUTE", 3, 2);
    EXPECT_EQ(osd.OsdSetTimeout(0, 9), 0); // a zero first value is not passed on
    pxa.PxaNotifyClientMode(7, 0);
    // One list holds the calls to both libraries in order. The timeout call is missing from it,
    // and the client mode call arrives with a third argument of 0 that the caller did not pass.
    EXPECT_EQ(device.Calls(),
              (std::vector<std::string>{"PxaRegisterApp(7,1)", "OsdDisplayString(255,MUTE,3,2)",
                                        "PxaNotifyClientMode(7,0,0)"}));
    osd.Release();
    EXPECT_FALSE(osd.IsLoaded());
    // After Release() the wrapper is back to its default of 1, and the count staying at 3 shows
    // that the library was not reached.
    EXPECT_EQ(osd.OsdDisplayString(255, "MUTE", 3, 2), 1);
    EXPECT_EQ(device.Calls().size(), 3u);
}

TEST_F(OemLibraryTest, LibrariesLoadOnlyByAbsolutePathOutsideTheDataDirectory)
{
    struct Case
    {
        const char* name;
        QString installDir;  // where the device library lies
        QString registryDir; // the device directory the registry names
        OemLoadError error;
    };
    const QString devices = m_dir.filePath("devices");
    const QString inData = m_dir.filePath("data/devices");
    const Case cases[] = {
        {"in the data directory", inData, inData, OemLoadError::InDataDirectory},
        {"the data directory itself", m_dir.filePath("data"), m_dir.filePath("data"),
         OemLoadError::InDataDirectory},
        {"a relative directory", devices, "devices", OemLoadError::RelativeDirectory},
        {"not installed", devices, m_dir.filePath("empty"), OemLoadError::NotInstalled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COemTestDevice device(c.installDir, OemDeviceVariant::Complete);
        // Set after the device is created, so that the directory of this case is the one in force
        // when the library is opened.
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\Devices", "DeviceDirectory",
                                                 c.registryDir.toStdString()));
        // Open() tells the reason for the refusal; Bind() below must fail for the same directory.
        auto opened = COemModule::Open(kOsdLibraryName);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), c.error);
        COsdLibrary osd;
        EXPECT_FALSE(osd.Bind().ok());
        osd.OsdDisplayString(255, "IN USE", 0x403, 2);
        EXPECT_TRUE(device.Calls().empty());
    }
}

TEST_F(OemLibraryTest, ALinkIntoTheDataDirectoryIsRefused)
{
    // A library planted in the data directory, linked from the device directory.
    const QString planted = m_dir.filePath("data/qdvosd32.so");
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(COemTestDevice::LibraryPath(OemDeviceVariant::Complete)), planted));
    const QString devices = m_dir.filePath("devices");
    QDir().mkpath(devices);
    // The device directory itself is absolute and outside the data directory, so only following
    // the link to its target can reveal where the library really lies.
    ASSERT_TRUE(QFile::link(planted, devices + "/qdvosd32.so"));
    ASSERT_TRUE(
        kxhelpSetRegistryLocalString("\\Devices", "DeviceDirectory", devices.toStdString()));
    auto opened = COemModule::Open(kOsdLibraryName);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), OemLoadError::InDataDirectory);
}
