// The values every line device and its users share: the audio frame, what a line can do, the media
// modes a call announces, the disconnect modes of a hang-up and the line's error codes.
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

// Media modes a call announces with its ring, and that a line handles.
inline constexpr DWORD kLineMediaUnknown = 0x02;
inline constexpr DWORD kLineMediaInteractiveVoice = 0x04;
inline constexpr DWORD kLineMediaAutomatedVoice = 0x08;
inline constexpr DWORD kLineMediaG3Fax = 0x20;

// Bearer modes (LINEBEARERMODE_).
inline constexpr DWORD kLineBearerVoice = 0x01;
inline constexpr DWORD kLineBearerPassThrough = 0x40;

// Modem capabilities, as the media framework reports them (GetModemCaps).
inline constexpr DWORD QRVCAP_PAGER = 0x1000;
inline constexpr DWORD QRVCAP_RECORD_HANDSET = 0x4000;
inline constexpr DWORD QRVCAP_RECORD_HANDSFREE = 0x8000;
// The line's device has a telephone handset of its own to record and play on.
inline constexpr DWORD QRVCAP_TELEPHONE_HANDSET = 0x40000;
// The line cannot keep dialling a number until it answers.
inline constexpr DWORD QRVCAP_NO_PERSISTENT_DIAL = 0x100000;
// Call screening: the device plays the caller on its speaker / hands-free.
inline constexpr DWORD QRVCAP_SCREENING_SPEAKER = 0x200000;
inline constexpr DWORD QRVCAP_SCREENING_HANDSFREE = 0x400000;

// What a line device can do.
struct LineCapabilities
{
    DWORD m_dwBearerModes = 0;
    DWORD m_dwMediaModes = 0;
    DWORD m_dwModemCaps = 0;
    // Whether the line dials network addresses ("user", "user@host:port", "sip:" URIs) as
    // written, beside telephone numbers.
    bool m_bNetworkAddresses = false;
};

// How a call ended, as the side that did not hang up hears it.
enum class LineDisconnectMode : DWORD
{
    Normal = 0x01,
    Busy = 0x20,
    NoAnswer = 0x40,
    Unreachable = 0x100, // the number or the network could not be reached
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
    Insecure,        // the call would need media security the line's settings cannot give
    NoLocalDevice,   // the line has no telephone set of its own to play or record on
};

const char* toString(LineError error);
