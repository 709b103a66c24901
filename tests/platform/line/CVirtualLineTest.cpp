// The virtual line between its system end (CVirtualLine, through CLineProvider) and a far end
// (CLineFarEnd) in the same event loop: signalling both ways, audio paced one for one, and far
// ends that fail without leaving the line unusable.
#include "platform/line/CLineConnection.h"
#include "platform/line/CLineFarEnd.h"
#include "platform/line/CLineFrame.h"
#include "platform/line/CLineProvider.h"
#include "platform/line/LineSocketPath.h"
#include "tests/platform/line/LineTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one far end heard, as short texts in order.
struct FarEndLog
{
    explicit FarEndLog(CLineFarEnd& farEnd)
    {
        QObject::connect(&farEnd, &CLineFarEnd::ready, [this] { m_bReady = true; });
        QObject::connect(&farEnd, &CLineFarEnd::ringAcknowledged,
                         [this](int n) { m_events << QStringLiteral("ack %1").arg(n); });
        QObject::connect(&farEnd, &CLineFarEnd::answered, [this] { m_events << "answered"; });
        QObject::connect(&farEnd, &CLineFarEnd::hungUp, [this](LineDisconnectMode mode) {
            m_events << QStringLiteral("hung up %1").arg(static_cast<DWORD>(mode));
        });
        QObject::connect(&farEnd, &CLineFarEnd::dialled,
                         [this](const QString& number) { m_events << "dialled " + number; });
        QObject::connect(&farEnd, &CLineFarEnd::flashed, [this] { m_events << "flash"; });
        QObject::connect(&farEnd, &CLineFarEnd::lineLost, [this](LineError error) {
            m_events << QStringLiteral("lost %1").arg(toString(error));
        });
        QObject::connect(&farEnd, &CLineFarEnd::audioReceived,
                         [this](const LineAudioFrame& frame) { m_audio.push_back(frame); });
    }
    bool m_bReady = false;
    QStringList m_events;
    std::vector<LineAudioFrame> m_audio;
};

class VirtualLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_provider = std::make_unique<CLineProvider>(m_dir.path());
        auto line = m_provider->virtualLine("kexora line 1");
        ASSERT_TRUE(line.ok());
        m_line = line.value();
        ASSERT_TRUE(m_line->open().ok());
        logLineEvents(m_line, m_events);
    }
    // The line outlives the event log: what it reports while it closes is not logged.
    void TearDown() override { QObject::disconnect(m_line, nullptr, nullptr, nullptr); }

    struct FarEnd
    {
        std::unique_ptr<CLineFarEnd> m_pLine = std::make_unique<CLineFarEnd>();
        FarEndLog m_log{*m_pLine};
    };

    std::unique_ptr<FarEnd> connectFarEnd()
    {
        auto farEnd = std::make_unique<FarEnd>();
        EXPECT_TRUE(farEnd->m_pLine->open(m_line->socketPath()).ok());
        EXPECT_TRUE(waitFor([&] { return farEnd->m_log.m_bReady; }));
        return farEnd;
    }

    // A far end that has rung once and been answered.
    std::unique_ptr<FarEnd> connectedCall()
    {
        auto farEnd = connectFarEnd();
        farEnd->m_pLine->sendRing(1, kLineMediaInteractiveVoice);
        EXPECT_TRUE(
            waitFor([&] { return m_line->callState() == CVirtualLine::CallState::Offering; }));
        EXPECT_TRUE(m_line->answer().ok());
        EXPECT_TRUE(waitFor([&] { return farEnd->m_log.m_events.contains("answered"); }));
        m_events.clear();
        farEnd->m_log.m_events.clear();
        return farEnd;
    }

    bool waitForEvent(const QString& event)
    {
        return waitFor([&] { return m_events.contains(event); });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CLineProvider> m_provider;
    CVirtualLine* m_line = nullptr;
    QStringList m_events;
};

} // namespace

TEST(LineProvider, FindsLinesByNameWithoutRegardToCase)
{
    CLineProvider provider("/run/k", {"Kexora Line 1", "Fax Line"});
    EXPECT_EQ(provider.lineNames(), (QStringList{"Kexora Line 1", "Fax Line"}));
    auto fax = provider.virtualLine("FAX LINE");
    ASSERT_TRUE(fax.ok());
    EXPECT_EQ(fax.value()->name(), "Fax Line");
    EXPECT_EQ(fax.value()->socketPath(), "/run/k/Fax_Line.line");
    auto missing = provider.virtualLine("Line 2");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), LineError::UnknownLine);
    EXPECT_EQ(CLineProvider("/run/k").lineNames(), QStringList{kDefaultLineName});
}

