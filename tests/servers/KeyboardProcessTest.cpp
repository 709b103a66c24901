// The keyboard's server in the running kexora program, on a real sound device: the program starts
// with the keyboard module's registry keys and the test device library, and another program posts
// the device's keys. The sound device is a PulseAudio server that the test starts in its own
// runtime directory, with a null sink to play on and a silent source for the speakerphone. Each
// message and the prompt between them is one touch-tone digit, so the sink's monitor tells the
// order of the plays; the mailbox read back from disk tells what was marked read and what a
// conversation recording holds.
#include "KexoraProcessFixture.h"
#include "OemTestDevice.h"
#include "app/CKexApp.h"
#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "servers/OemProductChoice.h"
#include "store/CAudio.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"

#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <functional>

using namespace std::chrono_literals;
using kx::test::COemTestDevice;
using kx::test::OemDeviceVariant;

namespace {

constexpr const char* kSink = "kx_null";

class KeyboardProcessTest : public kx::test::KexoraProcessFixture
{
protected:
    void SetUp() override
    {
        KexoraProcessFixture::SetUp();
        UseDirectory("KEXORA_PROMPT_DIR", "prompts");
        StartSoundServer();
    }

    // A PulseAudio server with a null sink and a null source, reached through this test's
    // runtime directory only; the test is skipped when none starts.
    void StartSoundServer()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            GTEST_SKIP() << "no sound server to play on: install the pulseaudio package";
        QDir().mkpath(m_dir.Path("pulse-home"));
        QProcessEnvironment env = m_env;
        env.insert("HOME", m_dir.Path("pulse-home"));
        QProcess& server = Start("pulseaudio",
                                 {"-n", "--daemonize=no", "--exit-idle-time=-1",
                                  "--use-pid-file=no", "-F", "/dev/null", "--log-level=info",
                                  QString("--load=module-null-sink sink_name=%1").arg(kSink),
                                  "--load=module-null-source source_name=kx_silence",
                                  "--load=module-native-protocol-unix auth-anonymous=1"},
                                 env);
        const auto started = [&] { return m_output[&server].contains("Daemon startup complete"); };
        kx::WaitUntil([&] { return started() || server.state() == QProcess::NotRunning; }, 20s);
        if (!started())
            GTEST_SKIP() << "the PulseAudio sound server did not start: "
                         << m_output[&server].constData();
    }

    // The keyboard module with its mode id, as its installer leaves it.
    static void InstallKeyboard()
    {
        ASSERT_TRUE(
            kxhelpSetRegistryString(HKEY_LOCAL_MACHINE, kx::oem::kKeyboardKey, "Version", "1"));
        const BYTE bytes[4] = {7, 0, 0, 0};
        ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\QX_Keyboard_Module", "MODE_ID", bytes));
    }

