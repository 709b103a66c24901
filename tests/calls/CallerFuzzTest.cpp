// Callers made up from a seed: random keys, mailbox numbers and owner codes, talk, silence, fax
// calling tones and hang-ups after any step, many short calls at the fast pace against the real
// program in either mode. After each call the program still answers; after the run every mailbox
// loads in a process of its own, with every sound file its messages name.
//
// KX_CALLER_FUZZ_SEED and KX_CALLER_FUZZ_CALLS (calls per mode) set a run; tools/caller-fuzz
// runs many under the sanitizers. A failure names the seed and the call, whose steps follow from
// them alone.
#include "platform/sound/SoundFileReader.h"
#include "store/CFolder.h"
#include "tests/calls/CallerProcessFixture.h"

#include <random>

namespace {

using kx::test::CallerReport;

std::uint32_t EnvironmentNumber(const char* name, std::uint32_t fallback)
{
    bool ok = false;
    const std::uint32_t value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

class CallerFuzzTest : public kx::test::CallerProcessFixture
{
protected:
    // The steps of call index of the run with seed.
    QStringList Steps(std::uint32_t seed, std::uint32_t index)
    {
        std::mt19937 rng(seed * 1000003u + index);
        const auto pick = [&rng](std::uint32_t n) { return rng() % n; };
        const auto seconds = [&pick](std::uint32_t tenths) {
            return QString::number(static_cast<double>(pick(tenths) + 1) / 10.0);
        };
        static const char* const kCodes[] = {"1234#", "5678#", "2468#", "1111#", "12#"};
        QStringList steps;
        const std::uint32_t count = pick(12) + 1;
        for (std::uint32_t step = 0; step < count; ++step) {
            switch (pick(18)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                steps << "--tones" << QString("0123456789*#"[pick(12)]);
                break;
            case 5:
                steps << "--tones" << QString::number(pick(3)); // a mailbox, or the system's
                break;
            case 6:
            case 7:
                steps << "--tones" << kCodes[pick(std::size(kCodes))];
                break;
            case 8:
            case 9:
                steps << "--play" << Voice(static_cast<int>(pick(3)) + 1);
                break;
            case 10:
            case 11:
            case 12:
            case 13:
                steps << "--listen" << seconds(25);
                break;
            case 14:
                steps << "--listen" << seconds(80); // long enough for the menus' time-outs
                break;
            case 15:
                steps << "--play" << m_strCng << "--listen" << seconds(30) << "--play" << m_strCng;
                break;
            case 16:
            case 17:
                // On the way to an owner's menus: a mailbox, 0 and a code, or 0 and a code on
                // the answering machine.
                steps << "--tones" << QString::number(pick(3)) << "--listen" << seconds(20)
                      << "--tones"
                      << "0"
                      << "--listen" << seconds(20) << "--tones" << kCodes[pick(3)] << "--listen"
                      << seconds(20);
                for (std::uint32_t key = pick(5); key > 0; --key)
                    steps << "--tones" << QString("12340#"[pick(6)]) << "--listen" << seconds(25);
                break;
            }
        }
        // Now and then the caller stays until the system ends the call.
        if (pick(8) == 0)
            steps << "--listen"
                  << "0";
        return steps;
    }

    void Run(Mode mode)
    {
        Prepare(mode, {{0, "General Delivery", "2468"}, {1, "Grace", "1234"}, {2, "Alan", "5678"}});
        m_strCng = m_dir.Path("cng.wav");
        WriteTone(m_strCng, 1100, 500); // the fax machine's calling tone
        const std::uint32_t seed = EnvironmentNumber("KX_CALLER_FUZZ_SEED", 48);
        const std::uint32_t calls = EnvironmentNumber("KX_CALLER_FUZZ_CALLS", 150);
        QProcess* kexora = &StartKexora();
        for (std::uint32_t index = 0; index < calls; ++index) {
            const QStringList steps = Steps(seed, index);
            SCOPED_TRACE(QString("KX_CALLER_FUZZ_SEED=%1 call %2: %3")
                             .arg(seed)
                             .arg(index)
                             .arg(steps.join(' '))
                             .toStdString());
            const CallerReport caller = Call(steps);
            EXPECT_EQ(caller.exitCode, 0)
                << caller.output.toStdString() << "after the call before: "
                << (index > 0 ? Steps(seed, index - 1).join(' ').toStdString() : "none")
                << "\nthe program's output: " << Output(*kexora).toStdString();
            if (kexora->state() != QProcess::Running) {
                ADD_FAILURE() << "the program ended: " << Output(*kexora).toStdString();
                kexora = &StartKexora();
            }
            if (HasFailure())
                break; // the seed and call above reproduce it
        }
        const CallerReport last = Call({"--listen", "1"});
        EXPECT_EQ(last.exitCode, 0) << last.output.toStdString();
        EXPECT_FALSE(last.heard.isEmpty()) << "the program did not answer the last call";
        Terminate(*kexora);
        ExpectMailboxesLoad();
    }

    // Every mailbox opens in this process as the program's next start opens it, and every sound
    // file of its messages is there and reads as sound.
    void ExpectMailboxesLoad()
    {
        for (DWORD id : {0u, 1u, 2u}) {
            for (DWORD folder : {CFolder::kInbox, CFolder::kOutbox, CFolder::kSentMail,
                                 CFolder::kDeleted, CFolder::kConversation}) {
                SCOPED_TRACE("mailbox " + std::to_string(id) + " folder " + std::to_string(folder));
                for (const StoredMessage& message : Stored(id, folder)) {
                    for (const std::string& file : message.soundFiles) {
                        const std::string path = SoundPath(file);
                        EXPECT_TRUE(kx::sound::SoundFileReader::open(path).ok())
                            << message.subject << ": " << path;
                    }
                }
            }
        }
    }

    QString m_strCng;
};

TEST_F(CallerFuzzTest, VoiceMailAnswersEveryMadeUpCallerAndKeepsItsMailboxesWhole)
{
    Run(Mode::VoiceMail);
}

TEST_F(CallerFuzzTest, TheAnsweringMachineAnswersEveryMadeUpCallerAndKeepsItsMailboxesWhole)
{
    Run(Mode::AnsweringMachine);
}

// Calls that once left the program unable to answer, as the run that found them made them up,
// each followed by a call that must be answered.
TEST_F(CallerFuzzTest, TheCallsThatOnceStoppedTheAnsweringStillLeaveItAnswering)
{
    struct FixedCase
    {
        const char* found; // the seed and call
        QStringList steps;
    };
    Prepare(Mode::VoiceMail,
            {{0, "General Delivery", "2468"}, {1, "Grace", "1234"}, {2, "Alan", "5678"}});
    const std::vector<FixedCase> cases = {
        // The caller hung up while the main menu's prompt stopped for the menu's own pound: the
        // hang-up came while the record was being ended.
        {"KX_CALLER_FUZZ_SEED=1000 call 124",
         {"--play", Voice(2), "--tones", "1", "--listen", "0.6", "--tones", "#"}},
    };
    QProcess& kexora = StartKexora();
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.found);
        const CallerReport caller = Call(c.steps);
        EXPECT_EQ(caller.exitCode, 0) << caller.output.toStdString();
        const CallerReport next = Call({"--listen", "1"});
        EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
        EXPECT_FALSE(next.heard.isEmpty()) << "the program did not answer the next call";
    }
    Terminate(kexora);
}

} // namespace
