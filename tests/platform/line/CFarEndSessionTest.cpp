// kexora-line's far-end session against the system's end of the line, both in one event loop at
// fast pace: whole calls with caller ID, touch tones, recording, silence, pages and faxes, and
// the calls that fail.
#include "tools/kexora-line/CFarEndSession.h"

#include "platform/dsp/DtmfGenerator.h"
#include "platform/dsp/DtmfReceiver.h"
#include "platform/dsp/FaxTerminal.h"
#include "platform/dsp/ToneGenerator.h"
#include "platform/line/CLineConnection.h"
#include "platform/line/CLineProvider.h"
#include "platform/sound/SoundFileReader.h"
#include "platform/sound/SoundFileWriter.h"
#include "tests/platform/line/LineTestSupport.h"
#include "tests/support/FaxPages.h"
#include "tools/kexora-line/CFarEndCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = CFarEndSession::Outcome;

FarEndStep step(FarEndStep::Kind kind, const QString& argument = {}, int ms = 0,
                bool untilSilence = false)
{
    return {kind, argument, ms, untilSilence};
}

int samplesIn(const QString& path)
{
    auto reader = kx::sound::SoundFileReader::open(path.toStdString());
    if (!reader)
        return -1;
    int samples = 0;
    std::array<std::int16_t, 800> block{};
    while (const auto n = reader.value().read(block))
        samples += static_cast<int>(n);
    return samples;
}

class FarEndSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_provider = std::make_unique<CLineProvider>(m_dir.path());
        m_line = m_provider->virtualLine(kDefaultLineName).value();
        ASSERT_TRUE(m_line->open().ok());
        logLineEvents(m_line, m_events);
    }

    void answerOnRing(int ring)
    {
        QObject::connect(m_line, &CVirtualLine::ringing, [this, ring](int n) {
            if (n == ring) {
                EXPECT_TRUE(m_line->answer().ok());
            }
        });
    }

    // Runs the session to its end; each call here takes a fraction of a second.
    std::unique_ptr<CFarEndSession> run(const FarEndScript& script,
                                        const std::function<void()>& onWaiting = {})
    {
        auto session = std::make_unique<CFarEndSession>(script);
        QObject::connect(session.get(), &CFarEndSession::report,
                         [this](const QString& line) { m_reports << line; });
        EXPECT_TRUE(session->start(m_line->socketPath()).ok());
        if (onWaiting) {
            EXPECT_TRUE(waitFor([&] { return m_line->isFarEndWaiting(); }));
            onWaiting();
        }
        EXPECT_TRUE(waitFor([&] { return session->isFinished(); }, std::chrono::seconds(10)));
        return session;
    }

    QString path(const char* name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<CLineProvider> m_provider;
    CVirtualLine* m_line = nullptr;
    QStringList m_events;
    QStringList m_reports;
};

} // namespace

TEST_F(FarEndSessionTest, CallWithCallerIdSendsTonesAndRecordsWhatTheSystemSays)
{
    answerOnRing(2);
    kx::dsp::DtmfReceiver systemEars;
    kx::dsp::DtmfGenerator systemVoice;
    std::string systemHeard;
    QObject::connect(m_line, &CVirtualLine::connected,
                     [&] { ASSERT_TRUE(systemVoice.queue("4567").ok()); });
    m_line->setAudioHandler([&](const LineAudioFrame& in) {
        systemHeard += systemEars.process(in);
        LineAudioFrame out{};
        systemVoice.generate(out);
        return out;
    });

    FarEndScript script;
    script.m_strCallerNumber = "5551234";
    script.m_strCallerName = "Ann Smith";
    script.m_strRecordPath = path("heard.wav");
    script.m_steps = {step(FarEndStep::Kind::Tones, "123#"),
                      step(FarEndStep::Kind::Listen, {}, 1000)};
    auto session = run(script);

    EXPECT_EQ(session->outcome(), Outcome::Done) << session->failureText().toStdString();
    ASSERT_TRUE(waitFor([&] { return m_events.contains("disconnected 1"); }));
    EXPECT_EQ(m_events, (QStringList{"ring 1", "caller 5551234 Ann Smith", "ring 2", "connected",
                                     "disconnected 1"}));
    EXPECT_EQ(systemHeard, "123#");
    EXPECT_EQ(session->heardDigits(), "4567");
    EXPECT_TRUE(m_reports.contains("digits heard: 4567"));
    // Everything heard from the answer on: the tones' time plus the second of listening.
    EXPECT_EQ(samplesIn(script.m_strRecordPath), session->framesSent() * kLineFrameSamples);
    EXPECT_GE(session->framesSent(), 50 + 8 * 4);
    EXPECT_TRUE(m_line->isOnHook());
}

