// CLinePeer: one far end's connection to a CVirtualLine (internal to the line).
//
// The peer reads frames from its socket and hands each to its line; the first broken frame, or
// the socket closing, reports the peer gone. The line owns its peers (as their QObject parent)
// and deletes a dropped peer only once control has left the peer's own handlers.
#pragma once

#include "platform/line/CLineFrameReader.h"

#include <QObject>

class QLocalSocket;
class CVirtualLine;

class CLinePeer : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        New,     // connected, has neither rung nor asked to wait
        Caller,  // rang the line
        Waiting, // waits for (or carries) the system's call
    };

    CLinePeer(CVirtualLine* line, QLocalSocket* socket);
    ~CLinePeer() override;

    Role role() const { return m_role; }
    void setRole(Role role) { m_role = role; }
    bool isGone() const { return m_bGone; }

    void send(const QByteArray& frame);
    // Writes what is pending and closes; no further frame of this peer reaches the line.
    void closeConnection();

private:
    void onReadyRead();
    void onDisconnected();

    CVirtualLine* m_pLine;
    QLocalSocket* m_pSocket; // child of this peer
    CLineFrameReader m_reader;
    Role m_role = Role::New;
    bool m_bGone = false;
};
