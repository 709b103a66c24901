// CSimExchange: the telephone exchange and the line between the simulated modems.
//
// Each subscriber line has a number, a terminal (the modem, which may be unplugged), a handset
// (the telephone beside the modem, on the same line) and what the tests set through the control
// socket: engaged, no dial tone, the caller ID it gets. A line off hook gets dial tone; a number
// dialled on it rings the line that has it (RING cadence of the ring cycle, caller ID between
// the first and second ring), with ringback to the caller; going off hook answers; putting the
// phone down gives the other party busy tone. Audio passes 8 kHz frame by frame with the delay
// of a real line (100 ms each way), and the exchange adds its tones to what each line hears.
//
// Time is the tick: one call of tick() is one 20 ms frame, so the simulator's clock sets the
// pace. Everything the exchange tells a terminal waits for the next tick, so a terminal that
// acts on the exchange is never called back from inside its own call.
#pragma once

#include "platform/dsp/LineAudio.h"
#include "tools/kexora-modemsim/CSimLineTone.h"
#include "tools/kexora-modemsim/SimTerminal.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CSimExchange
{
public:
    static constexpr int kDelayFrames = 5; // 100 ms each way
    // A hang-up reaches the other party after the audio still on the line, and a little later.
    static constexpr int kClearingFrames = 25;

    CSimExchange(int ringCycleMs, int noAnswerMs);
    ~CSimExchange();

    // Returns the line's index.
    int addLine(std::string number, std::string name, ISimTerminal* terminal);
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    int findLine(const std::string& number) const;
    const std::string& number(int line) const;

    // nullptr: the modem is unplugged; its line is on hook unless the handset is lifted.
    void setTerminal(int line, ISimTerminal* terminal);
    void setModemOffHook(int line, bool offHook);
    void setHandsetOffHook(int line, bool offHook);
    bool handsetOffHook(int line) const;
    // Dials on a line that is off hook with dial tone; the result comes as call progress.
    // Digits dialled during a call are only heard, as tones, and ignored here.
    void dial(int line, const std::string& digits);

    void setEngaged(int line, bool engaged);
    void setDialToneMissing(int line, bool missing);
    void setCallerId(int line, SimCallerId callerId);

    // "idle", "dialtone", "dialing", "ringback", "ringing", "connected", "busy", "silent".
    std::string state(int line) const;
    // Line time in the current state, in milliseconds.
    long stateMs(int line) const;

    void tick();

private:
    enum class State
    {
        Idle,
        DialTone,
        Dialing,
        Ringback,
        Ringing,
        Connected,
        Busy,   // busy tone: the number was engaged or unobtainable, or the far end hung up
        Silent, // off hook and dead: no dial tone, the call rang out, or the far end just hung up
    };
    struct Line;

    static const char* toString(State state);
    void changeState(int line, State state);
    void onHookChanged(int line, bool wasOffHook);
    void finishDialing(int line);
    void ringOn(int called);
    void post(int line, SimCallProgress progress);
    bool offHook(int line) const;

    int m_ringOn;
    int m_ringCycle;
    int m_noAnswer;
    std::vector<std::unique_ptr<Line>> m_lines;
    struct Posted
    {
        int line;
        SimCallProgress progress;
    };
    std::vector<Posted> m_posted;
};
