/*
 * Cuts a byte stream into frames and decodes each payload strictly. append() gathers bytes; next()
 * is then called until it gives an empty optional, since one read may hold several frames or only
 * part of one. m_nTaken marks how much of m_buffer is used up, and those bytes stay in place until
 * the next append(). After a refused frame m_bFailed stays set: append() ignores its input and
 * next() repeats ProtocolError.
 */
#include "platform/line/CLineFrameReader.h"

#include <QtEndian>
#include <utility>

namespace {

// Reads the fields of one payload in order; any read past its end, or a bad text, marks it bad.
class PayloadCursor
{
public:
    explicit PayloadCursor(QByteArrayView payload) : m_payload(payload) {}

    template <typename T> T read()
    {
        // Once the cursor is bad every later read gives zero without moving, so decodePayload()
        // can read its fields in a row and ask complete() once at the end.
        if (m_bBad || m_payload.size() - m_pos < static_cast<qsizetype>(sizeof(T))) {
            m_bBad = true;
            return T{};
        }
        const T value = qFromLittleEndian<T>(m_payload.data() + m_pos);
        m_pos += sizeof(T);
        return value;
    }

    QString readText()
    {
        const auto length = static_cast<qsizetype>(read<BYTE>());
        // The length is checked before the slice, which must lie inside the payload: a length byte
        // of 5 with 3 bytes left marks the payload bad.
        if (m_bBad || length > kLineMaxText || m_payload.size() - m_pos < length) {
            m_bBad = true;
            return {};
        }
        const QByteArrayView utf8 = m_payload.sliced(m_pos, length);
        m_pos += length;
        if (utf8.contains('\0') || !utf8.isValidUtf8()) {
            m_bBad = true;
            return {};
        }
        return QString::fromUtf8(utf8);
    }

    // The payload was read exactly to its end without a fault.
    bool complete() const { return !m_bBad && m_pos == m_payload.size(); }

private:
    QByteArrayView m_payload;
    qsizetype m_pos = 0;
    bool m_bBad = false;
};

bool decodePayload(CLineFrame& frame, QByteArrayView payload)
{
    PayloadCursor cursor(payload);
    switch (frame.m_type) {
    case LineFrameType::Ring:
        frame.m_nRingCount = cursor.read<WORD>();
        frame.m_dwMediaMode = cursor.read<DWORD>();
        // Left-over bytes fail complete() as well, so a Ring payload is exactly 2 + 4 = 6 bytes.
        return cursor.complete() && frame.m_nRingCount > 0;
    case LineFrameType::RingAck:
        frame.m_nRingCount = cursor.read<WORD>();
        // Unlike Ring, a count of 0 passes here.
        return cursor.complete();
    case LineFrameType::CallerId:
        frame.m_strNumber = cursor.readText();
        frame.m_strName = cursor.readText();
        return cursor.complete();
    case LineFrameType::Dial:
        frame.m_strNumber = cursor.readText();
        return cursor.complete();
    case LineFrameType::Hangup: {
        const DWORD mode = cursor.read<DWORD>();
        // Checked before the cast, so m_disconnectMode only ever takes one of these two values
        // from the wire.
        if (mode != static_cast<DWORD>(LineDisconnectMode::Normal) &&
            mode != static_cast<DWORD>(LineDisconnectMode::Busy))
            return false;
        frame.m_disconnectMode = static_cast<LineDisconnectMode>(mode);
        return cursor.complete();
    }
    case LineFrameType::Handset: {
        const BYTE offHook = cursor.read<BYTE>();
        frame.m_bOffHook = offHook != 0;
        return cursor.complete() && offHook <= 1;
    }
    case LineFrameType::Audio:
        // The bulk read below has no bounds check of its own; this exact size match keeps it
        // inside the payload.
        if (payload.size() != qsizetype(sizeof(frame.m_audio)))
            return false;
        qFromLittleEndian<std::int16_t>(payload.data(), kLineFrameSamples, frame.m_audio.data());
        return true;
    case LineFrameType::Answer:
    case LineFrameType::Standby:
    case LineFrameType::Flash:
        return cursor.complete();
    }
    return false; // a type this protocol does not know
}

} // namespace

void CLineFrameReader::append(QByteArrayView bytes)
{
    if (m_bFailed)
        return;
    // The frames taken so far go only now, in one move, not one move of the rest per frame.
    m_buffer.remove(0, std::exchange(m_nTaken, 0));
    m_buffer.append(bytes);
}

kx::Result<std::optional<CLineFrame>, LineError> CLineFrameReader::next()
{
    if (m_bFailed)
        return kx::fail(LineError::ProtocolError);
    // This view points into m_buffer, so the buffer must not change until the payload is decoded.
    // The decoded frame holds its own copies and outlives it.
    const QByteArrayView unread = QByteArrayView(m_buffer).sliced(m_nTaken);
    if (unread.size() < kLineHeaderSize)
        return std::optional<CLineFrame>{};
    const WORD type = qFromLittleEndian<WORD>(unread.data());
    const WORD length = qFromLittleEndian<WORD>(unread.data() + 2);
    // An oversized frame is refused from its header, before any of it is buffered.
    if (length > kLineMaxPayload) {
        m_bFailed = true;
        m_buffer.clear();
        m_nTaken = 0;
        return kx::fail(LineError::ProtocolError);
    }
    // Nothing is consumed for a partial frame, and its header is read again next time. With a
    // length of 6, 9 unread bytes give an empty result and 10 give the frame.
    if (unread.size() < kLineHeaderSize + length)
        return std::optional<CLineFrame>{};

    CLineFrame frame;
    // An unknown number survives this cast, matches no case in decodePayload() and is refused
    // there.
    frame.m_type = static_cast<LineFrameType>(type);
    const bool good = decodePayload(frame, unread.sliced(kLineHeaderSize, length));
    m_nTaken += kLineHeaderSize + length;
    if (!good) {
        m_bFailed = true;
        m_buffer.clear();
        m_nTaken = 0;
        return kx::fail(LineError::ProtocolError);
    }
    return std::optional<CLineFrame>{std::move(frame)};
}