TEST_F(FarEndSessionTest, PlaysASoundFileToTheSystem)
{
    {
        auto writer = kx::sound::SoundFileWriter::create(path("hello.wav").toStdString(),
                                                         kx::sound::RecordFormat::Pcm16);
        ASSERT_TRUE(writer.ok());
        kx::dsp::ToneGenerator tone(440, -10, 500);
        std::array<std::int16_t, 4000> samples{};
        tone.generate(samples);
        ASSERT_TRUE(writer.value()->write(samples).ok());
        ASSERT_TRUE(writer.value()->commit().ok());
    }
    answerOnRing(1);
    int loudFrames = 0;
    m_line->setAudioHandler([&](const LineAudioFrame& in) {
        if (std::any_of(in.begin(), in.end(), [](std::int16_t s) { return std::abs(s) > 1000; }))
            ++loudFrames;
        return LineAudioFrame{};
    });
    FarEndScript script;
    script.m_steps = {step(FarEndStep::Kind::Play, path("hello.wav"))};
    auto session = run(script);
    EXPECT_EQ(session->outcome(), Outcome::Done) << session->failureText().toStdString();
    EXPECT_EQ(loudFrames, 25); // half a second
}

TEST_F(FarEndSessionTest, ListeningUntilSilenceEndsOnTheSilenceNotTheTimeLimit)
{
    answerOnRing(1);
    kx::dsp::ToneGenerator speech(600, -12, 1000);
    m_line->setAudioHandler([&](const LineAudioFrame&) {
        LineAudioFrame out{};
        speech.generate(out);
        return out;
    });
    FarEndScript script;
    script.m_nSilenceMilliseconds = 500;
    script.m_steps = {step(FarEndStep::Kind::Listen, {}, 60000, true)};
    auto session = run(script);
    EXPECT_EQ(session->outcome(), Outcome::Done);
    // A second of sound, half a second of silence; a little slack for the meter's damping.
    EXPECT_GE(session->framesSent(), 75);
    EXPECT_LE(session->framesSent(), 85);
}

TEST_F(FarEndSessionTest, AnsweredCallEndsWhenTheSystemHangsUp)
{
    answerOnRing(1);
    int frames = 0;
    m_line->setAudioHandler([&](const LineAudioFrame&) {
        if (++frames == 40)
            m_line->hangup();
        return LineAudioFrame{};
    });
    FarEndScript script;
    script.m_strRecordPath = path("message.wav");
    script.m_steps = {step(FarEndStep::Kind::Listen)}; // until the system hangs up
    auto session = run(script);
    EXPECT_EQ(session->outcome(), Outcome::Done);
    EXPECT_TRUE(m_reports.contains("the system hung up"));
    EXPECT_EQ(samplesIn(script.m_strRecordPath), 39 * kLineFrameSamples);
    EXPECT_EQ(m_events.last(), "connected"); // the system's own hang-up is not reported to it
}

