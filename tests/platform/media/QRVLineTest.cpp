// The media framework driven directly against a far end in the same event loop: calls, prompt
// lists, touch tones, recordings, faxes both ways and numeric pages.
#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/ToneGenerator.h"
#include "platform/file/CDurableFile.h"
#include "platform/media/QRVCall.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVPage.h"
#include "platform/media/QRVWave.h"
#include "platform/sound/SoundFileReader.h"
#include "tests/platform/media/MediaFixture.h"
#include "tests/support/BareFaxSender.h"
#include "tests/support/FaxPages.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <map>
#include <set>
#include <spandsp.h>
#include <sys/inotify.h>
#include <unistd.h>

// Follows one call from its rings to the end of a prompt list. The ring message names the call by
// its handle, and the three files count as one stream with a single stopped message.
TEST_F(MediaTest, IncomingCallRingsWithCallerIdAndPlaysAPromptListAsOneStream)
{
    answeredCall(3);
    const auto rings = m_window.of(MSGID_QRV_RING);
    // The low word of wParam is the number of the ring, counted from 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LOWORD(rings[static_cast<std::size_t>(i)].wParam), i + 1);
    EXPECT_EQ(QRVCall::FromHandle(rings[0].lParam)->GetMediaMode(), kLineMediaInteractiveVoice);
    EXPECT_EQ(takeCallerId(m_window.of(MSGID_QRV_CALLER_ID)[0].wParam), "5550100/Ada Lovelace");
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
    // The far end starts exchanging frames only now, after Play, so it hears the prompts from
    // their first sample.
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    // 200 ms and 300 ms of tone at 8 samples a millisecond make 4000 loud samples, give or take 5
    // ms. Losing either file would fall far outside that.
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
    // The generator is captured by reference and handed out frame by frame, so the tones reach the
    // system while the greeting is still playing.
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
    // The digits 1 to 9 arrive as themselves, 0 as 10, the star as 11 and the hash as 12.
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
    // The voice starts together with the beep and lasts 900 ms, so 500 ms of it remain once the
    // beep is over. After that the far end is silent, which is what ends the recording.
    kx::dsp::ToneGenerator voice(700, -15, 400 + 500); // after the 400 ms beep: 500 ms of voice
    m_far.source = [&](const LineAudioFrame&) {
        LineAudioFrame f;
        voice.generate(f);
        return f;
    };
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    // Silence is a normal end for a recording, not an error.
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_TRUE(m_window.has(MSGID_QRV_SILENCE));
    // The recording is closed before the file is opened for reading below.
    EXPECT_EQ(wave->CloseRecord(), QRV_OK);
    // The far end heard the beep first.
    EXPECT_GE(loudSamples(m_far.heard), 300u * 8);
    auto file = kx::sound::SoundFileReader::open(path("msg.wav"));
    ASSERT_TRUE(file.ok());
    // 500 ms of voice, give or take the meter's decay: the silence that ended it is left out.
    EXPECT_NEAR(static_cast<double>(file.value().fileFrames()), 0.5 * 8000, 800.0);
}

