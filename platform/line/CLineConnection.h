// CLineConnection: one connected Unix-domain socket of the virtual line, read and written frame
// by frame (protocol in CLineFrame.h). Both the system's end (CLinePeer) and the far end
// (CLineFarEnd) carry their frames over one.
//
// Audio makes a frame every 20 ms of line time, and at fast pace as fast as both ends compute, so
// the path is kept short: one read() takes whatever arrived, its frames are handed out one by one,
// and what their handlers sent goes out in one write() when the last of them returns. A frame sent
// outside such a batch is written at once.
//
// What the other end does not take stays queued here, up to kLineMaxQueuedBytes beyond what the
// kernel holds for it; a peer that lets more pile up does not read its line and the connection
// fails (NotReading), which returns the memory. The first malformed frame or the other end
// closing also end it (failed() once, then nothing more); the owner then deletes it, never from
// inside its own signals.
#pragma once

#include "platform/base/Result.h"
#include "platform/line/CLineFrameReader.h"

#include <QObject>
#include <memory>
#include <optional>
#include <sys/types.h>

class QSocketNotifier;

inline constexpr qsizetype kLineMaxQueuedBytes = 64 * 1024;

class CLineConnection : public QObject
{
    Q_OBJECT

public:
    // Takes over fd, a connected stream socket, and makes it non-blocking.
    explicit CLineConnection(int fd, QObject* parent = nullptr);
    ~CLineConnection() override;
    CLineConnection(const CLineConnection&) = delete;
    CLineConnection& operator=(const CLineConnection&) = delete;

    // A far end's connection to the socket at path: NotThere when nobody listens there,
    // PeerRefused when the socket's permissions keep this user out.
    [[nodiscard]] static kx::Result<std::unique_ptr<CLineConnection>, LineError>
    connectTo(const QString& path);

    // The uid of the process at the other end, from the kernel.
    std::optional<uid_t> peerUid() const;
    bool isOpen() const { return m_fd >= 0; }

    void send(const QByteArray& frame);
    // Writes what is queued as far as the other end takes it now, and closes without a signal.
    void close();

signals:
    void frameReceived(const CLineFrame& frame);
    // ConnectionLost, ProtocolError or NotReading; the connection is closed by then.
    void failed(LineError reason);

private:
    // Whether a failure is reported at once (from the socket's notifications) or once control is
    // back in the event loop (found inside send()).
    enum class Report
    {
        Now,
        Later
    };

    void onReadable();
    void onWritable();
    void flush(Report report);
    void fail(LineError reason, Report report);

    int m_fd;
    std::unique_ptr<QSocketNotifier> m_pReadNotifier;
    std::unique_ptr<QSocketNotifier> m_pWriteNotifier;
    CLineFrameReader m_reader;
    QByteArray m_readBuffer;
    QByteArray m_queued;         // sent, not yet taken by the socket
    bool m_bInBatch = false;     // frames of one read are being handed out
    bool m_bWriteClosed = false; // the other end no longer takes what is written
};