TEST_F(FarEndSessionTest, SystemsOutgoingCallDeliversAPageAsDigits)
{
    kx::dsp::DtmfGenerator pager;
    m_line->setAudioHandler([&](const LineAudioFrame&) {
        LineAudioFrame out{};
        pager.generate(out);
        if (pager.idle())
            m_line->hangup();
        return out;
    });
    QObject::connect(m_line, &CVirtualLine::connected,
                     [&] { ASSERT_TRUE(pager.queue("5551#").ok()); });
    FarEndScript script;
    script.m_role = FarEndScript::Role::Answer;
    script.m_steps = {step(FarEndStep::Kind::Listen)};
    auto session = run(script, [&] { ASSERT_TRUE(m_line->dial("0,5550199").ok()); });
    EXPECT_EQ(session->outcome(), Outcome::Done);
    EXPECT_EQ(session->dialledNumber(), "0,5550199");
    EXPECT_EQ(session->heardDigits(), "5551#");
    EXPECT_TRUE(m_reports.contains("the system dialled 0,5550199"));
}

TEST_F(FarEndSessionTest, FaxesTravelBothWaysAsTwoPageTiffs)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("two.tif").toStdString(), 2));
    std::unique_ptr<kx::dsp::FaxTerminal> systemFax;
    m_line->setAudioHandler([&](const LineAudioFrame& in) {
        LineAudioFrame out{};
        if (systemFax)
            systemFax->process(in, out);
        if (systemFax && systemFax->finished())
            m_line->hangup();
        return out;
    });

    // The far end calls as a fax and sends; the system answers and receives.
    QObject::connect(m_line, &CVirtualLine::ringing, [&] {
        EXPECT_EQ(m_line->mediaMode(), kLineMediaG3Fax);
        systemFax = kx::dsp::FaxTerminal::createReceiver(
                        {kx::dsp::FaxTerminal::Role::Answering, "system", ""},
                        path("in.tif").toStdString(), {})
                        .value();
        EXPECT_TRUE(m_line->answer().ok());
    });
    FarEndScript sender;
    sender.m_dwMediaMode = kLineMediaG3Fax;
    sender.m_steps = {step(FarEndStep::Kind::SendFax, path("two.tif"))};
    auto first = run(sender);
    EXPECT_EQ(first->outcome(), Outcome::Done) << first->failureText().toStdString();
    EXPECT_TRUE(m_reports.contains("fax sent: 2 pages"));
    EXPECT_EQ(kx::test::tiffPageCount(path("in.tif").toStdString()), 2);

    // The system calls and sends; the far end answers and receives.
    m_reports.clear();
    systemFax =
        kx::dsp::FaxTerminal::createSender({kx::dsp::FaxTerminal::Role::Calling, "system", ""},
                                           path("two.tif").toStdString(), {})
            .value();
    FarEndScript receiver;
    receiver.m_role = FarEndScript::Role::Answer;
    receiver.m_steps = {step(FarEndStep::Kind::ReceiveFax, path("out.tif"))};
    auto second = run(receiver, [&] { ASSERT_TRUE(m_line->dial("5550100").ok()); });
    EXPECT_EQ(second->outcome(), Outcome::Done) << second->failureText().toStdString();
    EXPECT_TRUE(m_reports.contains("fax received: 2 pages"));
    EXPECT_EQ(kx::test::tiffPageCount(path("out.tif").toStdString()), 2);
}

TEST_F(FarEndSessionTest, FailedCallsSayWhy)
{
    // Never answered: the far end gives up after its rings and the line is free again.
    FarEndScript ringing;
    ringing.m_nRings = 3;
    auto unanswered = run(ringing);
    EXPECT_EQ(unanswered->outcome(), Outcome::NoAnswer);
    EXPECT_EQ(unanswered->failureText(), "the system did not answer after 3 rings");
    ASSERT_TRUE(waitFor([&] { return m_events.contains("disconnected 1"); }));
    EXPECT_EQ(m_events, (QStringList{"ring 1", "ring 2", "ring 3", "disconnected 1"}));
    EXPECT_TRUE(m_line->isOnHook());

    // Busy: the far end refuses the system's call.
    m_events.clear();
    FarEndScript busy;
    busy.m_role = FarEndScript::Role::Answer;
    busy.m_bBusy = true;
    auto refused = run(busy, [&] { ASSERT_TRUE(m_line->dial("5550100").ok()); });
    EXPECT_EQ(refused->outcome(), Outcome::Done);
    ASSERT_TRUE(waitFor([&] { return m_events.contains("disconnected 32"); }));

    answerOnRing(1);
    // The system hangs up in the middle of a fax.
    ASSERT_TRUE(kx::test::writeFaxTiff(path("one.tif").toStdString(), 1));
    int frames = 0;
    m_line->setAudioHandler([&](const LineAudioFrame&) {
        if (++frames == 100)
            m_line->hangup();
        return LineAudioFrame{};
    });
    FarEndScript fax;
    fax.m_steps = {step(FarEndStep::Kind::SendFax, path("one.tif"))};
    auto cut = run(fax);
    EXPECT_EQ(cut->outcome(), Outcome::HungUpEarly);

    // Nobody listens.
    m_line->close();
    CFarEndSession nowhere(FarEndScript{});
    auto started = nowhere.start(m_line->socketPath());
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), Outcome::NotThere);
    EXPECT_TRUE(nowhere.failureText().contains("is Kexora running?"));
}

