// CSimLocalSet: the telephone set and the speaker on a modem's own jacks, as the modem's local
// devices (AT+VLS=2 handset, 4 speaker) use them: what the modem plays there is written to a file,
// and what it records there is read from one. The files are raw 8 kHz 16-bit signed
// little-endian samples, set by the control socket; without them the set hears nothing and
// picks up silence. The set stays when its modem is unplugged.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <span>

class CSimLocalSet
{
public:
    // What the set's microphone picks up from now on: the file's samples once, then silence.
    bool speak(const QString& path, QString& error);
    // Where what the set's earpiece or speaker gives out is appended.
    bool listen(const QString& path, QString& error);

    // The next frame the microphone picks up.
    void pickUp(std::span<std::int16_t> frame);
    // A frame the modem plays on the set.
    void play(std::span<const std::int16_t> frame);

private:
    QFile m_mouth;
    QFile m_ear;
};
