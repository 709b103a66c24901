/*
 * Plays one scripted call as the far end of the line, driven by the signals of m_line. start()
 * opens the line, ready leads to ringing or waiting, and an answer or a dialled number leads to
 * beginConnected(), which creates the step runner. From then on the runner supplies each frame to
 * send and is given each frame heard: at fast pace a frame heard triggers the next one sent, at
 * real-time pace m_paceTimer does. m_bConnected and m_bFinished make the slots ignore events that
 * come too late. Once the line is open, each ending goes through finish(), which emits finished.
 */
#include "tools/kexora-line/CFarEndSession.h"

#include "tools/kexora-line/CFarEndStepRunner.h"

namespace {

// A ring cycle at real-time pace: two seconds of ringing, four of pause.
constexpr int kRingCycleMs = 6000;

// Fast pace keeps this many frames on the way: the first go in one message, and since the system
// answers all the frames of a message in one message, and this end each answer at once, every
// later message carries as many. 80 ms of line time a round trip is well within what fax and
// touch-tone signalling bear on a real line, and it takes a quarter of the system calls.
constexpr int kFastFramesInFlight = 4;

} // namespace

const char* CFarEndSession::toString(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::NotThere:
        return "the system is not there";
    case Outcome::NoAnswer:
        return "no answer";
    case Outcome::Busy:
        return "busy";
    case Outcome::LineLost:
        return "the line was lost";
    case Outcome::StepFailed:
        return "a step failed";
    case Outcome::HungUpEarly:
        return "the system hung up during the fax";
    case Outcome::Refused:
        return "refused";
    }
    // Reached only by a value that none of the cases covers. Leaving out a default case lets the
    // compiler warn about an enumerator that is missing above.
    return "unknown outcome";
}

// Connected before start() can open the line, so no early signal from it is missed.
CFarEndSession::CFarEndSession(FarEndScript script, QObject* parent)
    : QObject(parent), m_script(std::move(script))
{
    connect(&m_line, &CLineFarEnd::ready, this, &CFarEndSession::onReady);
    connect(&m_line, &CLineFarEnd::ringAcknowledged, this, &CFarEndSession::onRingAcknowledged);
    connect(&m_line, &CLineFarEnd::answered, this, &CFarEndSession::onAnswered);
    connect(&m_line, &CLineFarEnd::dialled, this, &CFarEndSession::onDialled);
    connect(&m_line, &CLineFarEnd::hungUp, this, &CFarEndSession::onHungUp);
    connect(&m_line, &CLineFarEnd::lineLost, this, &CFarEndSession::onLineLost);
    connect(&m_line, &CLineFarEnd::audioReceived, this, &CFarEndSession::onAudio);
    connect(&m_line, &CLineFarEnd::flashed, this,
            [this] { emit report(QStringLiteral("the system flashed the hook")); });
}

CFarEndSession::~CFarEndSession() = default;

// A failure here is told by the return value and the stored outcome and text; finished is not
// emitted, so a caller that waits for that signal must check the result first. Setting m_bFinished
// makes the slots ignore anything the line might still report.
kx::Result<void, CFarEndSession::Outcome> CFarEndSession::start(const QString& socketPath)
{
    // Files are checked before the line rings: a call that cannot go as scripted is not made.
    if (auto checked = CFarEndStepRunner::check(m_script); !checked) {
        m_bFinished = true;
        m_outcome = Outcome::StepFailed;
        m_strFailure = checked.error();
        return kx::fail(m_outcome);
    }
    auto opened = m_line.open(socketPath);
    if (!opened) {
        m_bFinished = true;
        m_outcome = opened.error() == LineError::PeerRefused ? Outcome::Refused : Outcome::NotThere;
        m_strFailure =
            m_outcome == Outcome::Refused
                ? refusedText(socketPath)
                : QStringLiteral("nobody answers on %1: is Kexora running?").arg(socketPath);
        return kx::fail(m_outcome);
    }
    // Kept for onLineLost(), which names the path when the refusal only shows after the open has
    // succeeded.
    m_strSocketPath = socketPath;
    return {};
}

QString CFarEndSession::refusedText(const QString& socketPath)
{
    return QStringLiteral("another user's line refused the connection on %1").arg(socketPath);
}

// When answering, nothing more happens until onDialled(); when calling, the first ring goes out at
// once and its acknowledgement drives the rest.
void CFarEndSession::onReady()
{
    if (m_script.m_role == FarEndScript::Role::Answer) {
        m_line.sendStandby();
        emit report(QStringLiteral("waiting for the system's call"));
        return;
    }
    sendRing();
}

