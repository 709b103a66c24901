// T31PortModem: spandsp's T.31 fax modem on a pretend serial port, in memory. What the computer
// writes waits while the modem holds it back (its CTS); what the modem answers is kept until the
// computer reads it; its line side takes and gives 20 ms blocks of audio. The far end takes a
// call the modem dials, and the line an answer, at once. It starts in the fax class, without echo.
#pragma once

#include "platform/dsp/LineAudio.h"

#include <QByteArray>
#include <vector>

struct at_state_s;
struct t31_state_s;

namespace kx::test {

class T31PortModem
{
public:
    T31PortModem();
    ~T31PortModem();
    T31PortModem(const T31PortModem&) = delete;
    T31PortModem& operator=(const T31PortModem&) = delete;

    // The computer writes to the port; the modem takes it on its next block.
    void write(const QByteArray& bytes);
    // What the modem said since the last read.
    QByteArray read();
    // One block of line time: the far end's audio in, the modem's out (silence where it has
    // none); then what waits for it from the computer, as much as it takes.
    void step(const kx::dsp::Frame& in, kx::dsp::Frame& out);
    bool dialled() const { return m_bDialled; }

private:
    void feed();
    static int onAtTx(at_state_s* at, void* user, const std::uint8_t* buf, std::size_t len);
    static int onControl(t31_state_s* modem, void* user, int op, const char* num);

    t31_state_s* m_state = nullptr;
    QByteArray m_fromHost;
    QByteArray m_toHost;
    std::vector<int> m_events; // call events for the modem's next block
    bool m_bHeld = false;
    bool m_bDialled = false;
};

} // namespace kx::test
