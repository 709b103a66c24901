// The kexora program with an infrared module installed: start-up chooses the infrared server,
// publishes it and binds the device's library; another program's request reaches it.
#include "KexoraProcessFixture.h"
#include "OemTestDevice.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/kxhelp/CKxHelpSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "servers/OemProductChoice.h"

using kx::test::COemTestDevice;
using kx::test::OemDeviceVariant;

namespace {

// Sets up the registry, the device library and the phone book that the program will find, then
// checks what it does from outside. Except for the table case, which calls ChooseOemProduct in the
// test process, each test starts the program and sends requests through kexora-send. The evidence
// is the sender's exit code and printed answer, the list file the server writes, and the count of
// unavailable-device records in the log. Registry keys and the device must be in place before
// Start, because the choice of server is made at start-up.
class InfraredStartupTest : public kx::test::KexoraProcessFixture
{
protected:
    // The infrared module's product key and its mode id.
    static void InstallModule(BYTE modeId)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(
            kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvana\\OPX", "Version", "1"));
        // The id is the first of four bytes: mode id 9 is stored as 9, 0, 0, 0 and is expected
        // back as the number 9.
        const BYTE bytes[4] = {modeId, 0, 0, 0};
        ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\IR_Module", "MODE_ID", bytes));
    }

    // False after 20 seconds without the condition, so a program that hangs fails the test rather
    // than blocking it.
    static bool wait(const std::function<bool()>& condition)
    {
        return kx::WaitUntil(condition, std::chrono::seconds(20)) == kx::WaitResult::Satisfied;
    }

    // Waits for the program's "running" output, so a request sent afterwards does not race with
    // start-up.
    void Start() { m_kexora = &StartKexora(); }

    // What kexora-send reports: its exit code tells whether the window was found, its output
    // carries the server's own answer.
    struct Answer
    {
        int exitCode = -1;
        QByteArray output;
    };
    // The path travels as the request's string and the server writes the list there. An answer of
    // "0" alone does not prove that a file was written, so callers also look for the file.
    Answer AskForNames(const QString& path)
    {
        // A process of its own rather than the fixture's Start, which merges standard error into
        // the output; here the output must be the answer alone.
        QProcess send;
        send.setProcessEnvironment(m_env);
        send.start(KEXORA_SEND_PROGRAM,
                   {"--string", path, "Halden_Kexora_Infrared_Server", "KXQX_Get_ListOfNames"});
        EXPECT_TRUE(wait([&] { return send.state() == QProcess::NotRunning; }));
        return {send.exitCode(), send.readAllStandardOutput().trimmed()};
    }

    // kexora-send's answer to a request with a string for the window.
    QByteArray SendString(const char* window, const QString& text, const char* message)
    {
        QProcess send;
        send.setProcessEnvironment(m_env);
        send.start(KEXORA_SEND_PROGRAM, {"--string", text, window, message});
        EXPECT_TRUE(wait([&] { return send.state() == QProcess::NotRunning; }));
        return send.readAllStandardOutput().trimmed();
    }

    // Counts occurrences of the phrase in the whole log, so the result covers start-up and every
    // request so far; a log that cannot be opened counts as 0.
    int UnavailableLogRecords() const
    {
        QFile log(m_dir.Path("data/KEXORA.ERR"));
        return log.open(QIODevice::ReadOnly)
                   ? static_cast<int>(log.readAll().count("OEM device is unavailable"))
                   : 0;
    }

    // Not owned: the fixture's m_processes keeps the process and kills it if it still runs at the
    // end. Null until Start, and replaced by each further Start.
    QProcess* m_kexora = nullptr;
};

} // namespace

TEST_F(InfraredStartupTest, TheInstalledModulesServerAnswersAnotherProgram)
{
    InstallModule(7);
    // Must outlive the requests, so it stays in scope until the test ends.
    COemTestDevice device(m_dir.Path("devices"), OemDeviceVariant::Complete);
    Start();
    const QString names = m_dir.Path("names.txt");
    const Answer written = AskForNames(names);
    EXPECT_EQ(written.exitCode, 0);
    EXPECT_EQ(written.output, "0");
    EXPECT_TRUE(QFile::exists(names));
    // Another program names only absolute paths.
    const Answer relative = AskForNames("names.txt");
    EXPECT_EQ(relative.output, "1");
    EXPECT_EQ(UnavailableLogRecords(), 0);
}

TEST_F(InfraredStartupTest, WithoutItsLibraryTheServerStaysUnregisteredAndSaysSoOnce)
{
    InstallModule(7);
    // Names a directory where no COemTestDevice has put a library, so the module is installed but
    // its library cannot be found.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\Devices", "DeviceDirectory",
                                             m_dir.Path("devices").toStdString()));
    Start();
    const QString names = m_dir.Path("names.txt");
    const Answer answer = AskForNames(names);
    // The window still exists, since a missing one gives exit code 2. Only the absent file shows
    // that the request did nothing.
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(answer.output, "0");
    EXPECT_FALSE(QFile::exists(names));
    // Counted after the request, so it also shows that the request added no second record to the
    // one from start-up.
    EXPECT_EQ(UnavailableLogRecords(), 1);
}