// A caller speaks, presses 'C' (held for markerMs), speaks, presses '#' and goes on; the recording
// keeps or cuts the key tones it hears and is stopped (before the last tone, or plainly) once the
// '#' has arrived and the given time more has passed, or, on the line's telephone device, ends by
// itself. What the file holds: its samples and the digits a receiver finds in them.
class ToneCutTest : public MediaTest
{
public:
    // The three ways a recording can end here. The last one calls no stop at all: the recording is
    // opened on the line's telephone device and must end at the first key.
    enum class Ending
    {
        StopBeforeTone,
        Stop,
        ByItselfOnTheTelephone,
    };

protected:
    std::string RecordUntilKey(int stopAfterSeconds, Ending ending, std::size_t& samplesKept,
                               QRVWave::KeyTones keys = QRVWave::KeyTones::Kept, int markerMs = 80)
    {
        answeredCall();
        auto wave = QRVWave::New(m_line.get());
        // The two ways of opening differ in what they name: the telephone case goes by the line's
        // wave device number, the others by the line itself.
        const LONG opened = ending == Ending::ByItselfOnTheTelephone
                                ? wave->OpenRecordDevice(m_line->GetWaveDeviceId(), path("msg.wav"),
                                                         "", 60, m_window.GetSafeHwnd())
                                : wave->OpenRecord(m_line.get(), path("msg.wav"), "", 60, FALSE, 0,
                                                   0, 4, m_window.GetSafeHwnd());
        // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value, which
        // does not compile in a function that returns a string.
        EXPECT_EQ(opened, QRV_OK);
        // Set between opening and starting, so the choice holds from the first frame.
        wave->SetKeyTones(keys);
        EXPECT_EQ(wave->StartRecord(), QRV_OK);
        // A second of voice, the key 'C' (which no menu takes), another second, then '#'.
        kx::dsp::ToneGenerator voice(700, -15, 1000);
        kx::dsp::DtmfGenerator marker(markerMs);
        EXPECT_TRUE(marker.queue("C").ok());
        kx::dsp::ToneGenerator voice2(600, -15, 1000);
        kx::dsp::DtmfGenerator key;
        EXPECT_TRUE(key.queue("#").ok());
        kx::dsp::ToneGenerator more(500, -15, 60000);
        // Each frame comes from the first source that is not used up, which fixes the order:
        // voice, 'C', voice, '#' and then a long tone. That last tone lasts a minute, so silence
        // is not what ends the recording.
        m_far.source = [&](const LineAudioFrame&) {
            LineAudioFrame f;
            if (!voice.finished())
                voice.generate(f);
            else if (!marker.idle())
                marker.generate(f);
            else if (!voice2.finished())
                voice2.generate(f);
            else if (!key.idle())
                key.generate(f);
            else
                more.generate(f);
            return f;
        };
        m_far.start();
        // This wait takes the first digit message for the '#', which holds because the 'C' sends
        // none.
        EXPECT_TRUE(waitFor([&] { return m_window.has(MSGID_QRV_DTMF); }));
        // Two seconds of voice come before the '#', so a recorded length of 2 + stopAfterSeconds
        // means that about that many seconds have passed since the key.
        if (stopAfterSeconds > 0) {
            EXPECT_TRUE(waitFor(
                [&] { return wave->GetLength() >= static_cast<DWORD>(2 + stopAfterSeconds); }));
        }
        if (ending == Ending::StopBeforeTone) {
            EXPECT_EQ(wave->StopBeforeTone(), QRV_OK);
        } else if (ending == Ending::Stop) {
            EXPECT_EQ(wave->Stop(), QRV_OK);
        }
        // For the telephone case this wait is the whole ending; for the others it makes sure the
        // stream has ended before the file is read.
        EXPECT_TRUE(waitFor([&] { return stopped(wave->GetHandle()); }));
        auto reader = kx::sound::SoundFileReader::open(path("msg.wav"));
        if (!reader.ok())
            return "no file";
        // Sized by the length the file claims, then cut to what the reader delivers, so samples
        // that were never read are not counted.
        std::vector<std::int16_t> samples(static_cast<std::size_t>(reader.value().fileFrames()));
        samples.resize(reader.value().read(samples));
        samplesKept = samples.size();
        // A receiver run over the whole recording names the tones left in it, in order; an empty
        // text means that none can be recognised.
        kx::dsp::DtmfReceiver receiver;
        return receiver.process(samples);
    }
};

// The stop comes after the '#' was recognised, when its tone is already recorded, so the stream
// has to go back to where the tone began.
TEST_F(ToneCutTest, ARecordingTheKeyEndedEndsWhereItsToneBegan)
{
    std::size_t kept = 0;
    // Only the last key's tone goes: the one before it stays, and so does the voice.
    EXPECT_EQ(RecordUntilKey(0, Ending::StopBeforeTone, kept), "C");
    // Two seconds of voice are 16000 samples. The other 1280 are 160 ms for the 'C', 80 ms of them
    // its tone. The tolerance of 900 is about 112 ms.
    EXPECT_NEAR(static_cast<double>(kept), 17280.0, 900.0);
}

// Opened on the telephone device, the recording needs no stop from the program: the 'C' ends it,
// even though that key sends no digit message.
TEST_F(ToneCutTest, ARecordingOnTheTelephoneEndsAtTheFirstKeyWithoutItsTone)
{
    std::size_t kept = 0;
    // The voice before the 'C' is all there is.
    EXPECT_EQ(RecordUntilKey(0, Ending::ByItselfOnTheTelephone, kept), "");
    // One second of voice before the first key, at 8000 samples a second.
    EXPECT_NEAR(static_cast<double>(kept), 8000.0, 900.0);
}

