// The keyboard's server in the running kexora program, heard on a real sound device: the program
// starts with the keyboard module's registry keys and the test device library, another program
// posts the play key, and the run is heard on a PulseAudio null sink that the test starts in its
// own runtime directory. Each message and the prompt between them is one touch-tone digit, so
// the sink's monitor tells the order of the plays; the mailbox read back from disk tells what
// was marked read.
#include "KexoraProcessFixture.h"
#include "OemTestDevice.h"
#include "app/CKexApp.h"
#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/kxhelp/kxhelp.h"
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

    // A PulseAudio server with one null sink, reached through this test's runtime directory
    // only; the test is skipped when none starts.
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

    // The unread flags of the first mailbox's Inbox as a fresh start loads them, by sound file.
    std::map<std::string, bool> StoredUnread()
    {
        std::map<std::string, bool> unread;
        CKexApp app;
        if (!app.InitInstance())
            return unread;
        if (CMailboxDoc* mailbox = app.OpenMailbox(0, FALSE)) {
            for (const auto& child : mailbox->GetFolder(CFolder::kInbox)->GetChildList()) {
                const auto* incoming = dynamic_cast<const CIncoming*>(child.get());
                const auto* audio =
                    incoming ? dynamic_cast<const CAudio*>(incoming->GetFirstComponent()) : nullptr;
                if (audio)
                    unread[QFileInfo(QString::fromStdString(audio->m_strWaveFilename))
                               .fileName()
                               .toStdString()] = incoming->GetIncomingRecord().bUnread != FALSE;
            }
            app.CloseMailbox(0);
        }
        app.ExitInstance();
        return unread;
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
    EXPECT_EQ(kx::WaitUntil(
                  [] {
                      return NewMessagesFlag() == std::vector<BYTE>{0, 0, 0, 0};
                  },
                  30s),
              kx::WaitResult::Satisfied);
    Terminate(kexora);

    const std::map<std::string, bool> unread = StoredUnread();
    EXPECT_EQ(unread,
              (std::map<std::string, bool>{
                  {"message-1.wav", false}, {"message-2.wav", false}, {"message-3.wav", false}}));
}
