/*
 * Runs calls between simulated subscriber lines as a state machine driven by tick(). Hook changes
 * and dial() move a line between states at once, while the end of dialling, ringing, no answer and
 * a far-end hang-up are timed by counters that tick() advances. A call is two lines that hold each
 * other's index as peer, and both ends are changed together. Progress events wait in m_posted
 * until the start of the next tick, and audio passes through a delay queue on each line before the
 * tones are added.
 */
#include "tools/kexora-modemsim/CSimExchange.h"

#include "tools/kexora-modemsim/SimLog.h"

#include <QDateTime>
#include <algorithm>
#include <cassert>

const char* toString(SimCallProgress progress)
{
    switch (progress) {
    case SimCallProgress::Answered:
        return "answered";
    case SimCallProgress::Busy:
        return "busy";
    case SimCallProgress::NoDialTone:
        return "no dial tone";
    case SimCallProgress::NoAnswer:
        return "no answer";
    case SimCallProgress::Unobtainable:
        return "unobtainable";
    case SimCallProgress::FarHungUp:
        return "far end hung up";
    case SimCallProgress::RingingStopped:
        return "ringing stopped";
    }
    return "?";
}

// peer is the other line's index in Ringback, Ringing and Connected, where both ends refer to each
// other, and -1 in the other states. The terminal is a plain pointer that the line does not own,
// null while no modem is plugged in.
struct CSimExchange::Line
{
    Line(std::string n, std::string nm, ISimTerminal* t, int ringOn, int ringOff)
        : number(std::move(n)), name(std::move(nm)), terminal(t), tone(ringOn, ringOff)
    {
        // Fills the queue with silent frames. tick() adds one frame and takes one, so this length
        // is the delay itself: 5 frames of 20 ms are 100 ms.
        delay.resize(kDelayFrames);
    }

    std::string number;
    std::string name;
    ISimTerminal* terminal;
    bool modemOffHook = false;
    bool handsetOffHook = false;
    bool engaged = false;
    bool dialToneMissing = false;
    SimCallerId callerId;
    State state = State::Idle;
    int peer = -1;
    std::string dialled;
    long timer = 0;   // samples in the current state
    int clearing = 0; // frames until the far end's hang-up is signalled
    int rings = 0;
    CSimLineTone tone;
    std::deque<kx::dsp::Frame> delay; // what this line will hear, oldest first
    kx::dsp::Frame sent{};            // what its terminal sent in this tick
};

// The ring burst is a third of the cycle, but at most two seconds: a 6000 ms cycle rings for 2000
// ms and pauses for 4000, a 3000 ms cycle rings for 1000 and pauses for 2000. tick() takes a
// remainder by the cycle, so it must not be zero, and rings recur on time when it is a whole
// number of 20 ms frames.
CSimExchange::CSimExchange(int ringCycleMs, int noAnswerMs)
    : m_ringOn(kx::dsp::samplesForMs(std::min(2000, ringCycleMs / 3))),
      m_ringCycle(kx::dsp::samplesForMs(ringCycleMs)), m_noAnswer(kx::dsp::samplesForMs(noAnswerMs))
{
}

// Defined here because destroying the unique_ptr<Line> elements needs the complete Line type.
CSimExchange::~CSimExchange() = default;

// Lines are never removed, so the returned index stays valid. Each Line sits behind a unique_ptr,
// so references to it survive growth of the vector.
int CSimExchange::addLine(std::string number, std::string name, ISimTerminal* terminal)
{
    m_lines.push_back(std::make_unique<Line>(std::move(number), std::move(name), terminal, m_ringOn,
                                             m_ringCycle - m_ringOn));
    return lineCount() - 1;
}

// Compares the whole number exactly; with duplicate numbers the line added first wins.
int CSimExchange::findLine(const std::string& number) const
{
    for (int i = 0; i < lineCount(); ++i)
        if (m_lines[i]->number == number)
            return i;
    return -1;
}