    // A sound file of one touch-tone digit between short silences.
    void WriteDigit(const QString& path, char digit)
    {
        kx::dsp::DtmfGenerator tones(200, 150);
        ASSERT_TRUE(tones.queue(std::string(1, digit)).ok());
        std::vector<std::int16_t> samples(800, 0);
        std::vector<std::int16_t> frame(160);
        while (!tones.idle()) {
            tones.generate(frame);
            samples.insert(samples.end(), frame.begin(), frame.end());
        }
        auto writer =
            kx::sound::SoundFileWriter::create(path.toStdString(), kx::sound::RecordFormat::Pcm16);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.value()->write(samples).ok());
        ASSERT_TRUE(writer.value()->commit().ok());
    }

    // The first mailbox, as a run before this one left it, with one sound message per digit
    // received in this order, each new or not.
    void StoreMessages(const std::vector<std::pair<char, bool>>& messages)
    {
        CKexApp app;
        ASSERT_TRUE(app.InitInstance());
        MAILBOX_RECORD record;
        ASSERT_EQ(app.CreateMailbox(record, TRUE), 0);
        ASSERT_EQ(app.AddMailbox(record), 0);
        CMailboxDoc* mailbox = app.OpenMailbox(0, FALSE);
        ASSERT_NE(mailbox, nullptr);
        DWORD id = 100;
        for (const auto& [digit, unread] : messages) {
            const QString file = m_dir.Path(QString("message-%1.wav").arg(digit));
            WriteDigit(file, digit);
            MSG_HEADER header;
            header.dwMessageId = ++id;
            header.dwFolderId = CFolder::kInbox;
            header.dwMailboxId = 0;
            header.originator.m_strName = "Caller";
            INCOMING_RECORD incoming;
            incoming.bUnread = unread ? TRUE : FALSE;
            incoming.timeReceived = CTime(1000000 + 60 * id);
            auto message = std::make_unique<CIncoming>(mailbox->Context(), header, incoming);
            auto audio = std::make_unique<CAudio>(COMPONENT_IDS{++id, header.dwMessageId});
            audio->m_strWaveFilename = file.toStdString();
            message->AddChild(std::move(audio));
            std::unique_ptr<CMessage> filed = std::move(message);
            ASSERT_EQ(mailbox->AddMessage(filed), 0);
        }
        mailbox->UpdateUnreadFlag();
        ASSERT_TRUE(mailbox->SaveModified());
        app.CloseMailbox(0);
        ASSERT_TRUE(app.GetMailboxData()->Save());
        ASSERT_TRUE(app.GetMailboxIndex()->Save());
        app.ExitInstance();
    }

    // Each message of a folder of the first mailbox with its first component when that is a
    // sound, as a fresh start loads them.
    static void ForEachStored(DWORD folder,
                              const std::function<void(const CMessage&, const CAudio*)>& visit)
    {
        CKexApp app;
        if (!app.InitInstance()) {
            ADD_FAILURE() << "the stored files do not load";
            return;
        }
        if (CMailboxDoc* mailbox = app.OpenMailbox(0, FALSE)) {
            for (const auto& child : mailbox->GetFolder(folder)->GetChildList()) {
                if (const auto* message = dynamic_cast<const CMessage*>(child.get()))
                    visit(*message, dynamic_cast<const CAudio*>(message->GetFirstComponent()));
            }
            app.CloseMailbox(0);
        }
        app.ExitInstance();
    }

    // The unread flags of the first mailbox's Inbox as a fresh start loads them, by sound file.
    static std::map<std::string, bool> StoredUnread()
    {
        std::map<std::string, bool> unread;
        ForEachStored(CFolder::kInbox, [&](const CMessage& message, const CAudio* audio) {
            const auto* incoming = dynamic_cast<const CIncoming*>(&message);
            if (incoming && audio)
                unread[QFileInfo(QString::fromStdString(audio->m_strWaveFilename))
                           .fileName()
                           .toStdString()] = incoming->GetIncomingRecord().bUnread != FALSE;
        });
        return unread;
    }

    // The touch-tone digits of each sound in the first mailbox's Conversation folder.
    static std::vector<std::string> StoredConversations()
    {
        std::vector<std::string> heard;
        ForEachStored(CFolder::kConversation, [&](const CMessage&, const CAudio* audio) {
            heard.push_back(audio ? DigitsIn(audio->m_strWaveFilename) : "(no sound)");
        });
        return heard;
    }
    static std::string DigitsIn(const std::string& file)
    {
        auto reader = kx::sound::SoundFileReader::open(file);
        if (!reader.ok())
            return "(unreadable)";
        kx::dsp::DtmfReceiver receiver;
        std::string digits;
        std::vector<std::int16_t> block(800);
        while (const std::size_t got = reader.value().read(block))
            digits += receiver.process(std::span(block).first(got));
        return digits;
    }

    // Listens to the sink's monitor as 8 kHz line audio from now on. What it hears arrives as
    // it is heard, so the waits below also run on it.
    void StartListening()
    {
        auto parec = std::make_unique<QProcess>();
        parec->setProcessEnvironment(m_env);
        QProcess* raw = parec.get();
        QObject::connect(raw, &QProcess::readyReadStandardOutput,
                         [this, raw] { m_heard += raw->readAllStandardOutput(); });
        parec->start("parec", {QString("--device=%1.monitor").arg(kSink), "--rate=8000",
                               "--channels=1", "--format=s16le", "--latency-msec=20", "--raw"});
        ASSERT_TRUE(parec->waitForStarted(10000)) << "parec (pulseaudio-utils) did not start";
        m_processes.push_back(std::move(parec));
    }
    // The touch-tone digits heard so far. A stutter of a loaded sound server can split one tone
    // in two, so a digit heard again at once counts once: no two sounds of a run are the same.
    std::string Heard() const
    {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(m_heard.size()) / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), m_heard.constData(), samples.size() * 2);
        kx::dsp::DtmfReceiver receiver;
        std::string digits = receiver.process(samples);
        digits.erase(std::unique(digits.begin(), digits.end()), digits.end());
        return digits;
    }

    static std::optional<std::vector<BYTE>> NewMessagesFlag()
    {
        return kxhelpGetRegistryLocalBinary("\\QX_Keyboard_Module", "NEW_MESSAGES");
    }

    QByteArray m_heard;
};

} // namespace

