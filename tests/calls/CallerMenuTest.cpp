// The voice menus as a caller and an owner hear them through the real program: what each key
// does is what its prompt says, a message keeps what the caller said and nothing else, an owner
// who goes quiet is told goodbye, and new faxes can be forwarded to a telephone number.
#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/LineAudio.h"
#include "platform/sound/SoundFileReader.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgAddress.h"
#include "tests/calls/CallerProcessFixture.h"

#include <cstdlib>
#include <numeric>

namespace {

using kx::test::CallerReport;

class CallerMenuTest : public kx::test::CallerProcessFixture
{
protected:
    // The tokens heard after the first hearing of a prompt.
    static QStringList After(const CallerReport& call, const QString& prompt)
    {
        const qsizetype at = call.heard.indexOf(prompt);
        return at < 0 ? QStringList() : call.heard.mid(at + 1);
    }

    // The sound of a stored message's file.
    std::vector<std::int16_t> Sound(const std::string& soundFile) const
    {
        auto reader = kx::sound::SoundFileReader::open(SoundPath(soundFile));
        if (!reader.ok())
            return {};
        std::vector<std::int16_t> samples(static_cast<std::size_t>(reader.value().fileFrames()));
        samples.resize(reader.value().read(samples));
        return samples;
    }

    // Seconds of sound: the frames loud as the caller's voice is, not silence nor line noise.
    static double LoudSeconds(const std::vector<std::int16_t>& samples)
    {
        constexpr std::size_t kFrame = kx::dsp::kFrameSamples;
        std::size_t loud = 0;
        for (std::size_t at = 0; at + kFrame <= samples.size(); at += kFrame) {
            const long sum = std::accumulate(
                samples.begin() + static_cast<std::ptrdiff_t>(at),
                samples.begin() + static_cast<std::ptrdiff_t>(at + kFrame), 0L,
                [](long total, std::int16_t s) { return total + std::abs(static_cast<long>(s)); });
            if (sum / static_cast<long>(kFrame) > 1000)
                ++loud;
        }
        return static_cast<double>(loud * kFrame) / kx::dsp::kSampleRate;
    }
};

TEST_F(CallerMenuTest, PoundDoesWhatTheMenusPromptSaysItDoes)
{
    Prepare(Mode::VoiceMail, {{1, "Grace", "1234"}, {2, "Alan", "5678"}});
    QProcess& kexora = StartKexora();
    // Asked for a mailbox number (prompt 2), pound ends the call.
    const CallerReport ending = Call({"--listen", "2.5", "--tones", "#", "--listen", "0"});
    EXPECT_EQ(After(ending, "A2"), QStringList{"A3"}) << ending.Tones().toStdString();
    // The main menu (prompt 500) offers pound for another mailbox, and nothing else for it.
    const CallerReport other = Call(Keys({"1", "#"}));
    EXPECT_EQ(After(other, "A351").value(0), "A2") << other.Tones().toStdString();
    // Asked for the mailbox to forward to (prompt 33), pound goes back to the forwarding menu.
    const CallerReport owner = Call(Keys({"1", "0", "1234#", "3", "2", "2", "#"}));
    EXPECT_EQ(After(owner, "A33").value(0), "A51") << owner.Tones().toStdString();
    Terminate(kexora);
}

TEST_F(CallerMenuTest, AMessageEndedBySilenceKeepsNoneOfTheSilence)
{
    Prepare(Mode::AnsweringMachine, {});
    QProcess& kexora = StartKexora();
    const CallerReport caller = Call({"--listen", "1", "--play", Voice(3), "--listen", "0"});
    EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
    Terminate(kexora);
    const auto inbox = Stored(0, CFolder::kInbox);
    ASSERT_EQ(inbox.size(), 1u);
    // The 3 s of talk and the moment before it; not the 5 s of silence that ended it.
    EXPECT_GE(inbox[0].seconds, 3u);
    EXPECT_LE(inbox[0].seconds, 4u);
}

TEST_F(CallerMenuTest, AKeyTheCallerPressesWhileLeavingAMessageIsNotInIt)
{
    Prepare(Mode::AnsweringMachine, {});
    QProcess& kexora = StartKexora();
    // '#' is no command while the answering machine records.
    const CallerReport caller = Call(
        {"--listen", "1", "--play", Voice(2), "--tones", "#", "--play", Voice(2), "--listen", "0"});
    EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
    Terminate(kexora);
    const auto inbox = Stored(0, CFolder::kInbox);
    ASSERT_EQ(inbox.size(), 1u);
    ASSERT_EQ(inbox[0].soundFiles.size(), 1u);
    const std::vector<std::int16_t> sound = Sound(inbox[0].soundFiles[0]);
    // Played back to the owner, it sends no touch tone down the line.
    kx::dsp::DtmfReceiver keys;
    EXPECT_EQ(keys.process(sound), "");
    // Both halves of what the caller said, less the short margin cut before the key.
    EXPECT_NEAR(LoudSeconds(sound), 3.95, 0.12);
}

TEST_F(CallerMenuTest, AnOwnerWhoKeysNothingForAMinuteHearsGoodbye)
{
    Prepare(Mode::AnsweringMachine, {{0, "General Delivery", "2468"}});
    QProcess& kexora = StartKexora();
    const CallerReport owner =
        Call({"--tones", "0", "--listen", "1", "--tones", "2468#", "--listen", "0"});
    EXPECT_EQ(owner.exitCode, 0) << owner.output.toStdString();
    EXPECT_EQ(After(owner, "A21"), QStringList{"A3"}) << owner.Tones().toStdString();
    EXPECT_GT(owner.lineSeconds, 60);
    EXPECT_LT(owner.lineSeconds, 75);
    Terminate(kexora);
}

TEST_F(CallerMenuTest, TheOwnerForwardsNewFaxesToATelephoneNumber)
{
    Prepare(Mode::AnsweringMachine, {{0, "General Delivery", "2468"}});
    QProcess& kexora = StartKexora();
    // Settings (3), forwarding (2), to a telephone number (1): the prompt says only faxes go
    // there (52), and the number keyed is confirmed (47).
    const CallerReport owner =
        Call({"--tones", "0", "--listen", "1",   "--tones", "2468#",    "--listen", "1",
              "--tones", "3", "--listen", "1.5", "--tones", "2",        "--listen", "1.5",
              "--tones", "1", "--listen", "1.5", "--tones", "5550199#", "--listen", "1.5"});
    EXPECT_EQ(owner.exitCode, 0) << owner.output.toStdString();
    EXPECT_TRUE(owner.Heard("A52")) << owner.Tones().toStdString();
    EXPECT_EQ(After(owner, "A52").value(0), "A47") << owner.Tones().toStdString();
    Terminate(kexora);
    EditMailbox(0, [](CMailboxDoc& mailbox) {
        const MAILBOX_RECORD& record = *mailbox.GetRecordPtr();
        EXPECT_TRUE(record.bAutoForward);
        EXPECT_EQ(record.addrForward.m_strAddress, "5550199");
        EXPECT_EQ(record.addrForward.m_dwType, CMsgAddress::kTypeFax);
    });
}

} // namespace
