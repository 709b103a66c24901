/*
 * Gives each WinError value a fixed English phrase through a single switch; the phrases are string
 * literals, so a caller may keep the pointer and must not free it.
 */
#include "platform/win/WinError.h"

namespace kx {

const char* toString(WinError error)
{
    switch (error) {
    case WinError::NoRuntimeDirectory:
        return "the runtime directory is missing, not private or not owned by this user";
    case WinError::InvalidName:
        return "the window name is empty or too long";
    case WinError::NameInUse:
        return "another process already serves a window of that name";
    case WinError::AlreadyExists:
        return "the window already exists";
    case WinError::WindowNotFound:
        return "no window of that name";
    case WinError::NotRegisteredMessage:
        return "only registered messages reach windows of other processes";
    case WinError::ConnectionFailed:
        return "the window's endpoint refused or dropped the connection";
    case WinError::TimedOut:
        return "the window did not answer in time";
    case WinError::ProtocolError:
        return "the window's endpoint sent an invalid answer";
    case WinError::RequestRefused:
        return "the window refused the request";
    case WinError::AlreadyRunning:
        return "another instance is running";
    case WinError::LockFailed:
        return "the lock file could not be opened or locked";
    case WinError::CreateRefused:
        return "the window refused to be created";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer. The
    // switch has no default label, so a compiler that warns about unhandled enumerators can point
    // here when one is added.
    return "unknown error";
}

} // namespace kx