TEST(LineProvider, SocketNamesNeverLeaveTheRuntimeDirectory)
{
    const struct
    {
        const char* lineName;
        const char* socketName;
    } cases[] = {
        {"Kexora Line 1", "Kexora_Line_1.line"},
        {"../../etc/x", "______etc_x.line"},
        {"a/b", "a_b.line"},
        {"modem-2_b", "modem-2_b.line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineName);
        EXPECT_EQ(lineSocketName(c.lineName), c.socketName);
    }
}

TEST_F(VirtualLineTest, IncomingCallRingsWithCallerIdAndIsAnsweredBeforeTheRingIsAcknowledged)
{
    auto farEnd = connectFarEnd();
    // A far end at fast pace: the next ring goes once the last is acknowledged.
    QObject::connect(farEnd->m_pLine.get(), &CLineFarEnd::ringAcknowledged, [&](int n) {
        if (n == 1)
            farEnd->m_pLine->sendCallerId("5551234", "Ann Smith");
        if (n < 3)
            farEnd->m_pLine->sendRing(n + 1, kLineMediaG3Fax);
    });
    QObject::connect(m_line, &CVirtualLine::ringing, [&](int n) {
        if (n == 3) {
            EXPECT_TRUE(m_line->answer().ok());
        }
    });
    farEnd->m_pLine->sendRing(1, kLineMediaG3Fax);

    ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_events.contains("ack 3"); }));
    EXPECT_EQ(m_events,
              (QStringList{"ring 1", "caller 5551234 Ann Smith", "ring 2", "ring 3", "connected"}));
    EXPECT_EQ(farEnd->m_log.m_events, (QStringList{"ack 1", "ack 2", "answered", "ack 3"}));
    EXPECT_EQ(m_line->mediaMode(), kLineMediaG3Fax);
    EXPECT_EQ(m_line->ringCount(), 3);
    EXPECT_EQ(m_line->callerName(), "Ann Smith");
    EXPECT_EQ(m_line->callState(), CVirtualLine::CallState::Connected);
    EXPECT_FALSE(m_line->isOnHook());
}

TEST_F(VirtualLineTest, FarEndHangupIsReportedWithItsMode)
{
    for (LineDisconnectMode mode : {LineDisconnectMode::Normal, LineDisconnectMode::Busy}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto farEnd = connectedCall();
        farEnd->m_pLine->sendHangup(mode);
        ASSERT_TRUE(waitForEvent(QStringLiteral("disconnected %1").arg(static_cast<DWORD>(mode))));
        EXPECT_TRUE(m_line->isOnHook());
        EXPECT_EQ(m_events.size(), 1);
    }
}

TEST_F(VirtualLineTest, SystemHangupReachesTheFarEndAndIsNotReportedBack)
{
    auto farEnd = connectedCall();
    m_line->hangup();
    EXPECT_TRUE(m_line->isOnHook());
    ASSERT_TRUE(waitFor([&] { return !farEnd->m_log.m_events.isEmpty(); }));
    EXPECT_EQ(farEnd->m_log.m_events, QStringList{"hung up 1"});
    EXPECT_TRUE(m_events.isEmpty());
    // Without a call a hang-up changes nothing and reports nothing.
    m_line->hangup();
    EXPECT_TRUE(m_line->isOnHook());
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(VirtualLineTest, OutgoingCallReachesTheWaitingFarEndWithTheNumberDialled)
{
    auto farEnd = connectFarEnd();
    farEnd->m_pLine->sendStandby();
    ASSERT_TRUE(waitFor([&] { return m_line->isFarEndWaiting(); }));
    ASSERT_TRUE(m_line->dial("0,5551234").ok());
    EXPECT_EQ(m_line->callState(), CVirtualLine::CallState::Dialling);
    ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_events.contains("dialled 0,5551234"); }));
    farEnd->m_pLine->sendAnswer();
    ASSERT_TRUE(waitForEvent("connected"));
    ASSERT_TRUE(m_line->flash().ok());
    ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_events.contains("flash"); }));
    EXPECT_FALSE(m_line->isFarEndWaiting());
}

