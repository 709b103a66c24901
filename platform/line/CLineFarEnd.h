// CLineFarEnd: the far end's connection to a virtual telephone line, for kexora-line and tests.
//
// open() connects to the line's socket; ready() follows (never inside open()). Every send*
// writes one frame (protocol in CLineFrame.h); what the system's end sends arrives as signals. A
// malformed frame from the line, or the line closing the connection, ends with lineLost(); the
// connection is then closed and the object may open again. A line of another user, which closes
// the connection unheard, is reported as PeerRefused.
//
// The far end sets the pace: CFarEndSession sends audio frames and counts the answers.
#pragma once

#include "platform/base/Result.h"
#include "platform/line/CLineFrame.h"

#include <QObject>
#include <memory>
#include <vector>

class CLineConnection;

class CLineFarEnd : public QObject
{
    Q_OBJECT

public:
    explicit CLineFarEnd(QObject* parent = nullptr);
    ~CLineFarEnd() override;

    // NotThere when nobody listens at socketPath, PeerRefused when its permissions keep us out.
    [[nodiscard]] kx::Result<void, LineError> open(const QString& socketPath);
    void close();
    bool isOpen() const;

    void sendRing(int count, DWORD mediaMode);
    void sendCallerId(const QString& number, const QString& name);
    void sendAnswer();
    // The connection closes after the hang-up has been written.
    void sendHangup(LineDisconnectMode mode);
    void sendStandby();
    void sendHandset(bool offHook);
    void sendAudio(const LineAudioFrame& samples);
    // Several audio frames in one message.
    void sendAudioFrames(const std::vector<LineAudioFrame>& frames);
    // Writes bytes as they are: for tests of the line's handling of broken far ends.
    void sendRawBytes(const QByteArray& bytes);

signals:
    void ready();
    void ringAcknowledged(int count);
    void answered();
    void hungUp(LineDisconnectMode mode);
    void dialled(const QString& number);
    void flashed();
    void audioReceived(const LineAudioFrame& samples);
    // The connection ended without a hang-up frame (ConnectionLost; PeerRefused from another
    // user's line), with a broken frame (ProtocolError), or we did not read (NotReading).
    void lineLost(LineError reason);

private:
    void onFrame(const CLineFrame& frame);
    void onFailed(LineError reason);
    void write(const QByteArray& frame);

    std::unique_ptr<CLineConnection> m_pConnection;
    bool m_bHeardFrame = false;
    bool m_bOtherUsersLine = false;
};