TEST_F(ToneCutTest, ARecordingThatGoesOnLongAfterAKeyKeepsItsTone)
{
    std::size_t kept = 0;
    // One second past the hold the tone is no longer taken back: StopBeforeTone then ends the file
    // where the recording stands, and both keys remain in it.
    EXPECT_EQ(RecordUntilKey(QRVWave::kDigitHoldSeconds + 1, Ending::StopBeforeTone, kept), "C#");
}

// Stop, unlike StopBeforeTone, takes nothing back: with key tones kept, the '#' stays even when
// the stop follows it at once.
TEST_F(ToneCutTest, ARecordingStoppedPlainlyKeepsTheToneItHeard)
{
    std::size_t kept = 0;
    EXPECT_EQ(RecordUntilKey(0, Ending::Stop, kept), "C#");
}

// A recording that cuts key tones: none is left, and the voice around them is, less the short
// margins the cut takes before and after each tone; when it goes on after the '#', so is what
// followed.
struct KeyToneCase
{
    const char* name;
    int stopAfterSeconds;
    ToneCutTest::Ending ending;
    int markerMs;
    // The samples expected in the file, with 600 allowed either way.
    double kept;
};

class KeyToneCutTest : public ToneCutTest, public ::testing::WithParamInterface<KeyToneCase>
{
};

// The two stretches of voice around the 'C', 16000 samples; none of the key tones count.
constexpr double kTwoSecondsOfVoice = 2 * 8000;

TEST_P(KeyToneCutTest, LeavesNoToneAndAllTheVoiceAroundIt)
{
    const KeyToneCase& c = GetParam();
    std::size_t kept = 0;
    EXPECT_EQ(
        RecordUntilKey(c.stopAfterSeconds, c.ending, kept, QRVWave::KeyTones::Cut, c.markerMs), "");
    // 600 samples are 75 ms, less than the 640 of one 80 ms tone, so a whole tone left in the file
    // would show in its length as well as to the receiver.
    EXPECT_NEAR(static_cast<double>(kept), c.kept, 600.0);
}

// The third case records on past the hold, so the seconds after the '#' are added to the two of
// voice. The fourth holds the 'C' for longer than the hold and must still lose all of it. The
// names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Recording, KeyToneCutTest,
    ::testing::Values(
        KeyToneCase{"TheKeyEndsIt", 0, ToneCutTest::Ending::StopBeforeTone, 80, kTwoSecondsOfVoice},
        KeyToneCase{"ItEndsDuringTheKey", 0, ToneCutTest::Ending::Stop, 80, kTwoSecondsOfVoice},
        KeyToneCase{"ItGoesOnLongAfterTheKey", QRVWave::kDigitHoldSeconds + 1,
                    ToneCutTest::Ending::Stop, 80,
                    kTwoSecondsOfVoice + (QRVWave::kDigitHoldSeconds + 1) * 8000},
        KeyToneCase{"AKeyIsHeldLongerThanTheHold", 0, ToneCutTest::Ending::StopBeforeTone,
                    (QRVWave::kDigitHoldSeconds + 1) * 1000, kTwoSecondsOfVoice}),
    [](const ::testing::TestParamInfo<KeyToneCase>& tested) { return tested.param.name; });

