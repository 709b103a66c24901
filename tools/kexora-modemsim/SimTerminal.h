// ISimTerminal: what the simulated exchange tells the equipment on a subscriber line (the
// modem), and how it takes the line's audio from it and gives it back.
//
// The exchange calls these only from its own tick, never from inside a call the terminal made
// to it, so a terminal may act on the exchange from any of them.
#pragma once

#include "tools/kexora-modemsim/CSimLineTone.h"

#include <cstdint>
#include <span>
#include <string>

struct SimCallerId
{
    enum class Kind
    {
        Caller,    // the calling line's own number and name (the default)
        Given,     // the number and name set through the control socket
        Private,   // NMBR = P
        OutOfArea, // NMBR = O
        None,      // the exchange sends nothing
    };
    Kind kind = Kind::Caller;
    std::string number;
    std::string name;
};

enum class SimCallProgress
{
    Answered,       // the called line went off hook
    Busy,           // the called line is engaged
    NoDialTone,     // the exchange gave no dial tone
    NoAnswer,       // the called line rang out unanswered
    Unobtainable,   // no line has the number dialled
    FarHungUp,      // the other party put the phone down
    RingingStopped, // the caller gave up before this line answered
};

const char* toString(SimCallProgress progress);

class ISimTerminal
{
public:
    virtual ~ISimTerminal() = default;
    // A ring burst begins (1 for the first of a call).
    virtual void onRing(int ring) = 0;
    // Caller ID, sent between the first and the second ring. `number` and `name` are what the
    // exchange sends ("P" and "O" for private and unavailable numbers).
    virtual void onCallerId(const std::string& date, const std::string& time,
                            const std::string& number, const std::string& name) = 0;
    virtual void onCallProgress(SimCallProgress progress) = 0;
    // One frame of what the terminal sends onto the line (silence when it has nothing).
    virtual void produceAudio(std::span<std::int16_t> frame) = 0;
    // One frame of what the line brings, with the exchange's tone in it and whether a burst of
    // that tone began in this frame.
    virtual void hearAudio(std::span<const std::int16_t> frame, SimTone tone, bool onset) = 0;
};
