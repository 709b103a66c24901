// CSimFaxModem: the fax class (AT+FCLASS=1) of a simulated modem, spandsp's T.31 modem.
//
// The voice modem hands its port to this while the fax class is selected: command lines and
// DLE-shielded data go to spandsp's AT interpreter, whose answers go back to the computer; the
// T.31 modem's audio is the modem's audio on the line. What the T.31 modem asks of the line
// (dial, answer, hang up) and of the port (hold the computer's data back) goes to the host.
// spandsp reports those from inside its own calls, so the call events that answer them
// (connected, answered) are queued and given to it on the next frame, never from within.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

struct t31_state_s;

class ISimFaxHost
{
public:
    virtual ~ISimFaxHost() = default;
    virtual void faxToComputer(std::string_view bytes) = 0;
    virtual void faxDial(const std::string& number) = 0;
    virtual void faxAnswer() = 0;
    virtual void faxHangUp() = 0;
    virtual void faxHoldComputer(bool hold) = 0;
};

class CSimFaxModem
{
public:
    // `echo`, `verbose`, `quiet`: the settings the voice side had, which the class keeps.
    CSimFaxModem(ISimFaxHost& host, bool echo, bool verbose, bool quiet, bool offHook);
    ~CSimFaxModem();
    CSimFaxModem(const CSimFaxModem&) = delete;
    CSimFaxModem& operator=(const CSimFaxModem&) = delete;

    // True while spandsp waits for command lines (not data after CONNECT).
    bool inCommandMode() const;
    void fromComputer(std::string_view bytes);

    // Call events, queued for the next frame: AT_CALL_EVENT_*.
    void callEvent(int event);
    void produceAudio(std::span<std::int16_t> frame);
    void hearAudio(std::span<const std::int16_t> frame);

private:
    static int onAtTx(void* state, void* user, const std::uint8_t* buf, std::size_t len);
    static int onModemControl(t31_state_s* state, void* user, int op, const char* num);

    ISimFaxHost& m_host;
    t31_state_s* m_state = nullptr;
    std::deque<int> m_events;
    bool m_swallow = false;
};
