// Far ends that fail the system: a dial nobody answers or that finds the line busy, and a far end
// that sends garbage in the middle of a stream. Each stream ends once, reporting the failure, and
// the line takes the next call.
#include "platform/dsp/FaxTerminal.h"
#include "platform/media/QRVFax.h"
#include "platform/media/QRVPage.h"
#include "platform/media/QRVWave.h"
#include "tests/platform/media/MediaFixture.h"
#include "tests/support/FaxPages.h"

namespace {

class FailureTest : public MediaTest
{
protected:
    // After a failed call: the line is on hook and a new call rings, connects and carries sound.
    void lineTakesTheNextCall()
    {
        ASSERT_TRUE(waitFor([&] { return m_line->IsOnHook() == TRUE; }));
        connectFarEnd();
        m_window.m_messages.clear();
        m_far.heard.clear();
        m_far.source = [](const LineAudioFrame&) { return LineAudioFrame{}; };
        m_far.framesLeft = 1000;
        answeredCall();
        writeTone(path("next.wav"), 440, 200);
        auto wave = QRVWave::New(m_line.get());
        ASSERT_EQ(wave->OpenPlayback(m_line.get(), path("next.wav"), 0, m_window.GetSafeHwnd()),
                  QRV_OK);
        ASSERT_EQ(wave->Play(), QRV_OK);
        m_far.start();
        WPARAM reason = 99;
        ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
        EXPECT_EQ(reason, QRV_REASON_DONE);
        EXPECT_NEAR(static_cast<double>(loudSamples(m_far.heard)), 1600.0, 20.0);
    }
    // Runs the event loop until the line has reported the end of the call, so that a second
    // stream-stopped message would have arrived.
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return m_line->IsOnHook() == TRUE; }));
        ASSERT_TRUE(waitFor([&] { return m_window.has(MSGID_QRV_LINE_STATE); }));
    }
};

} // namespace

TEST_F(FailureTest, AFaxDialThatNobodyAnswersOrFindsBusyEndsAsNoAnswer)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("out.tif"), 1));
    m_app.SetNoAnswerTimeout(std::chrono::milliseconds(50));
    struct Case
    {
        const char* what;
        bool busy;
    };
    for (const Case c : {Case{"nobody answers", false}, Case{"the line is busy", true}}) {
        SCOPED_TRACE(c.what);
        bool farEndHungUp = false;
        QMetaObject::Connection dialled =
            QObject::connect(&m_far.line, &CLineFarEnd::dialled, [&, busy = c.busy] {
                if (busy)
                    m_far.line.sendHangup(LineDisconnectMode::Busy);
            });
        QMetaObject::Connection hungUp = QObject::connect(
            &m_far.line, &CLineFarEnd::hungUp, [&](LineDisconnectMode) { farEndHungUp = true; });
        m_far.line.sendStandby();
        ASSERT_TRUE(waitFor([&] {
            return m_app.GetLineProvider()
                ->virtualLine(kDefaultLineName)
                .value()
                ->isFarEndWaiting();
        }));

        auto fax = QRVFax::New(m_line.get());
        ASSERT_EQ(fax->OpenSend(path("out.tif") + "|", "1", "5550142", "", "", "", "",
                                m_window.GetSafeHwnd()),
                  QRV_OK);
        ASSERT_EQ(fax->Start(), QRV_OK);
        WPARAM reason = 99;
        ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
        EXPECT_EQ(reason, QRV_REASON_ERROR);
        EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_NO_ANSWER);
        if (!c.busy) {
            EXPECT_TRUE(waitFor([&] { return farEndHungUp; })); // the system gave up
        }
        settle();
        EXPECT_EQ(stopCount(fax->GetHandle()), 1);
        QObject::disconnect(dialled);
        QObject::disconnect(hungUp);
        connectFarEnd();
    }

    // With no far end waiting at all the dial fails at once.
    auto page = QRVPage::New(m_line.get());
    ASSERT_EQ(page->OpenSend("5550177", "", "", "123", 1, 1, m_window.GetSafeHwnd()), QRV_OK);
    EXPECT_EQ(page->Start(), QRVERR_FAILED);
    lineTakesTheNextCall();
}

TEST_F(FailureTest, GarbageFromTheFarEndMidPlaybackEndsTheStreamOnceAsFailed)
{
    answeredCall();
    writeTone(path("greeting.wav"), 440, 5000);
    auto wave = QRVWave::New(m_line.get());
    ASSERT_EQ(wave->OpenPlayback(m_line.get(), path("greeting.wav"), 0, m_window.GetSafeHwnd()),
              QRV_OK);
    ASSERT_EQ(wave->Play(), QRV_OK);
    int frames = 0;
    m_far.source = [&](const LineAudioFrame&) {
        if (++frames == 20)
            m_far.line.sendRawBytes(QByteArray("\x77\0\0\0", 4));
        return LineAudioFrame{};
    };
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(wave->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_ERROR);
    settle();
    EXPECT_EQ(wave->Stop(), QRV_OK);
    EXPECT_EQ(stopCount(wave->GetHandle()), 1);
    lineTakesTheNextCall();
}

TEST_F(FailureTest, GarbageFromTheFarEndMidFaxEndsTheReceptionOnceAsFailed)
{
    ASSERT_TRUE(kx::test::writeFaxTiff(path("out.tif"), 2));
    auto sender = kx::dsp::FaxTerminal::createSender(
        {kx::dsp::FaxTerminal::Role::Calling, "FAR END", ""}, path("out.tif"), {});
    ASSERT_TRUE(sender.ok());
    answeredCall(1, kLineMediaG3Fax);
    auto fax = QRVFax::New(m_line.get());
    ASSERT_EQ(fax->OpenReceive(path("in.tif"), "555 0199", m_window.GetSafeHwnd()), QRV_OK);
    ASSERT_EQ(fax->Start(), QRV_OK);
    bool broken = false;
    m_far.source = [&](const LineAudioFrame& in) {
        LineAudioFrame out;
        sender.value()->process(in, out);
        // Garbage once the machines have met and the first page is under way.
        if (!broken && m_window.has(MSGID_QRV_FAX_REMOTE_ID)) {
            broken = true;
            m_far.line.sendRawBytes(QByteArray("\x77\0\0\0", 4));
        }
        return out;
    };
    m_far.start();
    WPARAM reason = 99;
    ASSERT_TRUE(waitFor([&] { return stopped(fax->GetHandle(), &reason); }));
    EXPECT_EQ(reason, QRV_REASON_ERROR);
    EXPECT_EQ(fax->GetStatus(), QRVFAX_STATUS_FAILED);
    settle();
    EXPECT_EQ(stopCount(fax->GetHandle()), 1);
    for (const MSG& m : m_window.of(MSGID_QRV_FAX_REMOTE_ID))
        QRVBlock::Free(m.wParam);
    lineTakesTheNextCall();
}