const std::string& CSimExchange::number(int line) const
{
    return m_lines.at(line)->number;
}

void CSimExchange::setTerminal(int line, ISimTerminal* terminal)
{
    Line& l = *m_lines.at(line);
    // Ends a call that the modem held. If the handset is lifted as well, the line stays off hook
    // and the call goes on.
    if (!terminal && l.modemOffHook)
        setModemOffHook(line, false);
    l.terminal = terminal;
    // Events for the terminal that went are not for the one that comes.
    std::erase_if(m_posted, [line](const Posted& p) { return p.line == line; });
}

bool CSimExchange::offHook(int line) const
{
    return m_lines[line]->modemOffHook || m_lines[line]->handsetOffHook;
}

void CSimExchange::setModemOffHook(int line, bool offHook)
{
    const bool was = this->offHook(line);
    m_lines.at(line)->modemOffHook = offHook;
    onHookChanged(line, was);
}

void CSimExchange::setHandsetOffHook(int line, bool offHook)
{
    const bool was = this->offHook(line);
    m_lines.at(line)->handsetOffHook = offHook;
    onHookChanged(line, was);
}

bool CSimExchange::handsetOffHook(int line) const
{
    return m_lines.at(line)->handsetOffHook;
}

// A line is off hook while its modem or its handset is, and only a change of that combined state
// acts: a modem that hangs up while the handset is lifted leaves the call alone. The caller must
// therefore read wasOffHook before it changes either flag.
void CSimExchange::onHookChanged(int line, bool wasOffHook)
{
    Line& l = *m_lines[line];
    const bool now = offHook(line);
    if (now == wasOffHook)
        return;
    if (now) {
        // finishDialing() has already linked the two lines, so answering changes just their
        // states, and the event goes to the calling side.
        if (l.state == State::Ringing) {
            changeState(line, State::Connected);
            changeState(l.peer, State::Connected);
            post(l.peer, SimCallProgress::Answered);
        } else {
            changeState(line, State::DialTone);
        }
        return;
    }
    switch (l.state) {
    case State::Connected:
        // The other party hears the line go dead, and is told only once the audio that was
        // on its way has arrived (a fax's last frame must not be cut off).
        changeState(l.peer, State::Silent);
        // Set after changeState(), which zeroes clearing. 25 frames are 500 ms, longer than the
        // 100 ms of audio still queued for the peer.
        m_lines[l.peer]->clearing = kClearingFrames;
        m_lines[l.peer]->peer = -1;
        break;
    case State::Ringback:
        changeState(l.peer, State::Idle);
        post(l.peer, SimCallProgress::RingingStopped);
        m_lines[l.peer]->peer = -1;
        break;
    case State::Idle:
    case State::DialTone:
    case State::Dialing:
    case State::Ringing:
    case State::Busy:
    case State::Silent:
        break;
    }
    l.peer = -1;
    changeState(line, State::Idle);
}

// Digits may come in several calls: the first, from dial tone, clears the old number and later
// ones append. changeState() ignores a repeated Dialing, so the timer runs on from the first call
// while the limit in tick() grows with each added character.
void CSimExchange::dial(int line, const std::string& digits)
{
    Line& l = *m_lines.at(line);
    if (l.state != State::DialTone && l.state != State::Dialing)
        return;
    if (l.dialToneMissing) {
        // clearing stays 0 here, so tick() does not turn this silence into busy tone; it lasts
        // until the line goes on hook.
        changeState(line, State::Silent);
        post(line, SimCallProgress::NoDialTone);
        return;
    }
    if (l.state == State::DialTone)
        l.dialled.clear();
    l.dialled += digits;
    changeState(line, State::Dialing);
}

