// CDialogServer: the hidden window "DialogServerWindow" through which the user's other programs
// drive the running system with registered messages. A program registers one of its windows for
// the telephone's events ("kexoraNotification") and may veto some of them; it asks whether the line
// is off hook, raises the panel or ends the program. The window's name also marks the running
// instance: a second start finds it and raises the panel instead (ActivatePreviousInstance).
//
// Handles are per process, so a program registers its window by the name it publishes it under:
// "kexoraRegisterApp" with that name as the atom in wParam and lParam non-zero to register, 0 to
// unregister. The server keeps the handle FindWindow gives for the name.
//
// Every notification is bounded by the client time-out: a client that does not answer in time, or
// whose window has gone, does not veto and leaves the table. While the server waits for a client,
// the client's own requests (such as "kexoraIsOffHook" from its handler) are served, but the
// program's posted messages stay queued, so no line event runs in the middle of a notification.
// The notification walks a copy of the table, so a client registering or unregistering from its
// handler cannot make the walk skip or repeat anyone.
//
// The application owns one server, created after the call handler and the panel (Create), and
// destroys it at exit after notifying code 5.
#pragma once

#include "platform/base/Result.h"
#include "platform/win/CWnd.h"
#include "platform/win/WinApi.h"

#include <chrono>
#include <vector>

class CDialogServerHost;

class CDialogServer : public CWnd
{
public:
    static constexpr const char* kWindowName = "DialogServerWindow";
    static constexpr std::size_t kMaxClients = 100;
    // How long a client may take to answer a notification.
    static constexpr std::chrono::milliseconds kDefaultClientTimeout = kDefaultSendTimeout;

    // Codes of NotifyClients; 4 and 5 are the program's start and exit.
    enum NotifyCode
    {
        kNotifyRing = 1,
        kNotifyAutoAnswer = 2,
        kNotifyHandsFree = 3,
        kNotifyStart = 4,
        kNotifyExit = 5,
        kNotifyFaxSend = 6,
        kNotifyPagerSend = 7,
    };

    explicit CDialogServer(CDialogServerHost& host,
                           std::chrono::milliseconds clientTimeout = kDefaultClientTimeout);

    // Creates and publishes the window; NameInUse when another process serves the name.
    [[nodiscard]] kx::Result<void, kx::WinError> Create();

    // Registers the server's messages; start-up calls it before any window exists.
    static void RegisterMessages();
    // Sends "kexoraFloatControlPanel" to a running instance's server; TRUE when there is one.
    static BOOL ActivatePreviousInstance();

    // Tells the clients of an event. Code 4 goes to every window, this process's and every one
    // another process publishes, and answers TRUE. Any other code asks each registered client once,
    // in the order of registration; FALSE when one of them vetoed.
    BOOL NotifyClients(int code);

    // The client table: at most kMaxClients windows, in the order of registration.
    BOOL AddClient(HWND hWnd);
    BOOL RemoveClient(HWND hWnd);
    const std::vector<HWND>& GetClients() const { return m_hClients; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnRegisterApp(WPARAM wParam, LPARAM lParam);
    LRESULT OnTerminate();
    LRESULT OnSendFaxOpen();

    CDialogServerHost& m_host;
    std::chrono::milliseconds m_clientTimeout;
    std::vector<HWND> m_hClients;
};
