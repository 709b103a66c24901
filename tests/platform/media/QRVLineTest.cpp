// The media framework driven directly against a far end in the same event loop: calls, prompt
// lists, touch tones, recordings, faxes both ways and numeric pages. The far end sets the pace:
// it answers every frame it hears with its next one, so each call runs far faster than real time.
#include "platform/media/QRVLine.h"

#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/ToneGenerator.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineProvider.h"
#include "platform/media/QRVApp.h"
#include "platform/media/QRVBlock.h"
#include "platform/media/QRVCall.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVPage.h"
#include "platform/media/QRVTypes.h"
#include "platform/media/QRVWave.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "platform/win/CWnd.h"
#include "platform/win/Wait.h"
#include "tests/platform/dsp/FaxPages.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A hidden window that keeps every message it receives.
class MessageLog : public CWnd
{
public:
    std::vector<MSG> m_messages;
    std::vector<MSG> of(UINT message) const
    {
        std::vector<MSG> found;
        for (const MSG& m : m_messages)
            if (m.message == message)
                found.push_back(m);
        return found;
    }
    bool has(UINT message) const { return !of(message).empty(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER)
            m_messages.push_back({GetSafeHwnd(), message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The far end: answers each frame of the system with the next frame of its source.
struct FarEnd
{
    CLineFarEnd line;
    bool ready = false;
    bool answered = false;
    QString dialled;
    std::vector<std::int16_t> heard;
    std::function<LineAudioFrame(const LineAudioFrame&)> source = [](const LineAudioFrame&) {
        return LineAudioFrame{};
    };
    int framesLeft = 50 * 120; // two minutes of line time at most

    FarEnd()
    {
        QObject::connect(&line, &CLineFarEnd::ready, [this] { ready = true; });
        QObject::connect(&line, &CLineFarEnd::answered, [this] { answered = true; });
        QObject::connect(&line, &CLineFarEnd::dialled, [this](const QString& n) { dialled = n; });
        QObject::connect(&line, &CLineFarEnd::audioReceived, [this](const LineAudioFrame& f) {
            heard.insert(heard.end(), f.begin(), f.end());
            if (--framesLeft > 0)
                line.sendAudio(source(f));
        });
    }
    void start() { line.sendAudio(source(LineAudioFrame{})); }
};

bool waitFor(const std::function<bool()>& condition)
{
    return kx::WaitUntil(condition, 5000ms) == kx::WaitResult::Satisfied;
}

void writeTone(const std::string& path, int hz, int ms)
{
    kx::dsp::ToneGenerator tone(hz, -10, ms);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(ms * 8));
    tone.generate(samples);
    auto writer = kx::sound::SoundFileWriter::create(path, kx::sound::RecordFormat::Pcm16);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer.value()->write(samples).ok());
    ASSERT_TRUE(writer.value()->commit().ok());
}

// Samples from the first sound heard to the last.
std::size_t loudSamples(const std::vector<std::int16_t>& samples)
{
    auto loud = [](std::int16_t s) { return s != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return first == samples.end() ? 0 : static_cast<std::size_t>(last.base() - first);
}

class MediaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(
            m_app.Initialize("Kexora", m_dir.path().toStdString(), m_dir.path().toStdString()));
        ASSERT_TRUE(m_window.CreateHidden().ok());
        m_line = QRVLine::New(kDefaultLineName);
        ASSERT_TRUE(m_line);
        ASSERT_TRUE(m_line->Open(m_window.GetSafeHwnd(), 4, 0x2E));
        ASSERT_TRUE(m_far.line
                        .open(CLineProvider::socketPath(m_dir.path(),
                                                        QString::fromLatin1(kDefaultLineName)))
                        .ok());
        ASSERT_TRUE(waitFor([&] { return m_far.ready; }));
    }
    void TearDown() override
    {
        m_line.reset();
        m_app.Shutdown();
        EXPECT_EQ(QRVBlock::Count(), 0u);
    }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    // An incoming call, rung `rings` times with caller ID and picked up.
    void answeredCall(int rings = 1, DWORD media = kLineMediaInteractiveVoice)
    {
        for (int i = 1; i <= rings; ++i)
            m_far.line.sendRing(i, media);
        m_far.line.sendCallerId("5550100", "Ada Lovelace");
        ASSERT_TRUE(waitFor([&] {
            return static_cast<int>(m_window.of(MSGID_QRV_RING).size()) == rings &&
                   m_window.has(MSGID_QRV_CALLER_ID);
        }));
        ASSERT_EQ(m_line->Pickup(0), QRV_OK);
        ASSERT_TRUE(waitFor([&] { return m_far.answered && m_window.has(MSGID_QRV_CONNECTED); }));
    }
    // The system calls the waiting far end, which answers.
    void farEndStandsBy()
    {
        m_far.line.sendStandby();
        QObject::connect(&m_far.line, &CLineFarEnd::dialled, [this] {
            m_far.line.sendAnswer();
            m_far.start();
        });
        ASSERT_TRUE(waitFor([&] {
            return m_app.GetLineProvider()->line(kDefaultLineName).value()->isFarEndWaiting();
        }));
    }
    bool stopped(LPARAM handle, WPARAM* reason = nullptr)
    {
        for (const MSG& m : m_window.of(MSGID_QRV_STREAM_STOPPED))
            if (m.lParam == handle) {
                if (reason)
                    *reason = m.wParam;
                return true;
            }
        return false;
    }
    int stopCount(LPARAM handle) const
    {
        int n = 0;
        for (const MSG& m : m_window.of(MSGID_QRV_STREAM_STOPPED))
            n += m.lParam == handle ? 1 : 0;
        return n;
    }

    QTemporaryDir m_dir;
    QRVApp m_app;
    MessageLog m_window;
    std::unique_ptr<QRVLine> m_line;
    FarEnd m_far;
};

} // namespace