TEST_F(VirtualLineTest, OutgoingCallToABusyFarEndIsReportedBusy)
{
    auto farEnd = connectFarEnd();
    QObject::connect(farEnd->m_pLine.get(), &CLineFarEnd::dialled,
                     [&] { farEnd->m_pLine->sendHangup(LineDisconnectMode::Busy); });
    farEnd->m_pLine->sendStandby();
    ASSERT_TRUE(waitFor([&] { return m_line->isFarEndWaiting(); }));
    ASSERT_TRUE(m_line->dial("5550000").ok());
    ASSERT_TRUE(waitForEvent("disconnected 32"));
    EXPECT_TRUE(m_line->isOnHook());
}

TEST_F(VirtualLineTest, OperationsOutOfPlaceFailWithTheReason)
{
    EXPECT_EQ(m_line->answer().error(), LineError::NoCall);
    EXPECT_EQ(m_line->flash().error(), LineError::NoCall);
    EXPECT_EQ(m_line->dial("1").error(), LineError::NoFarEndWaiting);
    auto farEnd = connectFarEnd();
    farEnd->m_pLine->sendRing(1, kLineMediaInteractiveVoice);
    ASSERT_TRUE(waitForEvent("ring 1"));
    EXPECT_EQ(m_line->flash().error(), LineError::WrongCallState);
    EXPECT_EQ(m_line->dial("1").error(), LineError::LineBusy);
    m_line->close();
    EXPECT_EQ(m_line->answer().error(), LineError::NotOpen);
    EXPECT_FALSE(QFile::exists(m_line->socketPath()));
}

TEST_F(VirtualLineTest, HandsetGoesOffAndOnHookAndBackOnHookWhenItsFarEndLeaves)
{
    auto handset = connectFarEnd();
    handset->m_pLine->sendHandset(true);
    ASSERT_TRUE(waitForEvent("handset off"));
    EXPECT_TRUE(m_line->isHandsetOffHook());
    handset->m_pLine->sendHandset(false);
    ASSERT_TRUE(waitForEvent("handset on"));
    EXPECT_FALSE(m_line->isHandsetOffHook());

    m_events.clear();
    handset->m_pLine->sendHandset(true);
    ASSERT_TRUE(waitForEvent("handset off"));
    handset->m_pLine->close();
    ASSERT_TRUE(waitForEvent("handset on"));
    EXPECT_EQ(m_events, (QStringList{"handset off", "handset on"}));
}

TEST_F(VirtualLineTest, ASecondCallerHearsBusyAndTheFirstCallGoesOn)
{
    auto first = connectedCall();
    auto second = connectFarEnd();
    second->m_pLine->sendRing(1, kLineMediaInteractiveVoice);
    ASSERT_TRUE(waitFor([&] { return second->m_log.m_events.contains("hung up 32"); }));
    EXPECT_EQ(m_line->callState(), CVirtualLine::CallState::Connected);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(VirtualLineTest, EveryAudioFrameIsAnsweredByExactlyOneFrame)
{
    int handled = 0;
    m_line->setAudioHandler([&](const LineAudioFrame& in) {
        ++handled;
        LineAudioFrame out{};
        out[0] = static_cast<std::int16_t>(in[0] + 1000);
        return out;
    });
    auto farEnd = connectedCall();
    // Fast pace: the next frame goes when the answer to the last has arrived.
    constexpr int kFrames = 200;
    LineAudioFrame frame{};
    QObject::connect(farEnd->m_pLine.get(), &CLineFarEnd::audioReceived, [&] {
        if (frame[0] + 1 < kFrames) {
            ++frame[0];
            farEnd->m_pLine->sendAudio(frame);
        }
    });
    farEnd->m_pLine->sendAudio(frame);
    ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_audio.size() == kFrames; }));

    // A burst is answered frame for frame too.
    for (int i = 0; i < 10; ++i)
        farEnd->m_pLine->sendRawBytes(CLineFrame::audio(LineAudioFrame{}));
    ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_audio.size() == kFrames + 10; }));
    EXPECT_EQ(handled, kFrames + 10);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(farEnd->m_log.m_audio[static_cast<size_t>(i)][0], i + 1000);
}

TEST_F(VirtualLineTest, WithoutAnAudioHandlerTheLineAnswersSilence)
{
    auto farEnd = connectedCall();
    LineAudioFrame loud{};
    loud.fill(12000);
    farEnd->m_pLine->sendAudio(loud);
    ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_audio.size() == 1; }));
    EXPECT_EQ(farEnd->m_log.m_audio[0], LineAudioFrame{});
}

