// CEndpointServer: the named endpoint of one top-level window, through which the user's other
// processes send and post it registered messages. It listens on a Unix-domain socket in the
// runtime directory named after the window, accepts only peers of this user (SO_PEERCRED), and
// turns each request into a PostMessage or SendMessage to the window: the message by its
// registered name, a string as a new atom in wParam that the window reads and deletes.
// Owned by its CWnd; created before the window gets its handle, then pointed at it.
#pragma once

#include "platform/base/Result.h"
#include "platform/win/HWND.h"
#include "platform/win/WinError.h"

#include <QObject>
#include <memory>
#include <string>

class CLocalListener;

class CEndpointServer
{
public:
    // NameInUse when a live process serves the name; a socket file left by a dead one is
    // replaced.
    [[nodiscard]] static kx::Result<std::unique_ptr<CEndpointServer>, kx::WinError>
    Listen(const std::string& name);
    ~CEndpointServer();
    CEndpointServer(const CEndpointServer&) = delete;
    CEndpointServer& operator=(const CEndpointServer&) = delete;

    void SetTarget(HWND hWnd) { m_hTarget = hWnd; }
    const std::string& SocketPath() const { return m_strPath; }

private:
    explicit CEndpointServer(std::string path);
    void Accept(int fd);

    std::string m_strPath;
    HWND m_hTarget;
    // The sessions of the accepted connections, which end with the server.
    QObject m_sessions;
    std::unique_ptr<CLocalListener> m_pListener;
};