TEST_F(MediaTest, IncomingCallRingsWithCallerIdAndPlaysAPromptListAsOneStream)
{
    answeredCall(3);
    const auto rings = m_window.of(MSGID_QRV_RING);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LOWORD(rings[static_cast<std::size_t>(i)].wParam), i + 1);
    EXPECT_EQ(reinterpret_cast<QRVCall*>(rings[0].lParam)->GetMediaMode(),
              kLineMediaInteractiveVoice);
    const WPARAM block = m_window.of(MSGID_QRV_CALLER_ID)[0].wParam;
    const std::vector<BYTE>* id = QRVBlock::Lock(block);
    ASSERT_NE(id, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(id->data() + 4), "5550100");
    EXPECT_STREQ(reinterpret_cast<const char*>(id->data() + 132), "Ada Lovelace");
    QRVBlock::Free(block);
    EXPECT_FALSE(m_line->IsOnHook());

    writeTone(path("a.wav"), 440, 200);
    writeTone(path("c.wav"), 1200, 300);
    auto wave = QRVWave::New(m_line.get());
    // b.wav does not exist: it is skipped, the list plays on.
    ASSERT_EQ(wave->OpenPlayback(m_line.get(),
                                 path("a.wav") + "|" + path("b.wav") + "|" + path("c.wav"), 0,
                                 m_window.GetSafeHwnd()),
              QRV_OK);
    EXPECT_EQ(wave->GetLength(), 0u); // 200 ms, in whole seconds
    ASSERT_EQ(wave->Play(), QRV_OK);
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_NEAR(static_cast<double>(loudSamples(m_far.heard)), 500.0 * 8, 40.0);
    EXPECT_EQ(stopCount(wave->GetHandle()), 1);
}

TEST_F(MediaTest, TouchTonesOverTheGreetingArriveAsDigitCodes)
{
    answeredCall();
    writeTone(path("greeting.wav"), 440, 2000);
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenPlayback(m_line.get(), path("greeting.wav"), 0, m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(wave->Play(), QRV_OK);
    kx::dsp::DtmfGenerator keys;
    ASSERT_TRUE(keys.queue("1*#09").ok());
    m_far.source = [&](const LineAudioFrame&) {
        LineAudioFrame f;
        keys.generate(f);
        return f;
    };
    m_far.start();
    ASSERT_TRUE(waitFor([&] { return m_window.of(MSGID_QRV_DTMF).size() == 5; }));
    std::vector<WPARAM> codes;
    for (const MSG& m : m_window.of(MSGID_QRV_DTMF))
        codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{1, 11, 12, 10, 9}));

    // Stop: exactly one stopped message, a late second Stop adds none.
    const LPARAM handle = wave->GetHandle();
    EXPECT_EQ(wave->Stop(), QRV_OK);
    EXPECT_EQ(wave->Stop(), QRV_OK);
    ASSERT_TRUE(waitFor([&] { return stopped(handle); }));
    wave.reset();
    EXPECT_EQ(QRVStream::FromHandle(handle), nullptr);
    auto next = QRVWave::New(m_line.get());
    EXPECT_NE(next->GetHandle(), handle); // a late message never names the new stream
    EXPECT_EQ(stopCount(handle), 1);
}

