// Splits the bytes read from a line connection into frames (protocol in CLineFrame.h).
//
// The owner appends what the socket delivered and takes frames until none is complete. The first
// malformed or oversized frame is an error that sticks: the connection is to be dropped, and no
// byte after it is looked at.
#pragma once

#include "platform/base/Result.h"
#include "platform/line/CLineFrame.h"

#include <optional>

class CLineFrameReader
{
public:
    void append(QByteArrayView bytes);

    // The next complete frame, nothing while the frame is still incomplete, or ProtocolError.
    [[nodiscard]] kx::Result<std::optional<CLineFrame>, LineError> next();

private:
    QByteArray m_buffer;
    qsizetype m_nTaken = 0; // bytes at the start of m_buffer whose frames were taken
    bool m_bFailed = false;
};
