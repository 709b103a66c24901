// The values that both ends of the virtual telephone line share: the audio frame, the media modes
// a call announces, the disconnect modes of a hang-up and the line's error codes.
//
// The numeric values of the media and disconnect modes are the telephony interface's own
// (LINEMEDIAMODE_, LINEDISCONNECTMODE_), so the layers above pass them on unchanged.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>

// 8 kHz, 16-bit linear PCM, 20 ms: the unit in which audio travels on the line.
inline constexpr int kLineSampleRate = 8000;
inline constexpr int kLineFrameSamples = 160;
inline constexpr int kLineFrameMilliseconds = 20;
using LineAudioFrame = std::array<std::int16_t, kLineFrameSamples>;

// Media modes a call announces with its ring.
inline constexpr DWORD kLineMediaInteractiveVoice = 0x04;
inline constexpr DWORD kLineMediaG3Fax = 0x20;

// How a call ended, as the side that did not hang up hears it.
enum class LineDisconnectMode : DWORD
{
    Normal = 0x01,
    Busy = 0x20,
};

enum class LineError
{
    UnknownLine,     // no line of that name is configured
    NotOpen,         // the line is closed
    ListenFailed,    // the system's end could not listen on its socket
    NotThere,        // the far end found nobody listening (the system is not running)
    ConnectionLost,  // the other end closed the connection or vanished
    ProtocolError,   // a frame that is malformed, oversized or out of place
    PeerRefused,     // a peer of another user tried to connect
    LineBusy,        // the line already carries a call
    NoCall,          // the operation needs a call and there is none
    WrongCallState,  // the call is not in the state the operation needs
    NoFarEndWaiting, // the system dialled, but no far end waits for its calls
    NotReading,      // the other end does not read what it is sent
    Silent,          // a connection did not say in time what it wants
    Stalled,         // the far end of a connected call stopped sending
};

const char* toString(LineError error);