TEST_F(InfraredStartupTest, ModeIdZeroMeansNoServer)
{
    // The product key and the library are both present, so the zero mode id is the only reason for
    // the missing window.
    InstallModule(0);
    COemTestDevice device(m_dir.Path("devices"), OemDeviceVariant::Complete);
    Start();
    EXPECT_EQ(AskForNames(m_dir.Path("names.txt")).exitCode, 2); // no such window
}

TEST_F(InfraredStartupTest, TheFirstInstalledProductDecides)
{
    using kx::oem::OemProduct;
    struct Case
    {
        const char* name;
        bool proxy;
        std::optional<BYTE> keyboardMode; // the keyboard key, with this "MODE_ID" when set
        bool keyboardKey;
        std::optional<BYTE> infraredMode;
        OemProduct product;
        int modeId;
    };
    // In the fifth row the keyboard key exists without a mode id: the search ends at the keyboard,
    // and the result is None and 0 although infrared has id 9. In the last row the proxy wins with
    // mode id 0, and the keyboard's 3 is ignored.
    const Case cases[] = {
        {"nothing", false, {}, false, {}, OemProduct::None, 0},
        {"infrared", false, {}, false, 9, OemProduct::Infrared, 9},
        {"infrared with mode id 0", false, {}, false, 0, OemProduct::None, 0},
        {"keyboard before infrared", false, 3, true, 9, OemProduct::Keyboard, 3},
        {"keyboard without a mode id hides infrared", false, {}, true, 9, OemProduct::None, 0},
        {"phone proxy first", true, 3, true, 9, OemProduct::PhoneProxy, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry for each case.
        const QString config = m_dir.Path(QString("config-%1").arg(&c - cases));
        QDir().mkpath(config);
        // The writes and ChooseOemProduct both run in this process, so its own environment is
        // enough; m_env matters only to started programs.
        qputenv("KEXORA_CONFIG_DIR", config.toUtf8());
        if (c.proxy) {
            ASSERT_TRUE(kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, kx::oem::kPhoneProxyKey,
                                                "Version", "1"));
        }
        if (c.keyboardKey) {
            ASSERT_TRUE(
                kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, kx::oem::kKeyboardKey, "Version", "1"));
        }
        if (c.keyboardMode) {
            const BYTE bytes[4] = {*c.keyboardMode, 0, 0, 0};
            ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\QX_Keyboard_Module", "MODE_ID", bytes));
        }
        if (c.infraredMode)
            InstallModule(*c.infraredMode);
        const kx::oem::OemProductChoice choice = kx::oem::ChooseOemProduct(CKxHelpSettings());
        EXPECT_EQ(choice.product, c.product);
        EXPECT_EQ(choice.nModeId, c.modeId);
    }
}

TEST_F(InfraredStartupTest, ThePhoneProxysServerWritesTheSpeedDialListWithOrWithoutItsLibrary)
{
    namespace L = AddrRecordLayout;
    ASSERT_TRUE(
        kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, kx::oem::kPhoneProxyKey, "Version", "1"));
    {
        // One speed-dial person in the phone book the program will open.
        CAddressBook book;
        // The book is filled and closed before Start, so the program loads finished files.
        ASSERT_TRUE(book.InitInstance(m_dir.Path("data").toStdString()).ok());
        ADDR_RECORD record;
        // SetSpeedDial below uses the id read back from the record, so it has to follow
        // AddToPhoneBook.
        record.SetDword(L::kEntryId, L::kNewPerson);
        SetRecordText(record, L::kNamePart1, L::kNameWidth, "Bob");
        ASSERT_TRUE(book.AddToPhoneBook({}, record).ok());
        ASSERT_TRUE(book.SetSpeedDial(record.GetDword(L::kEntryId), TRUE).ok());
        book.ExitInstance();
    }
    const char* window = "Halden_Kexora_PhoneProxy_Server";
    for (const bool bLibrary : {true, false}) {
        SCOPED_TRACE(bLibrary ? "with the library" : "without it");
        // Built only in the round with the library, and destroyed at the end of that round, after
        // the program has exited.
        std::optional<COemTestDevice> device;
        if (bLibrary)
            device.emplace(m_dir.Path("devices"), OemDeviceVariant::Complete);
        else
            ASSERT_TRUE(kxhelpSetRegistryLocalString("\\Devices", "DeviceDirectory",
                                                     m_dir.Path("none").toStdString()));
        Start();
        const QString list = m_dir.Path("speed.txt");
        // Without this the second round could pass on the list left by the first.
        QFile::remove(list);
        EXPECT_EQ(SendString(window, list, "FLSP_Get_ListOfNames"), "0");
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("1,Bob\r\n"));
        EXPECT_EQ(SendString(window, "speed.txt", "FLSP_Get_ListOfNames"), "1");
        EXPECT_EQ(SendString(window, "Nobody", "FLSP_Dial_NameOnList"), "1");
        // Three requests have been sent by now, yet the round without the library still has a
        // single record.
        EXPECT_EQ(UnavailableLogRecords(), bLibrary ? 0 : 1);
        m_kexora->terminate();
        ASSERT_TRUE(WaitForExit(*m_kexora));
        // Removed only after the program has exited, so the next round counts from zero.
        QFile::remove(m_dir.Path("data/KEXORA.ERR"));
    }
}
