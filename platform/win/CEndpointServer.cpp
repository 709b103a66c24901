#include "platform/win/CEndpointServer.h"

#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CEndpointSession.h"
#include "platform/win/CLocalStream.h"
#include "platform/win/PeerUser.h"

#include <cerrno>
#include <unistd.h>

kx::Result<std::unique_ptr<CEndpointServer>, kx::WinError>
CEndpointServer::Listen(const std::string& name)
{
    auto path = CEndpointProtocol::SocketPath(name);
    if (!path)
        return kx::fail(path.error());
    if (CLocalListener::IsLive(path.value()))
        return kx::fail(kx::WinError::NameInUse);
    // What is left at the path belongs to a process that has ended.
    ::unlink(path.value().c_str());
    std::unique_ptr<CEndpointServer> server(new CEndpointServer(path.value()));
    int error = 0;
    server->m_pListener = CLocalListener::Listen(
        path.value(), [raw = server.get()](int fd) { raw->Accept(fd); }, &error);
    if (!server->m_pListener)
        return kx::fail(error == EADDRINUSE ? kx::WinError::NameInUse
                                            : kx::WinError::ConnectionFailed);
    return server;
}

CEndpointServer::CEndpointServer(std::string path) : m_strPath(std::move(path)) {}

CEndpointServer::~CEndpointServer() = default;

void CEndpointServer::Accept(int fd)
{
    // Only the user's own processes may drive the window; anyone else is dropped before a byte
    // of theirs is read.
    if (!kx::IsPeerSameUser(fd)) {
        const auto uid = kx::PeerUid(fd);
        qWarning("window endpoint %s: refused a connection from uid %d", m_strPath.c_str(),
                 uid ? static_cast<int>(*uid) : -1);
        ::close(fd);
        return;
    }
    new CEndpointSession(std::make_unique<CLocalStream>(fd), m_hTarget, &m_sessions);
}