// Ring messages carry the handle of a call, connected and disconnected messages that of the line.
// A message may be read long after its object is gone, so an old handle must find nothing and not
// a newer object.
TEST_F(MediaTest, LineEventsNameCallsAndTheLineByHandlesThatAreNeverReused)
{
    // Nine calls, each rung once and hung up by the far end: the line keeps the last eight.
    std::vector<LPARAM> calls;
    for (int call = 0; call < 9; ++call) {
        // The far end is connected anew after each hangup; the first call uses the connection the
        // fixture starts with.
        if (call > 0)
            connectFarEnd();
        // Only the ninth call is announced as a fax, so its media mode proves below that the last
        // handle leads to the last call.
        m_far.line.sendRing(1, call == 8 ? kLineMediaG3Fax : kLineMediaInteractiveVoice);
        ASSERT_TRUE(
            waitFor([&] { return m_window.of(MSGID_QRV_RING).size() == calls.size() + 1; }));
        calls.push_back(m_window.of(MSGID_QRV_RING).back().lParam);
        m_far.line.sendHangup(LineDisconnectMode::Normal);
        // Messages pile up over the calls, so the waits compare totals. This one comes after the
        // push, so the total equals the calls so far; the ring's wait came before it and needed
        // one more.
        ASSERT_TRUE(
            waitFor([&] { return m_window.of(MSGID_QRV_DISCONNECTED).size() == calls.size(); }));
    }
    // A set drops duplicates, so equal sizes mean nine different handles.
    EXPECT_EQ(std::set<LPARAM>(calls.begin(), calls.end()).size(), calls.size());
    EXPECT_EQ(QRVCall::FromHandle(calls.front()), nullptr); // gone, and not another call's
    ASSERT_NE(QRVCall::FromHandle(calls.back()), nullptr);
    EXPECT_EQ(QRVCall::FromHandle(calls.back())->GetMediaMode(), kLineMediaG3Fax);
    // The second call is now the oldest of the eight that are kept, so exactly one has been
    // dropped.
    EXPECT_NE(QRVCall::FromHandle(calls[1]), nullptr);

    connectFarEnd();
    m_far.line.sendRing(1, kLineMediaInteractiveVoice);
    // Nine rings from the loop and this one.
    ASSERT_TRUE(waitFor([&] { return m_window.of(MSGID_QRV_RING).size() == 10; }));
    ASSERT_EQ(m_line->Pickup(0), QRV_OK);
    ASSERT_TRUE(waitFor([&] { return m_window.has(MSGID_QRV_CONNECTED); }));
    const LPARAM line = m_window.of(MSGID_QRV_CONNECTED).back().lParam;
    EXPECT_EQ(line, m_line->GetHandle());
    EXPECT_EQ(QRVLine::FromHandle(line), m_line.get());
    for (const MSG& m : m_window.of(MSGID_QRV_DISCONNECTED))
        EXPECT_EQ(m.lParam, line);
    // Calls and lines do not share handle values either, so one cannot be taken for the other.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), line), 0);
    // A late message of a deleted line finds nothing, even where a new line takes its place.
    m_line.reset();
    m_line = QRVLine::New(kDefaultLineName);
    EXPECT_EQ(QRVLine::FromHandle(line), nullptr);
    EXPECT_NE(m_line->GetHandle(), line);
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
    // The hangup goes out from within the 50th frame's turn, before that frame is returned, so the
    // voice is cut off in the middle of the stream.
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
    // The caller hanging up is a normal end of a recording, so what was said until then is kept.
    EXPECT_EQ(reason, QRV_REASON_DONE);
    ASSERT_TRUE(waitFor([&] { return m_window.has(MSGID_QRV_DISCONNECTED); }));
    // The parameter carries how the call ended; the far end's normal hangup arrives as 1.
    EXPECT_EQ(m_window.of(MSGID_QRV_DISCONNECTED)[0].wParam, 0x01u);
    EXPECT_TRUE(m_line->IsOnHook());
    auto file = kx::sound::SoundFileReader::open(path("msg.wav"));
    ASSERT_TRUE(file.ok());
    // 49 whole frames of 160 samples, 7840 in all, went out before the hangup; the tolerance is
    // two frames.
    EXPECT_NEAR(static_cast<double>(file.value().fileFrames()), 49 * 160.0, 320.0);
}

TEST_F(MediaTest, TwoPageFaxFromTheFarEndArrivesAsTwoPageTiff)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("out.tif"), 2));
    // The far end's fax machine is made before the call, so a page file it cannot read fails the
    // test before anything rings.
    auto sender = kx::dsp::FaxTerminal::createSender(
        {kx::dsp::FaxTerminal::Role::Calling, "FAR END 1", ""}, path("out.tif"), {});
    ASSERT_TRUE(sender.ok());
    answeredCall(1, kLineMediaG3Fax);
    EXPECT_EQ(QRVCall::FromHandle(m_window.of(MSGID_QRV_RING)[0].lParam)->GetMediaMode(),
              kLineMediaG3Fax);

    auto fax = QRVFax::New(m_line.get());
    ASSERT_EQ(fax->OpenReceive(path("in.tif"), "555 0199", m_window.GetSafeHwnd()), QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    // A fax needs both directions: the sender takes in what the system says and answers in the
    // same step, frame by frame.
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
    // The block is read in place through Lock and freed only after the comparison, since the
    // pointer is of no use once the block is gone.
    EXPECT_STREQ(reinterpret_cast<const char*>(QRVBlock::Lock(ids[0].wParam)->data()), "FAR END 1");
    QRVBlock::Free(ids[0].wParam);
    // The identification given to OpenReceive has travelled back to the sender, so the two
    // machines did exchange names.
    EXPECT_EQ(sender.value()->remoteId(), "555 0199");
}

