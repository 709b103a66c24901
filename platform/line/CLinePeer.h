// CLinePeer: one far end's connection to a CVirtualLine (internal to the line).
//
// The peer hands each frame of its connection to its line; the first broken frame, the other end
// closing or not reading what it is sent reports the peer gone. The line owns its peers (as their
// QObject parent) and deletes a dropped peer only once control has left the peer's own handlers.
// A peer remembers when it connected and how many frames it has sent, for the line's deadlines.
#pragma once

#include <QObject>
#include <chrono>
#include <memory>

class CLineConnection;
class CLineFrame;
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
    using TimePoint = std::chrono::steady_clock::time_point;

    CLinePeer(CVirtualLine* line, std::unique_ptr<CLineConnection> connection, TimePoint now);
    ~CLinePeer() override;

    Role role() const { return m_role; }
    void setRole(Role role) { m_role = role; }
    bool isGone() const { return m_bGone; }
    TimePoint connectedAt() const { return m_connectedAt; }
    // Whether the peer has sent a frame at all: said what it wants (a handset never rings).
    bool hasSpoken() const { return m_bSpoken; }

    // Whether the peer sent a frame since the last call; the first call counts from connecting.
    bool heardSinceLastAsked();

    void send(const QByteArray& frame);
    // Writes what is pending and closes; no further frame of this peer reaches the line.
    void closeConnection();

private:
    void onFrame(const CLineFrame& frame);

    CVirtualLine* m_pLine;
    std::unique_ptr<CLineConnection> m_pConnection;
    TimePoint m_connectedAt;
    Role m_role = Role::New;
    bool m_bGone = false;
    bool m_bHeard = true;
    bool m_bSpoken = false;
};
