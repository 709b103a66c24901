#include "platform/line/CLineFrame.h"

#include <QtEndian>

namespace {

QByteArray makeFrame(LineFrameType type, const QByteArray& payload)
{
    QByteArray frame(kLineHeaderSize, Qt::Uninitialized);
    qToLittleEndian<WORD>(static_cast<WORD>(type), frame.data());
    qToLittleEndian<WORD>(static_cast<WORD>(payload.size()), frame.data() + 2);
    return frame + payload;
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
    bytes.append(static_cast<char>(utf8.size()));
    bytes.append(utf8);
}

} // namespace

QByteArray CLineFrame::clipText(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.replace('\0', "");
    if (utf8.size() > kLineMaxText) {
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
    QByteArray payload(kLineFrameSamples * 2, Qt::Uninitialized);
    for (int i = 0; i < kLineFrameSamples; ++i)
        qToLittleEndian<std::int16_t>(samples[static_cast<size_t>(i)], payload.data() + 2 * i);
    return makeFrame(LineFrameType::Audio, payload);
}