namespace {

// What was made and removed in `dir` while `work` ran, by name: +1 for each creation, and the
// removals counted apart.
struct FolderChanges
{
    std::map<std::string, int> created;
    std::map<std::string, int> removed;
};

template <typename Work> FolderChanges ChangesIn(const QString& dir, Work work)
{
    FolderChanges changes;
    // Without blocking, the read loop below ends as soon as no event is left; a blocking read
    // would wait there for a change that never comes.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    // The watch stands before the work runs, so nothing is missed. It covers the folder's own
    // entries and not those of folders inside it, and a rename counts neither as a creation nor as
    // a removal.
    EXPECT_GE(::inotify_add_watch(fd, QFile::encodeName(dir).constData(), IN_CREATE | IN_DELETE),
              0);
    // The kernel queues the events meanwhile, so they can be read in one go afterwards.
    work();
    // Aligned for the event structure, because the bytes are read through a pointer to it.
    alignas(inotify_event) char buffer[16 * 1024];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        // One read can return several events of different sizes, each a fixed header followed by a
        // name of `len` bytes.
        for (const char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Without a name the length is 0 and there is nothing to read after the header.
            const std::string name = event->len ? event->name : "";
            if (event->mask & IN_CREATE)
                ++changes.created[name];
            if (event->mask & IN_DELETE)
                ++changes.removed[name];
            // The length includes the zero bytes that pad the name, so this step lands on the next
            // header.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(fd);
    return changes;
}

} // namespace

// A reception on the line's own audio makes the fax's file and the one its pages are written
// into once each, removing nothing; one into a folder that is not there is refused and makes
// nothing.
TEST_F(MediaTest, AFaxReceptionMakesItsFilesOnceAndARefusedOneMakesNone)
{
    answeredCall(1, kLineMediaG3Fax);
    auto fax = QRVFax::New(m_line.get());
    const FolderChanges opened = ChangesIn(m_dir.path(), [&] {
        EXPECT_EQ(fax->OpenReceive(path("in.tif"), "555 0199", m_window.GetSafeHwnd()), QRV_OK);
    });
    // The name of the file the pages are written into comes from the same function the program
    // offers for it, so the test does not spell out its form.
    const std::string receiving =
        QFileInfo(kx::ReceivingPath(QString::fromStdString(path("in.tif"))))
            .fileName()
            .toStdString();
    EXPECT_EQ(opened.created, (std::map<std::string, int>{{"in.tif", 1}, {receiving, 1}}));
    EXPECT_TRUE(opened.removed.empty());

    auto refused = QRVFax::New(m_line.get());
    const FolderChanges none = ChangesIn(m_dir.path(), [&] {
        EXPECT_EQ(refused->OpenReceive(path("no/such/in.tif"), "555 0199", m_window.GetSafeHwnd()),
                  QRVERR_NO_FILE);
    });
    EXPECT_TRUE(none.created.empty());
    EXPECT_TRUE(none.removed.empty());
    // The missing parent folder must not have been created along the way either.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("no"))));
}

TEST_F(MediaTest, FaxSentByTheSystemArrivesAtTheFarEnd)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("out.tif"), 2));
    farEndReceivesFax(path("far.tif"), "FAR END 2");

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
    ASSERT_TRUE(waitFor([&] { return m_farFax->finished(); }));
    EXPECT_EQ(m_farFax->outcome(), kx::dsp::FaxTerminal::Outcome::Done);
    // Identifications cross in both directions: the far end's name reached the system above, and
    // here the number given to OpenSend has reached the far end.
    EXPECT_EQ(m_farFax->remoteId(), "555 0199");
    // Only the pages are counted here, not compared.
    EXPECT_EQ(kx::test::tiffPageCount(path("far.tif")), 2);
    for (const MSG& m : m_window.of(MSGID_QRV_FAX_REMOTE_ID))
        QRVBlock::Free(m.wParam);
}

