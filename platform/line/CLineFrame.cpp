/*
 * Encodes each kind of frame as a finished byte array, header first, ready to be sent. Most
 * payloads are built field by field and copied behind a header by makeFrame(). The order and
 * widths of the fields must match decodePayload() in CLineFrameReader.cpp, which reads them back.
 */
#include "platform/line/CLineFrame.h"

#include <QtEndian>
#include <algorithm>

namespace {

// A frame whose payload is still to be written after the header, in one allocation.
QByteArray frameWithHeader(LineFrameType type, qsizetype payloadSize)
{
    // The payload bytes are indeterminate until the caller has written all payloadSize of them.
    QByteArray frame(kLineHeaderSize + payloadSize, Qt::Uninitialized);
    // A hang-up, type 0x04 with a DWORD payload, starts 04 00 04 00 and is 8 bytes long in all.
    qToLittleEndian<WORD>(static_cast<WORD>(type), frame.data());
    qToLittleEndian<WORD>(static_cast<WORD>(payloadSize), frame.data() + 2);
    return frame;
}

QByteArray makeFrame(LineFrameType type, const QByteArray& payload)
{
    QByteArray frame = frameWithHeader(type, payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + kLineHeaderSize);
    return frame;
}

template <typename T> void appendLittleEndian(QByteArray& bytes, T value)
{
    char buffer[sizeof(T)];
    qToLittleEndian<T>(value, buffer);
    bytes.append(buffer, sizeof(T));
}

void appendText(QByteArray& bytes, const QString& text)
{
    const QByteArray utf8 = CLineFrame::clipText(text);
    // One length byte is enough because clipText() caps the text at 127 bytes. The largest caller
    // ID payload is therefore 2 * (1 + 127) = 256 bytes, within kLineMaxPayload.
    bytes.append(static_cast<char>(utf8.size()));
    bytes.append(utf8);
}

} // namespace

QByteArray CLineFrame::clipText(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    // The reader refuses a text with a NUL in it, so NULs go before the length is measured.
    utf8.replace('\0', "");
    if (utf8.size() > kLineMaxText) {
        // utf8[end] is the first byte to be dropped. If a three-byte character fills bytes 126 to
        // 128, byte 127 is a continuation byte, end steps back to the lead byte at 126, and 126
        // bytes remain.
        qsizetype end = kLineMaxText;
        // Back up over continuation bytes so that no character is cut in half.
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.truncate(end);
    }
    return utf8;
}

QByteArray CLineFrame::ring(int count, DWORD mediaMode)
{
    QByteArray payload;
    appendLittleEndian<WORD>(payload, static_cast<WORD>(count));
    appendLittleEndian<DWORD>(payload, mediaMode);
    return makeFrame(LineFrameType::Ring, payload);
}

QByteArray CLineFrame::callerId(const QString& number, const QString& name)
{
    QByteArray payload;
    appendText(payload, number);
    appendText(payload, name);
    return makeFrame(LineFrameType::CallerId, payload);
}

QByteArray CLineFrame::answer()
{
    return makeFrame(LineFrameType::Answer, {});
}

QByteArray CLineFrame::hangup(LineDisconnectMode mode)
{
    QByteArray payload;
    appendLittleEndian<DWORD>(payload, static_cast<DWORD>(mode));
    return makeFrame(LineFrameType::Hangup, payload);
}

QByteArray CLineFrame::standby()
{
    return makeFrame(LineFrameType::Standby, {});
}

QByteArray CLineFrame::dial(const QString& number)
{
    QByteArray payload;
    appendText(payload, number);
    return makeFrame(LineFrameType::Dial, payload);
}

QByteArray CLineFrame::flash()
{
    return makeFrame(LineFrameType::Flash, {});
}

QByteArray CLineFrame::handset(bool offHook)
{
    // The reader accepts no byte but 0 or 1 here.
    return makeFrame(LineFrameType::Handset, QByteArray(1, offHook ? '\1' : '\0'));
}

QByteArray CLineFrame::ringAck(int count)
{
    QByteArray payload;
    appendLittleEndian<WORD>(payload, static_cast<WORD>(count));
    return makeFrame(LineFrameType::RingAck, payload);
}

QByteArray CLineFrame::audio(const LineAudioFrame& samples)
{
    // Sent once every 20 ms of a call each way: written straight into the frame.
    QByteArray frame = frameWithHeader(LineFrameType::Audio, kLineFrameSamples * 2);
    qToLittleEndian<std::int16_t>(samples.data(), kLineFrameSamples,
                                  frame.data() + kLineHeaderSize);
    return frame;
}
