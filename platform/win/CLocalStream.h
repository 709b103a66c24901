// CLocalStream: one connected Unix-domain stream socket, read and written from the event loop
// (the window endpoints' sessions and their clients' exchanges). What arrives is kept until it is
// taken, so a handler busy in a nested wait loses nothing; what is written and not yet taken by
// the socket goes out as it drains. CLocalListener: a private listening socket at a path, which
// hands each connection it accepts to its owner.
#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

class CLocalStream
{
public:
    // Takes over fd, a connected stream socket, and makes it non-blocking.
    explicit CLocalStream(int fd);
    ~CLocalStream();
    CLocalStream(const CLocalStream&) = delete;
    CLocalStream& operator=(const CLocalStream&) = delete;

    // A connection to the socket at path; nothing when nobody accepts there.
    static std::unique_ptr<CLocalStream> ConnectTo(const std::string& path);

    int Descriptor() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

    // Called when bytes have arrived and when the other end has closed (IsOpen() then false).
    void OnChange(std::function<void()> handler) { m_onChange = std::move(handler); }
    QByteArray TakeReceived();
    // Writes what the socket takes now; the rest is written as the other end reads.
    void Write(const QByteArray& bytes);
    // Ends the connection; nothing queued is written.
    void Abort();

private:
    void OnReadable();
    void Flush();

    int m_fd;
    std::unique_ptr<QSocketNotifier> m_pReadNotifier;
    std::unique_ptr<QSocketNotifier> m_pWriteNotifier;
    QByteArray m_received;
    QByteArray m_queued;
    std::function<void()> m_onChange;
};

class CLocalListener
{
public:
    // Listens at path, a socket only this user may connect to; the errno of the failure when it
    // cannot (EADDRINUSE when a file is in the way).
    static std::unique_ptr<CLocalListener>
    Listen(const std::string& path, std::function<void(int fd)> onAccepted, int* pError);
    // Stops listening and removes the socket file.
    ~CLocalListener();
    CLocalListener(const CLocalListener&) = delete;
    CLocalListener& operator=(const CLocalListener&) = delete;

    // Whether something accepts connections at path (a raw connect, which a local socket answers
    // at once).
    static bool IsLive(const std::string& path);

private:
    CLocalListener(int fd, std::string path, std::function<void(int fd)> onAccepted);
    void OnAcceptable();

    int m_fd;
    std::string m_strPath;
    std::function<void(int fd)> m_onAccepted;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