TEST_F(MediaTest, ReceivedFaxIsDoneOnlyWithAStoredPageAndAFailedOneLeavesNoFile)
{
    ASSERT_TRUE(kx::test::writeTiffCutAfterDirectory(path("cut.tif")));
    ASSERT_TRUE(kx::test::writeTiffPage(path("300dpi.tif"), {2592, 100, 300, 300, 4}));
    ASSERT_TRUE(kx::test::writeTiffPage(path("b4.tif"), {2048, 200, 204, 196, 4}));
    struct Case
    {
        const char* file;
        // Any value but 0 selects the bare sender, which offers exactly these resolutions; 0
        // selects the program's own fax terminal.
        int resolutions; // of another program's fax machine; 0: our own
        int status;
    };
    // One case for each outcome: a page whose data is missing ends as failed, a resolution of 300
    // by 300 as refused, and a B4 page from the program's own terminal is stored.
    const Case cases[] = {
        {"cut.tif", T30_SUPPORT_STANDARD_RESOLUTION | T30_SUPPORT_FINE_RESOLUTION,
         QRVFAX_STATUS_FAILED},
        {"300dpi.tif", T30_SUPPORT_300_300_RESOLUTION, QRVFAX_STATUS_REFUSED},
        {"b4.tif", 0, QRVFAX_STATUS_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string received = path("in.tif");
        // The cases share one file name, so what an earlier one left is removed; otherwise the
        // check for an absent file would say nothing about this case.
        QFile::remove(QString::fromStdString(received));
        std::unique_ptr<kx::test::BareFaxSender> bare;
        std::unique_ptr<kx::dsp::FaxTerminal> ours;
        if (c.resolutions) {
            bare = std::make_unique<kx::test::BareFaxSender>(path(c.file), c.resolutions);
        } else {
            auto sender = kx::dsp::FaxTerminal::createSender({}, path(c.file), {});
            ASSERT_TRUE(sender.ok());
            ours = std::move(sender).value();
        }
        connectFarEnd();
        // Connected messages of earlier cases are still in the list, so a new connection shows as
        // a larger count and not as the mere presence of one.
        const size_t connections = m_window.of(MSGID_QRV_CONNECTED).size();
        m_far.line.sendRing(1, kLineMediaG3Fax);
        // The ring arrives through the event loop, so Pickup is tried again until the line has a
        // call to take.
        ASSERT_TRUE(waitFor([&] { return m_line->Pickup(0) == QRV_OK; }));
        ASSERT_TRUE(waitFor([&] { return m_window.of(MSGID_QRV_CONNECTED).size() > connections; }));
        auto fax = QRVFax::New(m_line.get());
        ASSERT_EQ(fax->OpenReceive(received, "555 0199", m_window.GetSafeHwnd()), QRV_OK);
        ASSERT_EQ(fax->Start(), QRV_OK);
        m_far.source = [&](const LineAudioFrame& in) {
            LineAudioFrame heard = in, out;
            if (bare)
                bare->process(heard, out);
            else
                ours->process(heard, out);
            return out;
        };
        m_far.start();
        WPARAM reason = 99;
        ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
        EXPECT_EQ(fax->GetStatus(), c.status);
        // Failed and refused receptions stop with the same reason; only the status tells them
        // apart.
        EXPECT_EQ(reason, c.status == QRVFAX_STATUS_DONE ? QRV_REASON_DONE : QRV_REASON_ERROR);
        if (c.status == QRVFAX_STATUS_DONE)
            EXPECT_TRUE(kx::test::samePages(path(c.file), received));
        else
            EXPECT_FALSE(QFile::exists(QString::fromStdString(received)));
        m_line->Hangup();
        // The source refers to the two senders of this turn of the loop, which are destroyed at
        // its end, so it has to be cleared before then.
        m_far.source = {};
    }
    for (const MSG& m : m_window.of(MSGID_QRV_FAX_REMOTE_ID))
        QRVBlock::Free(m.wParam);
}

TEST_F(MediaTest, AnA3PageSentByTheSystemArrivesPelForPel)
{
    ASSERT_TRUE(kx::test::writeTiffPage(path("a3.tif"), {2432, 200, 204, 98, 4}));
    farEndReceivesFax(path("far.tif"), "FAR END 3");
    auto fax = QRVFax::New(m_line.get());
    // No system name: no header line written over the top of the page.
    ASSERT_EQ(fax->OpenSend(path("a3.tif"), "555 0199", "5550142", "", "", "", "",
                            m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle()); }));
    EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_DONE);
    ASSERT_TRUE(waitFor([&] { return m_farFax->finished(); }));
    // Compares the pages as the far end stored them with the file that was sent, so a page scaled
    // or cut to a narrower width would fail.
    EXPECT_TRUE(kx::test::samePages(path("a3.tif"), path("far.tif")));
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
    // More than 8000 samples are over a second of sound, so the fax is well under way when it is
    // stopped.
    ASSERT_TRUE(waitFor([&] { return m_far.heard.size() > 8000; }));
    EXPECT_EQ(fax->Stop(), QRV_OK);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
    // Being stopped by the program counts as an error for a fax, unlike for a recording: it has
    // not been delivered. The status still tells a stop from a failure.
    EXPECT_EQ(reason, QRV_REASON_ERROR);
    EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_STOPPED);
    EXPECT_EQ(stopCount(fax->GetHandle()), 1);
}

