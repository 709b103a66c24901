/*
 * Claims a window's socket path and turns the connections that arrive there into sessions. Listen
 * derives the path, probes it for a live server, clears a leftover file and only then binds.
 * Accept runs from the newConnection signal, checks the peer's user and hands the socket to a
 * session along with the current target.
 */
#include "platform/win/CEndpointServer.h"

#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CEndpointSession.h"
#include "platform/win/PeerUser.h"

#include <QLocalSocket>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

kx::Result<std::unique_ptr<CEndpointServer>, kx::WinError>
CEndpointServer::Listen(const std::string& name)
{
    auto path = CEndpointProtocol::SocketPath(name);
    if (!path)
        return kx::fail(path.error());
    // The probe must come before the unlink, which would remove a live server's file just as
    // readily and leave that server unreachable by path.
    if (IsLive(path.value()))
        return kx::fail(kx::WinError::NameInUse);
    // What is left at the path belongs to a process that has ended.
    ::unlink(path.value().c_str());
    std::unique_ptr<CEndpointServer> server(new CEndpointServer(path.value()));
    if (!server->m_pServer->listen(QString::fromStdString(path.value())))
        return kx::fail(server->m_pServer->serverError() == QAbstractSocket::AddressInUseError
                            ? kx::WinError::NameInUse
                            : kx::WinError::ConnectionFailed);
    return server;
}

CEndpointServer::CEndpointServer(std::string path)
    : m_strPath(std::move(path)), m_pServer(std::make_unique<QLocalServer>())
{
    QObject::connect(m_pServer.get(), &QLocalServer::newConnection, [this] { Accept(); });
}

CEndpointServer::~CEndpointServer()
{
    m_pServer->close(); // removes the socket file
}

bool CEndpointServer::IsLive(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    // The extra byte is the terminating null, for which the check above has left room.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool live =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return live;
}

void CEndpointServer::Accept()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        // Only the user's own processes may drive the window; anyone else is dropped before a
        // byte of theirs is read.
        const int fd = static_cast<int>(socket->socketDescriptor());
        if (!kx::IsPeerSameUser(fd)) {
            const auto uid = kx::PeerUid(fd);
            qWarning("window endpoint %s: refused a connection from uid %d", m_strPath.c_str(),
                     uid ? static_cast<int>(*uid) : -1);
            socket->abort();
            // The socket is a child of the QLocalServer, so without this each refused one would
            // stay until the server is destroyed.
            socket->deleteLater();
            continue;
        }
        // The handle is passed by value: a later SetTarget affects new sessions only.
        new CEndpointSession(socket, m_hTarget); // owned by the socket, see CEndpointSession
    }
}
