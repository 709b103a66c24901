// The framed protocol of the virtual telephone line, and one decoded frame of it.
//
// The system's end of a line listens on a Unix-domain socket; a far end (kexora-line, or a test)
// connects once per call. Both sides write frames:
//
//   offset 0  WORD  frame type (little-endian)
//   offset 2  WORD  payload length in bytes (little-endian), at most kLineMaxPayload
//   offset 4        payload
//
// A text is one BYTE of length (at most kLineMaxText) followed by that many bytes of UTF-8 without
// a NUL. Frame types, their direction and payload:
//
//   Ring      far -> system  WORD ring count (1 and up), DWORD media mode (0x20 a G3 fax call)
//   CallerId  far -> system  text number, text name
//   Answer    both ways      empty: the system took the far end's call, or the far end took the
//                            system's call
//   Hangup    both ways      DWORD disconnect mode as the other side hears it (0x01 normal,
//                            0x20 busy); the connection closes after it
//   Standby   far -> system  empty: this connection waits for the system's next outgoing call
//   Dial      system -> far  text number: the system calls the waiting far end with this number
//   Flash     system -> far  empty: the system flashed the hook
//   Handset   far -> system  BYTE 1 off hook, 0 on hook: the telephone set beside the computer
//   RingAck   system -> far  WORD ring count: the ring and whatever the system did about it
//                            (answering, say) have been handled; a far end at fast pace sends its
//                            next ring only after this
//   Audio     both ways      kLineFrameSamples samples, 16-bit little-endian linear PCM, 8 kHz
//
// Pacing: while a call is connected the far end sends audio frames at the pace it chooses and the
// system's end answers every audio frame with exactly one of its own. Several frames may travel
// in one write; the answers to the frames of one read go back in one write.
//
// Deadlines of the system's end: a connection sends its first frame within 5 seconds; a far end
// of a connected call sends at least one frame every 30 seconds; a far end reads what it is sent.
// A connection that fails one of them is dropped (a call on it ends as if the far end vanished).
//
// Any frame of an unknown type, with a wrong payload length or a bad text, or one sent in the
// wrong direction or call state, is a protocol error: the receiving side drops the connection.
//
// CLineFrame encodes frames (static functions) and holds one decoded frame; CLineFrameReader
// splits a byte stream into frames.
#pragma once

#include "platform/line/LineTypes.h"

#include <QByteArray>
#include <QString>

inline constexpr int kLineHeaderSize = 4;
inline constexpr int kLineMaxPayload = 512;
inline constexpr int kLineMaxText = 127;

enum class LineFrameType : WORD
{
    Ring = 0x01,
    CallerId = 0x02,
    Answer = 0x03,
    Hangup = 0x04,
    Standby = 0x05,
    Dial = 0x06,
    Flash = 0x07,
    Handset = 0x08,
    RingAck = 0x09,
    Audio = 0x10,
};

class CLineFrame
{
public:
    static QByteArray ring(int count, DWORD mediaMode);
    static QByteArray callerId(const QString& number, const QString& name);
    static QByteArray answer();
    static QByteArray hangup(LineDisconnectMode mode);
    static QByteArray standby();
    static QByteArray dial(const QString& number);
    static QByteArray flash();
    static QByteArray handset(bool offHook);
    static QByteArray ringAck(int count);
    static QByteArray audio(const LineAudioFrame& samples);

    // Texts longer than kLineMaxText bytes of UTF-8 are cut at a character boundary when encoded.
    static QByteArray clipText(const QString& text);

    LineFrameType m_type = LineFrameType::Answer;
    int m_nRingCount = 0;                                             // Ring, RingAck
    DWORD m_dwMediaMode = 0;                                          // Ring
    QString m_strNumber;                                              // CallerId, Dial
    QString m_strName;                                                // CallerId
    LineDisconnectMode m_disconnectMode = LineDisconnectMode::Normal; // Hangup
    bool m_bOffHook = false;                                          // Handset
    LineAudioFrame m_audio{};                                         // Audio
};