TEST_F(MediaTest, NumericPageReachesTheFarEndAsItsDigits)
{
    kx::dsp::DtmfReceiver keys;
    std::string digits;
    // Every frame the system sends goes through a touch tone receiver, which collects the digits
    // as a pager service would; the far end itself stays silent.
    m_far.source = [&](const LineAudioFrame& in) {
        digits += keys.process(in);
        return LineAudioFrame{};
    };
    farEndStandsBy();
    auto page = QRVPage::New(m_line.get());
    // A letter makes the page bad input. The stream is not used up by that refusal: the same one
    // is opened again below with a valid page.
    EXPECT_EQ(page->OpenSend("5550177", "", "", "12x", 1, 1, m_window.GetSafeHwnd()),
              QRVERR_BAD_INPUT);
    ASSERT_EQ(page->OpenSend("5550177", "", "", "555-0123 #", 1, 1, m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(page->Start(), QRV_OK);
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(page->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_DONE);
    EXPECT_EQ(m_far.dialled, "5550177");
    // The stream may stop before the last tone has been recognised here, so the test waits for all
    // eight characters.
    ASSERT_TRUE(waitFor([&] { return digits.size() >= 8; }));
    // The hyphen and the space only group the digits and are not sent, while the hash is a key of
    // its own and is.
    EXPECT_EQ(digits, "5550123#");
}

TEST_F(MediaTest, PlaceholderLineAndMissingFilesFailClearly)
{
    auto placeholder = QRVLine::New("");
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->Open(m_window.GetSafeHwnd(), 4, 0x2E));
    EXPECT_TRUE(placeholder->IsOnHook());
    EXPECT_EQ(placeholder->Pickup(0), QRVERR_NO_DEVICE);
    // A name that belongs to no line gives null and not a placeholder, so callers have to check
    // what New returns.
    EXPECT_EQ(QRVLine::New("No Such Line"), nullptr);

    auto wave = QRVWave::New(m_line.get());
    EXPECT_EQ(wave->OpenPlayback(m_line.get(), path("none.wav"), 0, m_window.GetSafeHwnd()),
              QRVERR_NO_FILE);
    writeTone(path("a.wav"), 440, 200);
    // Opening only needs the file, so it succeeds on an idle line; it is Play that asks for a
    // call.
    auto onHook = QRVWave::New(m_line.get());
    ASSERT_EQ(onHook->OpenPlayback(m_line.get(), path("a.wav"), 0, m_window.GetSafeHwnd()), QRV_OK);
    EXPECT_EQ(onHook->Play(), QRVERR_NO_CALL);
    // No sound device handed in: the computer's playback says so, the length is still known.
    auto device = QRVWave::New(m_line.get());
    ASSERT_EQ(device->OpenPlaybackDevice(-1, path("a.wav"), 0, HWND{}), QRV_OK);
    EXPECT_EQ(device->Play(), QRVERR_NO_DEVICE);
    // Sending digits needs a call just as playing does.
    EXPECT_EQ(m_line->GenerateDigits("123"), QRVERR_NO_CALL);
}