TEST_F(FarEndSessionTest, FilesThatCannotBeUsedAreRefusedBeforeTheLineRings)
{
    ASSERT_TRUE(
        kx::test::writeTiffPage(path("colour.tif").toStdString(), {1728, 100, 204, 196, 1}, 8, 3));
    ASSERT_TRUE(kx::test::writeTiffCutAfterDirectory(path("cut.tif").toStdString()));
    const QString missing = path("no/such/dir/x");
    struct Case
    {
        QString record;
        FarEndStep step;
        const char* failure;
    };
    const Case cases[] = {
        {missing, step(FarEndStep::Kind::Listen, {}, 100), "cannot record into"},
        {{}, step(FarEndStep::Kind::Play, path("none.wav")), "cannot play"},
        {{}, step(FarEndStep::Kind::SendFax, path("colour.tif")), "cannot send the fax"},
        {{}, step(FarEndStep::Kind::SendFax, path("cut.tif")), "cannot send the fax"},
        {{}, step(FarEndStep::Kind::ReceiveFax, missing + ".tif"), "cannot receive the fax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        FarEndScript script;
        script.m_strRecordPath = c.record;
        script.m_steps = {c.step};
        CFarEndSession session(script);
        auto started = session.start(m_line->socketPath());
        ASSERT_FALSE(started.ok());
        EXPECT_EQ(started.error(), Outcome::StepFailed);
        EXPECT_TRUE(session.failureText().startsWith(c.failure))
            << session.failureText().toStdString();
    }
    // The fax's reason says what a fax page must be.
    FarEndScript colour;
    colour.m_steps = {step(FarEndStep::Kind::SendFax, path("colour.tif"))};
    CFarEndSession session(colour);
    ASSERT_FALSE(session.start(m_line->socketPath()).ok());
    EXPECT_TRUE(session.failureText().contains("1728, 2048 or 2432 pels wide"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_events.isEmpty()); // no call was made
}

TEST_F(FarEndSessionTest, AnotherUsersLineSaysSoWhetherItsPermissionsOrItsOwnerRefuse)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Another user serves a line here and drops every connection unheard, as the line does.
    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(shared.filePath("other.line"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        if (!becomeNobody())
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = unixAddress(path);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(fd, 4) != 0)
            _exit(3);
        (void)!write(ready[1], "r", 1);
        for (;;)
            close(accept(fd, nullptr, nullptr));
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    CFarEndSession dropped(FarEndScript{});
    ASSERT_TRUE(dropped.start(QFile::decodeName(path)).ok());
    EXPECT_TRUE(waitFor([&] { return dropped.isFinished(); }));
    EXPECT_EQ(dropped.outcome(), Outcome::Refused);
    EXPECT_TRUE(dropped.failureText().startsWith("another user's line refused the connection"))
        << dropped.failureText().toStdString();
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);

    // Our own line, reached by another user: the socket's permissions keep it out.
    const QByteArray ours = QFile::encodeName(m_line->socketPath());
    const pid_t stranger = fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        if (!becomeNobody())
            _exit(2);
        auto connection = CLineConnection::connectTo(QFile::decodeName(ours));
        _exit(!connection && connection.error() == LineError::PeerRefused ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(stranger, &status, 0), stranger);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FarEndCommandLine, StepsComeInTheOrderWritten)
{
    auto command = CFarEndCommandLine::parse({"kexora-line",
                                              "call",
                                              "--number",
                                              "555",
                                              "--rings",
                                              "2",
                                              "--fax",
                                              "--tones",
                                              "12",
                                              "--listen",
                                              "5",
                                              "--until-silence",
                                              "--play",
                                              "a.wav",
                                              "--tones",
                                              "#",
                                              "--until-silence",
                                              "--send-fax",
                                              "f.tif",
                                              "--realtime"});
    ASSERT_TRUE(command.ok()) << command.error().toStdString();
    const FarEndScript& script = command.value().m_script;
    EXPECT_EQ(script.m_role, FarEndScript::Role::Call);
    EXPECT_EQ(script.m_pace, FarEndScript::Pace::Realtime);
    EXPECT_EQ(script.m_nRings, 2);
    EXPECT_EQ(script.m_dwMediaMode, kLineMediaG3Fax);
    EXPECT_EQ(command.value().m_strLineName, kDefaultLineName);
    using K = FarEndStep::Kind;
    const std::vector<std::tuple<K, QString, int, bool>> expected = {
        {K::Tones, "12", 0, false}, {K::Listen, "", 5000, true}, {K::Play, "a.wav", 0, false},
        {K::Tones, "#", 0, false},  {K::Listen, "", 0, true},    {K::SendFax, "f.tif", 0, false}};
    ASSERT_EQ(script.m_steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const FarEndStep& s = script.m_steps[i];
        EXPECT_EQ(std::make_tuple(s.m_kind, s.m_strArgument, s.m_nMilliseconds, s.m_bUntilSilence),
                  expected[i]);
    }
}

TEST(FarEndCommandLine, UnusableCommandLinesAreRefusedWithAReason)
{
    const std::vector<QStringList> cases = {
        {"kexora-line"},
        {"kexora-line", "ring"},
        {"kexora-line", "call", "--busy"},
        {"kexora-line", "answer", "--number", "5"},
        {"kexora-line", "call", "--rings", "0"},
        {"kexora-line", "call", "--tones", "12x"},
        {"kexora-line", "call", "--listen", "soon"},
        {"kexora-line", "call", "--listen", "nan"},
        {"kexora-line", "call", "--listen", "-1"},
        {"kexora-line", "call", "--silence", "nan"},
        {"kexora-line", "call", "--silence", "0"},
        {"kexora-line", "call", "--silence", "inf"},
        {"kexora-line", "call", "--tones", QString(129, '1')},
        {"kexora-line", "call", "--fast", "--realtime"},
        {"kexora-line", "call", "--no-such-option"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        auto command = CFarEndCommandLine::parse(arguments);
        ASSERT_FALSE(command.ok());
        EXPECT_FALSE(command.error().isEmpty());
    }
    // The limits are in the reasons.
    EXPECT_EQ(CFarEndCommandLine::parse({"kexora-line", "call", "--silence", "0"}).error(),
              "--silence needs seconds above 0 to 86400, not \"0\"");
    EXPECT_TRUE(CFarEndCommandLine::parse({"kexora-line", "call", "--tones", QString(129, '1')})
                    .error()
                    .contains("at most 128 digits"));
    EXPECT_TRUE(
        CFarEndCommandLine::parse({"kexora-line", "call", "--tones", QString(128, '1')}).ok());
    // A relative runtime directory is taken from where kexora-line is run.
    EXPECT_EQ(CFarEndCommandLine::parse({"kexora-line", "--runtime-dir", "run/kx", "call"})
                  .value()
                  .m_strRuntimeDir,
              QDir::current().absoluteFilePath("run/kx"));
    EXPECT_TRUE(CFarEndCommandLine::parse({"kexora-line", "--help"}).value().m_bHelp);
    EXPECT_TRUE(CFarEndCommandLine::helpText().contains("--receive-fax"));
}