void CSimExchange::finishDialing(int line)
{
    Line& l = *m_lines[line];
    std::string number;
    // Drops everything a keypad lacks, so "T555-0123" is looked up as "5550123". The dropped
    // characters still count in the dialling time in tick().
    std::copy_if(l.dialled.begin(), l.dialled.end(), std::back_inserter(number),
                 [](char c) { return (c >= '0' && c <= '9') || c == '*' || c == '#'; });
    const int called = findLine(number);
    SimLog::line("exchange: " + l.number + " dialled " + number);
    // A line that dials its own number gets the answer for an unknown number, not busy.
    if (called < 0 || called == line) {
        changeState(line, State::Busy);
        post(line, SimCallProgress::Unobtainable);
        return;
    }
    Line& c = *m_lines[called];
    // The state test is needed besides the hook test: a line already ringing for another caller is
    // still on hook.
    if (c.engaged || offHook(called) || c.state != State::Idle) {
        changeState(line, State::Busy);
        post(line, SimCallProgress::Busy);
        return;
    }
    l.peer = called;
    c.peer = line;
    // Restarts the count, so the first onRing() of this call gets 1.
    c.rings = 0;
    changeState(line, State::Ringback);
    changeState(called, State::Ringing);
}

// finishDialing() reads the flag for an incoming call, so setting it does not disturb a call that
// is already up.
void CSimExchange::setEngaged(int line, bool engaged)
{
    m_lines.at(line)->engaged = engaged;
}

void CSimExchange::setDialToneMissing(int line, bool missing)
{
    m_lines.at(line)->dialToneMissing = missing;
}

void CSimExchange::setCallerId(int line, SimCallerId callerId)
{
    m_lines.at(line)->callerId = std::move(callerId);
}

std::string CSimExchange::state(int line) const
{
    return toString(m_lines.at(line)->state);
}

long CSimExchange::stateMs(int line) const
{
    // At 8 kHz a millisecond is 8 samples, so a timer of 12160 gives 1520.
    return m_lines.at(line)->timer / (kx::dsp::kSampleRate / 1000);
}

const char* CSimExchange::toString(State state)
{
    switch (state) {
    case State::Idle:
        return "idle";
    case State::DialTone:
        return "dialtone";
    case State::Dialing:
        return "dialing";
    case State::Ringback:
        return "ringback";
    case State::Ringing:
        return "ringing";
    case State::Connected:
        return "connected";
    case State::Busy:
        return "busy";
    case State::Silent:
        return "silent";
    }
    return "?";
}

// The one place that assigns a line's state, so that timer, clearing and tone follow it. Asking
// for the current state does nothing and leaves the timer running. Zeroing clearing also cancels
// the pending far-end signal when the line itself hangs up first.
void CSimExchange::changeState(int line, State state)
{
    Line& l = *m_lines[line];
    if (l.state == state)
        return;
    SimLog::line("exchange: " + l.number + " from " + toString(l.state) + " to " + toString(state));
    l.state = state;
    l.timer = 0;
    l.clearing = 0;
    switch (state) {
    case State::DialTone:
        l.tone.set(SimTone::Dial);
        break;
    case State::Ringback:
        l.tone.set(SimTone::Ringback);
        break;
    case State::Busy:
        l.tone.set(SimTone::Busy);
        break;
    case State::Idle:
    case State::Dialing:
    case State::Ringing:
    case State::Connected:
    case State::Silent:
        l.tone.set(SimTone::None);
        break;
    }
}

void CSimExchange::post(int line, SimCallProgress progress)
{
    m_posted.push_back({line, progress});
}

void CSimExchange::ringOn(int called)
{
    Line& c = *m_lines[called];
    ++c.rings;
    if (c.terminal)
        c.terminal->onRing(c.rings);
}