TEST_F(VirtualLineTest, AHandlerThatHangsUpEndsTheRepliesAndTheCall)
{
    int handled = 0;
    m_line->setAudioHandler([&](const LineAudioFrame&) {
        if (++handled == 3)
            m_line->hangup();
        return LineAudioFrame{};
    });
    auto farEnd = connectedCall();
    for (int i = 0; i < 5; ++i)
        farEnd->m_pLine->sendAudio(LineAudioFrame{});
    ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_events.contains("hung up 1"); }));
    EXPECT_EQ(farEnd->m_log.m_audio.size(), 2u);
    EXPECT_EQ(handled, 3);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(VirtualLineTest, BrokenFarEndsEndTheirCallAndLeaveTheLineUsable)
{
    const struct
    {
        const char* what;
        bool answered;
        std::function<void(CLineFarEnd&)> fail;
        const char* failure;
    } cases[] = {
        {"vanishes mid-stream", true,
         [](CLineFarEnd& f) {
             f.sendAudio({});
             f.close();
         },
         "failed the connection to the other end was lost"},
        {"sends garbage", true, [](CLineFarEnd& f) { f.sendRawBytes(QByteArray("\x77\0\0\0", 4)); },
         "failed the other end sent a malformed frame"},
        {"sends an oversized frame", true,
         [](CLineFarEnd& f) {
             f.sendRawBytes(QByteArray("\x10\x00\xff\xff", 4) + QByteArray(64, 'x'));
         },
         "failed the other end sent a malformed frame"},
        {"sends audio before the answer", false, [](CLineFarEnd& f) { f.sendAudio({}); },
         "failed the other end sent a malformed frame"},
        {"gives up ringing", false,
         [](CLineFarEnd& f) { f.sendHangup(LineDisconnectMode::Normal); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FarEnd> farEnd;
        if (c.answered) {
            farEnd = connectedCall();
        } else {
            farEnd = connectFarEnd();
            farEnd->m_pLine->sendRing(1, kLineMediaInteractiveVoice);
            ASSERT_TRUE(waitForEvent("ring 1"));
            m_events.clear();
        }
        c.fail(*farEnd->m_pLine);
        ASSERT_TRUE(waitForEvent("disconnected 1"));
        QStringList expected;
        if (c.failure)
            expected << c.failure;
        expected << "disconnected 1";
        EXPECT_EQ(m_events, expected);
        EXPECT_TRUE(m_line->isOnHook());
        m_events.clear();

        auto next = connectedCall(); // the line takes the next call
        EXPECT_EQ(m_line->callState(), CVirtualLine::CallState::Connected);
        next->m_pLine->sendHangup(LineDisconnectMode::Normal);
        ASSERT_TRUE(waitForEvent("disconnected 1"));
        m_events.clear();
    }
}

TEST_F(VirtualLineTest, SilentConnectionsNeverKeepACallerOutAndAreClosedAtTheirDeadline)
{
    auto now = std::chrono::steady_clock::now();
    m_line->setClock([&now] { return now; });
    // The handset beside the computer never rings, but it has said what it is.
    auto handset = connectFarEnd();
    handset->m_pLine->sendHandset(true);
    ASSERT_TRUE(waitForEvent("handset off"));
    std::vector<std::unique_ptr<FarEnd>> silent;
    for (int i = 0; i < 7; ++i)
        silent.push_back(connectFarEnd());
    auto caller = connectedCall(); // the oldest silent connection made room
    EXPECT_EQ(m_line->callState(), CVirtualLine::CallState::Connected);
    const auto lost = [&silent] {
        return std::count_if(silent.begin(), silent.end(), [](const auto& farEnd) {
            return farEnd->m_log.m_events.contains("lost the connection to the other end was lost");
        });
    };
    ASSERT_TRUE(waitFor([&] { return lost() == 1; }));

    now += kLineAnnounceDeadline - std::chrono::milliseconds(1);
    m_line->checkDeadlines();
    now += std::chrono::milliseconds(1);
    m_line->checkDeadlines();
    ASSERT_TRUE(waitFor([&] { return lost() == 7; }));
    EXPECT_EQ(m_events.count("failed a connection did not say in time what it wants"), 6);
    EXPECT_EQ(m_line->callState(), CVirtualLine::CallState::Connected); // the caller had rung
    EXPECT_FALSE(m_events.contains("disconnected 1"));
    EXPECT_TRUE(m_line->isHandsetOffHook());
    EXPECT_TRUE(handset->m_pLine->isOpen());
}

TEST_F(VirtualLineTest, AFarEndThatStopsSendingMidCallEndsAsLost)
{
    auto now = std::chrono::steady_clock::now();
    m_line->setClock([&now] { return now; });
    auto farEnd = connectedCall();
    // Slow but alive: a frame between two checks keeps the call.
    for (int i = 0; i < 3; ++i) {
        farEnd->m_pLine->sendAudio({});
        ASSERT_TRUE(waitFor([&] { return farEnd->m_log.m_audio.size() == size_t(i + 1); }));
        now += kLineStallDeadline - std::chrono::seconds(1);
        m_line->checkDeadlines();
    }
    // Then nothing, for just under the deadline and then for all of it.
    now += kLineStallDeadline - std::chrono::seconds(1);
    m_line->checkDeadlines();
    EXPECT_TRUE(m_events.isEmpty());
    now += std::chrono::seconds(1);
    m_line->checkDeadlines();
    EXPECT_EQ(m_events, (QStringList{"failed the other end stopped sending", "disconnected 1"}));
    EXPECT_TRUE(m_line->isOnHook());
    ASSERT_TRUE(waitFor([&] { return !farEnd->m_pLine->isOpen(); }));
}

TEST_F(VirtualLineTest, AFarEndThatWritesWithoutReadingIsDroppedBeforeItsRepliesPileUp)
{
    int handled = 0;
    m_line->setAudioHandler([&handled](const LineAudioFrame&) {
        ++handled;
        return LineAudioFrame{};
    });
    // A plain socket, so that nothing reads what the line answers.
    const QByteArray path = QFile::encodeName(m_line->socketPath());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = unixAddress(path);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const QByteArray ring = CLineFrame::ring(1, kLineMediaInteractiveVoice);
    ASSERT_EQ(write(fd, ring.constData(), size_t(ring.size())), ring.size());
    ASSERT_TRUE(waitForEvent("ring 1"));
    ASSERT_TRUE(m_line->answer().ok());
    fcntl(fd, F_SETFL, O_NONBLOCK);

    QByteArray flood;
    for (int i = 0; i < 64; ++i)
        flood += CLineFrame::audio(LineAudioFrame{});
    bool writing = true;
    EXPECT_TRUE(waitFor([&] {
        if (writing && send(fd, flood.constData(), size_t(flood.size()), MSG_NOSIGNAL) < 0 &&
            errno != EAGAIN)
            writing = false; // the line closed the connection
        return m_events.contains("disconnected 1");
    }));
    close(fd);
    EXPECT_EQ(m_events, (QStringList{"ring 1", "connected",
                                     "failed the other end does not read what it is sent",
                                     "disconnected 1"}));
    // What was answered and never read: the kernel's socket buffers and the line's own bound
    // (well under a megabyte), not hundreds of megabytes.
    EXPECT_LT(handled * CLineFrame::audio(LineAudioFrame{}).size(), 4 * 1024 * 1024);
    auto next = connectedCall(); // and the line takes the next call
}

TEST_F(VirtualLineTest, OpenReplacesAStaleSocketFileButNotALiveLine)
{
    CVirtualLine twin("twin", m_line->socketPath());
    auto live = twin.open();
    ASSERT_FALSE(live.ok());
    EXPECT_EQ(live.error(), LineError::ListenFailed);

    m_line->close();
    QFile stale(m_line->socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(m_line->open().ok());
    auto farEnd = connectedCall();
    EXPECT_EQ(m_line->callState(), CVirtualLine::CallState::Connected);
}

TEST_F(VirtualLineTest, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Let the other user reach the socket, so that the line itself must refuse it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_line->socketPath()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(m_line->socketPath());
    const QByteArray ring = CLineFrame::ring(1, kLineMediaInteractiveVoice);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child: only plain system calls, then _exit with what it saw.
        if (!becomeNobody())
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = unixAddress(path);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            _exit(3);
        // MSG_NOSIGNAL: the line may have dropped the connection already.
        if (send(fd, ring.constData(), static_cast<size_t>(ring.size()), MSG_NOSIGNAL) < 0)
            _exit(0);
        char buffer[16];
        _exit(read(fd, buffer, sizeof(buffer)) <= 0 ? 0 : 4); // dropped without a word
    }
    ASSERT_TRUE(waitForEvent("failed a peer of another user was refused"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(m_events, QStringList{"failed a peer of another user was refused"});
    auto farEnd = connectedCall(); // the line still works for its own user
}