TEST_F(KeyboardProcessTest, ThePlayKeyPlaysTheNewMessagesInOrderWithThePromptBetween)
{
    InstallKeyboard();
    COemTestDevice device(m_dir.Path("devices"), OemDeviceVariant::Complete);
    WriteDigit(m_dir.Path("prompts/0375.wav"), '#');
    StoreMessages({{'1', true}, {'2', false}, {'3', true}});
    QProcess& kexora = StartKexora();
    // The start counted the new messages.
    EXPECT_EQ(NewMessagesFlag(), (std::vector<BYTE>{1, 0, 0, 0}));

    StartListening();
    EXPECT_EQ(Run(KEXORA_SEND_PROGRAM,
                  {"--post", "Halden_Kexora_Keyboard_Server", "HALDEN_TAM_MSG", "0", "2"}),
              0);
    std::string heard;
    kx::WaitUntil(
        [&] {
            heard = Heard();
            return heard.size() >= 4;
        },
        60s);
    EXPECT_EQ(heard, "1#3#") << "the old message is skipped; the prompt follows each message";
    // The step after the last prompt finds nothing new in any mailbox.
    EXPECT_TRUE(WaitLooking([] { return NewMessagesFlag() == std::vector<BYTE>{0, 0, 0, 0}; }));

    Terminate(kexora);

    const std::map<std::string, bool> unread = StoredUnread();
    EXPECT_EQ(unread,
              (std::map<std::string, bool>{
                  {"message-1.wav", false}, {"message-2.wav", false}, {"message-3.wav", false}}));
}

TEST_F(KeyboardProcessTest, TheRecordingKeyRecordsTheConversationIntoTheShownMailbox)
{
    InstallKeyboard();
    COemTestDevice device(m_dir.Path("devices"), OemDeviceVariant::Complete);
    // The line is known to record, so the panel does not warn about the modem first.
    ASSERT_TRUE(kxhelpSetRegistryString(
        HKEY_LOCAL_MACHINE,
        "SOFTWARE\\Marbek Coproration\\Marbek Kexora\\NBXMF\\MODEMCAPS\\Kexora Line 1", "Version",
        "1"));
    StoreMessages({});
    QProcess& kexora = StartKexora();
    const QString log = m_dir.Path("notifications.log");
    QProcess& watcher = Start(KX_DIALOG_CLIENT, {"--log", log, "KxWatcher"});
    ASSERT_TRUE(WaitForOutput(watcher, "ready"));
    const auto notified = [&](const char* line) {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
    };

    // A caller, at a person's pace: once answered, a pause, two digits, a pause, the hang-up.
    QProcess& caller = Start(KEXORA_LINE_PROGRAM, {"--realtime", "--rings", "6", "call", "--listen",
                                                   "2", "--tones", "47", "--listen", "2"});
    ASSERT_TRUE(kx::WaitUntil([&] { return notified("KxWatcher 1"); }, 60s) ==
                kx::WaitResult::Satisfied);
    // The phone key takes the call hands-free, and the recording key records it.
    EXPECT_EQ(Run(KEXORA_SEND_PROGRAM,
                  {"--post", "Halden_Kexora_Keyboard_Server", "HALDEN_PHONE_MSG", "5", "0"}),
              0);
    ASSERT_TRUE(kx::WaitUntil([&] { return notified("KxWatcher 3"); }, 30s) ==
                kx::WaitResult::Satisfied);
    EXPECT_EQ(Run(KEXORA_SEND_PROGRAM,
                  {"--post", "Halden_Kexora_Keyboard_Server", "HALDEN_TAM_MSG", "10", "0"}),
              0);
    ASSERT_TRUE(WaitForExit(caller));
    EXPECT_EQ(caller.exitCode(), 0) << Output(caller).toStdString();
    Terminate(kexora);

    EXPECT_EQ(StoredConversations(), std::vector<std::string>{"47"});
}