void CSimExchange::tick()
{
    // What was posted since the last tick, then what this tick brings.
    std::vector<Posted> posted;
    // The swap empties the queue before delivery, so an event posted from inside onCallProgress()
    // lands in m_posted for the next tick and does not disturb the loop over this batch.
    posted.swap(m_posted);
    for (const Posted& p : posted)
        if (ISimTerminal* t = m_lines[p.line]->terminal)
            t->onCallProgress(p.progress);

    constexpr int kFrame = kx::dsp::kFrameSamples;
    for (int i = 0; i < lineCount(); ++i) {
        Line& l = *m_lines[i];
        switch (l.state) {
        // Seven dialled characters need 300 + 7 * 100 = 1000 ms of line time.
        case State::Dialing:
            // Touch-tone dialling: a moment for the exchange, then each digit's tone and gap.
            if (l.timer >= kx::dsp::samplesForMs(300 + 100 * static_cast<int>(l.dialled.size())))
                finishDialing(i);
            break;
        case State::Ringing: {
            // The timer starts at 0, so the first ring comes on the first pass. If the terminal
            // answers inside onRing(), changeState() has put the timer back to 0 and neither test
            // below matches.
            if (l.timer % m_ringCycle == 0)
                ringOn(i);
            // The test for equality makes this happen once in a call: with a 6000 ms cycle at 2500
            // ms, in the pause before the second ring.
            if (l.timer == m_ringOn + kx::dsp::samplesForMs(500) && l.terminal) {
                const Line& caller = *m_lines[l.peer];
                const QDateTime now = QDateTime::currentDateTime();
                std::string number = caller.number, name = caller.name;
                switch (l.callerId.kind) {
                case SimCallerId::Kind::Caller:
                    break;
                case SimCallerId::Kind::Given:
                    number = l.callerId.number, name = l.callerId.name;
                    break;
                case SimCallerId::Kind::Private:
                    number = "P", name = "";
                    break;
                case SimCallerId::Kind::OutOfArea:
                    number = "O", name = "";
                    break;
                case SimCallerId::Kind::None:
                    // An empty number suppresses the onCallerId() call below.
                    number.clear();
                    break;
                }
                if (!number.empty())
                    l.terminal->onCallerId(now.toString(QStringLiteral("MMdd")).toStdString(),
                                           now.toString(QStringLiteral("HHmm")).toStdString(),
                                           number, name);
            }
            // A limit of zero or less lets the line ring until someone answers or the caller hangs
            // up.
            if (m_noAnswer > 0 && l.timer >= m_noAnswer) {
                const int caller = l.peer;
                l.peer = -1;
                m_lines[caller]->peer = -1;
                changeState(i, State::Idle);
                changeState(caller, State::Silent);
                post(caller, SimCallProgress::NoAnswer);
                post(i, SimCallProgress::RingingStopped);
                // Skips the timer step below, so the new Idle state starts from 0.
                continue;
            }
            break;
        }
        case State::Silent:
            // Only a far-end hang-up starts this countdown; with clearing at 0 the line stays
            // dead. The event posted here is delivered in the next tick.
            if (l.clearing > 0 && --l.clearing == 0) {
                changeState(i, State::Busy);
                post(i, SimCallProgress::FarHungUp);
            }
            break;
        case State::Idle:
        case State::DialTone:
        case State::Ringback:
        case State::Connected:
        case State::Busy:
            break;
        }
        l.timer += kFrame;
    }

    // Every terminal's frame is collected before any line hears one, so the order of the lines
    // does not affect what arrives. Clearing sent first gives silence for a line without a
    // terminal.
    for (auto& l : m_lines) {
        l->sent.fill(0);
        if (l->terminal)
            l->terminal->produceAudio(l->sent);
    }
    for (auto& l : m_lines) {
        kx::dsp::Frame arriving{};
        if (l->state == State::Connected && l->peer >= 0)
            arriving = m_lines[l->peer]->sent;
        // A frame is queued in every state, silent when there is no call. That keeps the queue at
        // its length and lets audio sent before a hang-up drain to the listener.
        l->delay.push_back(arriving);
        kx::dsp::Frame heard = l->delay.front();
        l->delay.pop_front();
        // Mixed in after the queue, so the exchange's tones do not lag by the line delay.
        const bool onset = l->tone.mixInto(heard);
        if (l->terminal)
            l->terminal->hearAudio(heard, l->tone.tone(), onset);
    }
}
