// Why an operation of the window core failed: creating a window's endpoint, reaching a window in
// another process, taking the single-instance lock, preparing the runtime directory.
#pragma once

namespace kx {

enum class WinError
{
    NoRuntimeDirectory,   // the runtime directory is missing, not ours, or a symbolic link
    InvalidName,          // empty, too long or unusable as an endpoint name
    NameInUse,            // another live process already serves a window of that name
    AlreadyExists,        // the window object already has a window
    WindowNotFound,       // no window of that name, here or in another process
    NotRegisteredMessage, // only registered messages cross between processes
    ConnectionFailed,     // the endpoint exists but refused or dropped the connection
    TimedOut,             // the peer did not answer in time
    ProtocolError,        // the peer sent something that is not a valid frame
    RequestRefused,       // the peer could not take the request (string too long for an atom)
    AlreadyRunning,       // the single-instance lock is held by another process
    LockFailed,           // the lock file could not be opened or locked
    CreateRefused,        // the window answered WM_CREATE with -1
};

const char* toString(WinError error);

} // namespace kx