TEST_F(MediaTest, RecordingStopsOnSilenceAfterTheBeepAndKeepsTheFile)
{
    answeredCall();
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenRecord(m_line.get(), path("msg.wav"), "CCITT A-Law", 60, TRUE, 1, 3, 4,
                               m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(wave->StartRecord(), QRV_OK);
    kx::dsp::ToneGenerator voice(700, -15, 400 + 500); // after the 400 ms beep: 500 ms of voice
    m_far.source = [&](const LineAudioFrame&) {
        LineAudioFrame f;
        voice.generate(f);
        return f;
    };
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_TRUE(m_window.has(MSGID_QRV_SILENCE));
    EXPECT_EQ(wave->CloseRecord(), QRV_OK);
    // The far end heard the beep first.
    EXPECT_GE(loudSamples(m_far.heard), 300u * 8);
    auto file = kx::sound::SoundFileReader::open(path("msg.wav"));
    ASSERT_TRUE(file.ok());
    // 500 ms of voice and 1 s of silence, give or take the meter's decay.
    EXPECT_NEAR(static_cast<double>(file.value().fileFrames()), 1.5 * 8000, 800.0);
}

TEST_F(MediaTest, RecordingStopsWhenTheFarEndHangsUp)
{
    answeredCall();
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenRecord(m_line.get(), path("msg.wav"), "", 0, FALSE, 5, 12, 4,
                               m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(wave->StartRecord(), QRV_OK);
    kx::dsp::ToneGenerator voice(700, -15, 10000);
    int frames = 0;
    m_far.source = [&](const LineAudioFrame&) {
        LineAudioFrame f;
        voice.generate(f);
        if (++frames == 50)
            m_far.line.sendHangup(LineDisconnectMode::Normal);
        return f;
    };
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    ASSERT_TRUE(waitFor([&] { return m_window.has(MSGID_QRV_DISCONNECTED); }));
    EXPECT_EQ(m_window.of(MSGID_QRV_DISCONNECTED)[0].wParam, 0x01u);
    EXPECT_TRUE(m_line->IsOnHook());
    auto file = kx::sound::SoundFileReader::open(path("msg.wav"));
    ASSERT_TRUE(file.ok());
    EXPECT_NEAR(static_cast<double>(file.value().fileFrames()), 49 * 160.0, 320.0);
}

TEST_F(MediaTest, TwoPageFaxFromTheFarEndArrivesAsTwoPageTiff)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("out.tif"), 2));
    auto sender = kx::dsp::FaxTerminal::createSender(
        {kx::dsp::FaxTerminal::Role::Calling, "FAR END 1", ""}, path("out.tif"), {});
    ASSERT_TRUE(sender.ok());
    answeredCall(1, kLineMediaG3Fax);
    EXPECT_EQ(reinterpret_cast<QRVCall*>(m_window.of(MSGID_QRV_RING)[0].lParam)->GetMediaMode(),
              kLineMediaG3Fax);

    auto fax = QRVFax::New(m_line.get());
    ASSERT_EQ(fax->OpenReceive(path("in.tif"), "555 0199", m_window.GetSafeHwnd()), QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    m_far.source = [&](const LineAudioFrame& in) {
        LineAudioFrame out;
        sender.value()->process(in, out);
        return out;
    };
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_DONE);
    EXPECT_EQ(kx::test::tiffPageCount(path("in.tif")), 2);
    EXPECT_EQ(m_window.of(MSGID_QRV_FAX_PAGE).size(), 2u);
    const auto ids = m_window.of(MSGID_QRV_FAX_REMOTE_ID);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(QRVBlock::Lock(ids[0].wParam)->data()), "FAR END 1");
    QRVBlock::Free(ids[0].wParam);
    EXPECT_EQ(sender.value()->remoteId(), "555 0199");
}