// The number sent with each ring comes back in its acknowledgement, which is how
// onRingAcknowledged() knows the answer belongs to the latest ring.
void CFarEndSession::sendRing()
{
    if (m_bConnected || m_bFinished)
        return;
    ++m_nRing;
    m_line.sendRing(m_nRing, m_script.m_dwMediaMode);
    emit report(QStringLiteral("ring %1").arg(m_nRing));
}

void CFarEndSession::onRingAcknowledged(int count)
{
    // An acknowledgement of an earlier ring is dropped; acting on it would send an extra ring and
    // use up the count too soon.
    if (m_bConnected || m_bFinished || count != m_nRing)
        return;
    // The caller ID goes between the first and the second ring, as on a real line.
    if (count == 1 &&
        (!m_script.m_strCallerNumber.isEmpty() || !m_script.m_strCallerName.isEmpty()))
        m_line.sendCallerId(m_script.m_strCallerNumber, m_script.m_strCallerName);
    // With 4 rings, acknowledgements 1 to 3 lead to another ring and the fourth to giving up. Fast
    // pace does either at once; real-time pace waits a full ring cycle first, after the last ring
    // too, which leaves a person time to pick up.
    const bool last = count >= m_script.m_nRings;
    if (m_script.m_pace == FarEndScript::Pace::Fast) {
        if (last)
            giveUpRinging();
        else
            sendRing();
        return;
    }
    // The timer is used again for each ring and later for audio frames. Without dropping the old
    // connection they would pile up, and one timeout would run several slots.
    m_paceTimer.disconnect();
    m_paceTimer.setSingleShot(true);
    connect(&m_paceTimer, &QTimer::timeout, this,
            last ? &CFarEndSession::giveUpRinging : &CFarEndSession::sendRing);
    m_paceTimer.start(kRingCycleMs);
}

void CFarEndSession::giveUpRinging()
{
    if (m_bConnected || m_bFinished)
        return;
    // The hang-up must go out before finish(), which closes the line.
    m_line.sendHangup(LineDisconnectMode::Normal);
    finish(Outcome::NoAnswer,
           QStringLiteral("the system did not answer after %1 rings").arg(m_script.m_nRings));
}

void CFarEndSession::onAnswered()
{
    if (m_script.m_role != FarEndScript::Role::Call || m_bConnected || m_bFinished)
        return;
    // Otherwise the ring or the giving-up still pending at real-time pace would fire during the
    // call.
    m_paceTimer.stop();
    emit report(QStringLiteral("the system answered"));
    beginConnected();
}

void CFarEndSession::onDialled(const QString& number)
{
    if (m_script.m_role != FarEndScript::Role::Answer || m_bConnected || m_bFinished)
        return;
    m_strDialled = number;
    emit report(QStringLiteral("the system dialled %1").arg(number));
    if (m_script.m_bBusy) {
        m_line.sendHangup(LineDisconnectMode::Busy);
        emit report(QStringLiteral("refused the call as busy"));
        // Refusing is what the script asked for, so it counts as Done. No runner exists yet, and
        // finish() then has no steps or recording to end.
        finish(Outcome::Done);
        return;
    }
    m_line.sendAnswer();
    beginConnected();
}

void CFarEndSession::beginConnected()
{
    m_bConnected = true;
    m_pRunner =
        std::make_unique<CFarEndStepRunner>(m_script, m_script.m_role == FarEndScript::Role::Call,
                                            [this](const QString& line) { emit report(line); });
    // When the runner cannot begin, the call is already up, so it is hung up properly. finish()
    // still ends the runner, but keeps this first error because it replaces only a Done outcome.
    auto begun = m_pRunner->begin();
    if (!begun) {
        m_line.sendHangup(LineDisconnectMode::Normal);
        finish(Outcome::StepFailed, begun.error());
        return;
    }
    if (m_script.m_pace == FarEndScript::Pace::Realtime) {
        m_paceTimer.disconnect();
        // Ringing left the timer single-shot, which would stop the audio after one frame. Qt's
        // default coarse timer may be off by about 5 percent, so frames ask for the precise type.
        m_paceTimer.setSingleShot(false);
        m_paceTimer.setTimerType(Qt::PreciseTimer);
        connect(&m_paceTimer, &QTimer::timeout, this, &CFarEndSession::sendNextFrame);
        m_paceTimer.start(kLineFrameMilliseconds);
        // The timer first fires after a whole interval, so the first frame is sent by hand.
        sendNextFrame();
        return;
    }
    std::vector<LineAudioFrame> first;
    // Tested before each frame because speak() can bring the script to its end or make it fail. A
    // script with two frames to say puts only two on the way.
    for (int i = 0; i < kFastFramesInFlight && !m_pRunner->failed() && !m_pRunner->allDone(); ++i) {
        first.push_back(m_pRunner->speak());
        ++m_nFramesSent;
        ++m_nInFlight;
    }
    if (first.empty())
        sendNextFrame(); // nothing to say: hangs up
    else
        m_line.sendAudioFrames(first);
}

