// CWindowClient: how programs outside the system (kexora-send, the fax printer's kexora-print)
// talk to a named window of the running system. Each call connects to the window's endpoint,
// sends one registered message by name with wParam and lParam, or with a string in place of
// wParam that the window receives as an atom, and waits for the answer: for a send the window's
// result, for a post the acknowledgement that the message is queued. While it waits, this
// process's own endpoints are served (the peer may send back while it handles the message), but
// its queued window messages stay queued until the answer is in or the time-out has passed.
// Needs a QCoreApplication; the waits run its event loop.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinError.h"

#include <chrono>
#include <string>
#include <vector>

class CWindowClient
{
public:
    // Whether a window of that name serves an endpoint.
    static bool Exists(const std::string& windowName);
    // The names of the windows whose endpoints lie in the runtime directory (folded to one case),
    // live or left behind by a process that ended.
    static std::vector<std::string> PublishedWindows();

    [[nodiscard]] static kx::Result<LRESULT, kx::WinError> Send(const std::string& windowName,
                                                                const std::string& messageName,
                                                                WPARAM wParam, LPARAM lParam,
                                                                std::chrono::milliseconds timeout);
    // Sends to each window at once, with one deadline for all: the result of each, in order. A
    // window that does not answer costs the others nothing.
    [[nodiscard]] static std::vector<kx::Result<LRESULT, kx::WinError>>
    SendToEach(const std::vector<std::string>& windowNames, const std::string& messageName,
               WPARAM wParam, LPARAM lParam, std::chrono::milliseconds timeout);
    [[nodiscard]] static kx::Result<void, kx::WinError>
    Post(const std::string& windowName, const std::string& messageName, WPARAM wParam,
         LPARAM lParam, std::chrono::milliseconds timeout = kDefaultSendTimeout);

    // The window receives a new atom holding text as wParam, and deletes it.
    [[nodiscard]] static kx::Result<LRESULT, kx::WinError>
    SendString(const std::string& windowName, const std::string& messageName,
               const std::string& text, LPARAM lParam, std::chrono::milliseconds timeout);
    [[nodiscard]] static kx::Result<void, kx::WinError>
    PostString(const std::string& windowName, const std::string& messageName,
               const std::string& text, LPARAM lParam,
               std::chrono::milliseconds timeout = kDefaultSendTimeout);
};