TEST_F(MediaTest, FaxSentByTheSystemArrivesAtTheFarEnd)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("out.tif"), 2));
    auto receiver = kx::dsp::FaxTerminal::createReceiver(
        {kx::dsp::FaxTerminal::Role::Answering, "FAR END 2", ""}, path("far.tif"), {});
    ASSERT_TRUE(receiver.ok());
    m_far.source = [&](const LineAudioFrame& in) {
        LineAudioFrame out;
        receiver.value()->process(in, out);
        return out;
    };
    farEndStandsBy();

    auto fax = QRVFax::New(m_line.get());
    ASSERT_EQ(fax->OpenSend(path("out.tif"), "555 0199", "5550142", "", "", "Kexora", "",
                            m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
    EXPECT_EQ(m_far.dialled, "5550142");
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_DONE);
    EXPECT_EQ(fax->GetRemoteId(), "FAR END 2");
    ASSERT_TRUE(waitFor([&] { return receiver.value()->finished(); }));
    EXPECT_EQ(receiver.value()->outcome(), kx::dsp::FaxTerminal::Outcome::Done);
    EXPECT_EQ(receiver.value()->remoteId(), "555 0199");
    EXPECT_EQ(kx::test::tiffPageCount(path("far.tif")), 2);
    for (const MSG& m : m_window.of(MSGID_QRV_FAX_REMOTE_ID))
        QRVBlock::Free(m.wParam);
}

TEST_F(MediaTest, StoppedFaxIsNeverReportedDone)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("out.tif"), 2));
    answeredCall();
    auto fax = QRVFax::New(m_line.get());
    ASSERT_EQ(fax->OpenSend(path("out.tif"), "1", "", "", "", "", "", m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    m_far.start(); // the far end stays silent: no fax machine there
    ASSERT_TRUE(waitFor([&] { return m_far.heard.size() > 8000; }));
    EXPECT_EQ(fax->Stop(), QRV_OK);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_ERROR);
    EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_STOPPED);
    EXPECT_EQ(stopCount(fax->GetHandle()), 1);
}

TEST_F(MediaTest, NumericPageReachesTheFarEndAsItsDigits)
{
    kx::dsp::DtmfReceiver keys;
    std::string digits;
    m_far.source = [&](const LineAudioFrame& in) {
        digits += keys.process(in);
        return LineAudioFrame{};
    };
    farEndStandsBy();
    auto page = QRVPage::New(m_line.get());
    EXPECT_EQ(page->OpenSend("5550177", "", "", "12x", 1, 1, m_window.GetSafeHwnd()),
              QRVERR_BAD_INPUT);
    ASSERT_EQ(page->OpenSend("5550177", "", "", "555-0123 #", 1, 1, m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(page->Start(), QRV_OK);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(page->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_EQ(m_far.dialled, "5550177");
    ASSERT_TRUE(waitFor([&] { return digits.size() >= 8; }));
    EXPECT_EQ(digits, "5550123#");
}

TEST_F(MediaTest, PlaceholderLineAndMissingFilesFailClearly)
{
    auto placeholder = QRVLine::New("");
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->Open(m_window.GetSafeHwnd(), 4, 0x2E));
    EXPECT_TRUE(placeholder->IsOnHook());
    EXPECT_EQ(placeholder->Pickup(0), QRVERR_NO_DEVICE);
    EXPECT_EQ(QRVLine::New("No Such Line"), nullptr);

    auto wave = QRVWave::New(m_line.get());
    EXPECT_EQ(wave->OpenPlayback(m_line.get(), path("none.wav"), 0, m_window.GetSafeHwnd()),
              QRVERR_NO_FILE);
    writeTone(path("a.wav"), 440, 200);
    auto onHook = QRVWave::New(m_line.get());
    ASSERT_EQ(onHook->OpenPlayback(m_line.get(), path("a.wav"), 0, m_window.GetSafeHwnd()), QRV_OK);
    EXPECT_EQ(onHook->Play(), QRVERR_NO_CALL);
    // No sound device handed in: the computer's playback says so, the length is still known.
    auto device = QRVWave::New(m_line.get());
    ASSERT_EQ(device->OpenPlaybackDevice(-1, path("a.wav"), 0, HWND{}), QRV_OK);
    EXPECT_EQ(device->Play(), QRVERR_NO_DEVICE);
    EXPECT_EQ(m_line->GenerateDigits("123"), QRVERR_NO_CALL);
}