// Called by the timer at real-time pace and by onAudio() at fast pace. It either sends one frame
// or, when the steps are over, ends the call.
void CFarEndSession::sendNextFrame()
{
    if (m_bFinished || !m_pRunner)
        return;
    if (m_pRunner->failed() || m_pRunner->allDone()) {
        // With four frames on the way when the last step ends, the next answers bring the count to
        // 3, 2 and 1 and return here; the one that brings it to 0 hangs up. Real-time pace does
        // not count frames in flight, so it hangs up at once.
        if (m_nInFlight > 0)
            return; // the answers still on the way are heard (and recorded) first
        m_line.sendHangup(LineDisconnectMode::Normal);
        emit report(QStringLiteral("hung up"));
        finish(m_pRunner->failed() ? Outcome::StepFailed : Outcome::Done, m_pRunner->failure());
        return;
    }
    m_line.sendAudio(m_pRunner->speak());
    ++m_nFramesSent;
    if (m_script.m_pace == FarEndScript::Pace::Fast)
        ++m_nInFlight;
}

void CFarEndSession::onAudio(const LineAudioFrame& frame)
{
    if (m_bFinished || !m_pRunner)
        return;
    // Heard before the next frame is made, so what the system just said can already change what is
    // sent in reply.
    m_pRunner->hear(frame);
    if (m_script.m_pace == FarEndScript::Pace::Fast) {
        // One answer frees one place and sendNextFrame() fills it, which keeps the number on the
        // way constant. That call may finish the session and destroy m_pRunner, so the runner must
        // not be touched after it.
        --m_nInFlight;
        sendNextFrame();
    }
}

void CFarEndSession::onHungUp(LineDisconnectMode mode)
{
    if (m_bFinished)
        return;
    // Past this block m_pRunner is set: beginConnected() creates it right after setting
    // m_bConnected, and only finish() removes it, which also sets m_bFinished.
    if (!m_bConnected) {
        if (mode == LineDisconnectMode::Busy)
            finish(Outcome::Busy, QStringLiteral("the line is busy"));
        else
            finish(Outcome::LineLost, QStringLiteral("the system hung up before the call began"));
        return;
    }
    emit report(QStringLiteral("the system hung up"));
    // A fax the hang-up cut short still counts when its last page was confirmed.
    finish(Outcome::Done, {}, m_pRunner->inFax() ? Outcome::HungUpEarly : Outcome::StepFailed);
}

void CFarEndSession::onLineLost(LineError reason)
{
    if (m_bFinished)
        return;
    // The global toString() is named explicitly below because the class's own, which takes an
    // Outcome, would hide it.
    if (reason == LineError::PeerRefused)
        finish(Outcome::Refused, refusedText(m_strSocketPath));
    else
        finish(Outcome::LineLost, QStringLiteral("the line was lost: %1").arg(::toString(reason)));
}

// Settles the outcome and ends the session. stepFailure is the outcome to use when the call ended
// as Done but the runner turns out to have failed; onHungUp() passes HungUpEarly that way for a
// fax cut short. Outcomes such as LineLost or NoAnswer are kept, as they already say why the call
// ended.
void CFarEndSession::finish(Outcome outcome, const QString& failure, Outcome stepFailure)
{
    m_paceTimer.stop();
    // Set before anything below emits a signal or closes the line, so a slot called in response
    // returns at its guard and does not finish a second time.
    m_bFinished = true;
    m_outcome = outcome;
    m_strFailure = failure;
    if (m_pRunner) {
        // end() comes before failed() is asked, since ending can itself settle whether the running
        // step failed. Digits and failure text are copied out before the runner is destroyed.
        auto ended = m_pRunner->end();
        m_strDigits = m_pRunner->digits();
        // A step that failed as the call ended, or a recording that could not be written.
        if (m_outcome == Outcome::Done && m_pRunner->failed()) {
            m_outcome = stepFailure;
            m_strFailure = m_pRunner->failure();
        }
        // Tested again because a failed step takes precedence: an error from ending the runner is
        // reported only when no step has failed.
        if (m_outcome == Outcome::Done && !ended) {
            m_outcome = Outcome::StepFailed;
            m_strFailure = ended.error();
        }
        if (!m_strDigits.empty())
            emit report(
                QStringLiteral("digits heard: %1").arg(QString::fromStdString(m_strDigits)));
        m_pRunner.reset();
    }
    m_line.close();
    // Comes last, so a receiver finds the outcome, failure text and digits final and the line
    // closed.
    emit finished(m_outcome);
}
