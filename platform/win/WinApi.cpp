/*
 * Routes each message to where the window of its handle lives. A broadcast goes to the local
 * top-level windows and, for a registered message, to the other processes' endpoints; a handle
 * with a remote name goes through CWindowClient under the message's name; any other is looked up
 * as a live CWnd, where a send calls Dispatch directly and a post goes through CMessageQueue. The
 * timer, atom and message-name functions pass on to the objects that hold that state.
 */
#include "platform/win/WinApi.h"

#include "platform/win/CAtomTable.h"
#include "platform/win/CEndpointProtocol.h"
#include "platform/win/CEndpointServer.h"
#include "platform/win/CMessageQueue.h"
#include "platform/win/CRegisteredMessages.h"
#include "platform/win/CWindowClient.h"
#include "platform/win/CWindowTable.h"
#include "platform/win/CWnd.h"
#include "platform/win/WindowTimerClock.h"

namespace {

HWND s_hMainWindow;

// The windows of the user's other processes that a broadcast of a registered message reaches:
// every endpoint in the runtime directory that is not one of this process's windows.
std::vector<std::string> PublishedElsewhere()
{
    std::vector<std::string> names = CWindowClient::PublishedWindows();
    // FindLocal ignores case, as it must, since the published names come back folded: a local
    // window "Fax" takes "fax" off the list. Left on it, a broadcast would reach that window
    // twice.
    std::erase_if(names, [](const std::string& name) {
        return CWindowTable::Instance().FindLocal(name) != nullptr;
    });
    return names;
}

} // namespace

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        for (const HWND window : CWindowTable::Instance().TopLevelWindows())
            CMessageQueue::Instance().Post(MSG{window, message, wParam, lParam});
        if (const auto name = GetRegisteredMessageName(message)) {
            for (const std::string& window : PublishedElsewhere())
                (void)CWindowClient::Post(window, *name, wParam, lParam);
        }
        return TRUE;
    }
    if (const std::string* remote = CWindowTable::Instance().RemoteName(hWnd)) {
        const auto name = GetRegisteredMessageName(message);
        // Only a registered message has a name to travel under; any other gives FALSE. Unlike a
        // local post, this one waits for the acknowledgement, up to the default time-out.
        return name && CWindowClient::Post(*remote, *name, wParam, lParam) ? TRUE : FALSE;
    }
    // A message to a window that is gone is not queued at all.
    if (!CWnd::FromHandle(hWnd))
        return FALSE;
    CMessageQueue::Instance().Post(MSG{hWnd, message, wParam, lParam});
    return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A failed send and a handler that answers 0 look the same here; SendMessageTimeout tells them
    // apart.
    auto result = SendMessageTimeout(hWnd, message, wParam, lParam, kDefaultSendTimeout);
    return result ? result.value() : 0;
}

kx::Result<LRESULT, kx::WinError> SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam,
                                                     LPARAM lParam,
                                                     std::chrono::milliseconds timeout)
{
    if (hWnd == HWND_BROADCAST) {
        // Every window is asked, also those a handler creates or destroys meanwhile.
        for (const HWND window : CWindowTable::Instance().TopLevelWindows()) {
            // The list holds handles, not pointers: a handler that has just run may have destroyed
            // a window further down, whose handle then finds null.
            if (CWnd* target = CWnd::FromHandle(window))
                target->Dispatch(message, wParam, lParam);
        }
        // The other processes' windows hear it at once: one that does not answer in time costs
        // the time-out once, not once for every such window.
        if (const auto name = GetRegisteredMessageName(message))
            (void)CWindowClient::SendToEach(PublishedElsewhere(), *name, wParam, lParam, timeout);
        return LRESULT{0};
    }
    if (const std::string* remote = CWindowTable::Instance().RemoteName(hWnd)) {
        const auto name = GetRegisteredMessageName(message);
        if (!name)
            return kx::fail(kx::WinError::NotRegisteredMessage);
        return CWindowClient::Send(*remote, *name, wParam, lParam, timeout);
    }
    CWnd* target = CWnd::FromHandle(hWnd);
    if (!target)
        return kx::fail(kx::WinError::WindowNotFound);
    // A direct call, so a local handler runs to its end; timeout bounds only the waits for other
    // processes.
    return target->Dispatch(message, wParam, lParam);
}

std::vector<kx::Result<LRESULT, kx::WinError>> SendMessageToEach(const std::vector<HWND>& windows,
                                                                 UINT message, WPARAM wParam,
                                                                 LPARAM lParam,
                                                                 std::chrono::milliseconds timeout)
{
    std::vector<kx::Result<LRESULT, kx::WinError>> results(
        windows.size(), kx::Result<LRESULT, kx::WinError>(kx::fail(kx::WinError::WindowNotFound)));
    std::vector<std::string> remoteNames;
    // The position in windows of each entry of remoteNames. For {local, remote A, remote B} it
    // holds {1, 2}, so answers[0] lands in results[1] and answers[1] in results[2].
    std::vector<std::size_t> remoteAt;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (const std::string* remote = CWindowTable::Instance().RemoteName(windows[i])) {
            remoteNames.push_back(*remote);
            remoteAt.push_back(i);
        }
    }
    if (!remoteNames.empty()) {
        const auto name = GetRegisteredMessageName(message);
        if (!name) {
            for (const std::size_t i : remoteAt)
                results[i] = kx::fail(kx::WinError::NotRegisteredMessage);
        } else {
            auto answers = CWindowClient::SendToEach(remoteNames, *name, wParam, lParam, timeout);
            for (std::size_t n = 0; n < remoteAt.size(); ++n)
                results[remoteAt[n]] = std::move(answers[n]);
        }
    }
    // The local windows are called one after another, once the remote ones have answered or timed
    // out. A handle that is neither remote nor live gets WindowNotFound from SendMessageTimeout.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!CWindowTable::Instance().RemoteName(windows[i]))
            results[i] = SendMessageTimeout(windows[i], message, wParam, lParam, timeout);
    }
    return results;
}

BOOL IsWindow(HWND hWnd)
{
    // A remote handle outlives the window it names, so the endpoint is asked each time.
    if (const std::string* remote = CWindowTable::Instance().RemoteName(hWnd))
        return CWindowClient::Exists(*remote) ? TRUE : FALSE;
    return CWnd::FromHandle(hWnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd)
{
    // Finds local windows only: a remote handle gives null here and so FALSE.
    CWnd* window = CWnd::FromHandle(hWnd);
    return window ? window->DestroyWindow() : FALSE;
}

void PostQuitMessage(int exitCode)
{
    CMessageQueue::Instance().RequestQuit(exitCode);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapse)
{
    CWnd* window = CWnd::FromHandle(hWnd);
    return window ? window->SetTimer(id, elapse) : 0;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id)
{
    CWnd* window = CWnd::FromHandle(hWnd);
    return window ? window->KillTimer(id) : FALSE;
}

UINT RegisterWindowMessage(std::string_view name)
{
    return CRegisteredMessages::Instance().Register(name);
}

std::optional<std::string> GetRegisteredMessageName(UINT message)
{
    return CRegisteredMessages::Instance().Name(message);
}

ATOM GlobalAddAtom(std::string_view text)
{
    return CAtomTable::Instance().Add(text);
}

std::optional<std::string> GlobalGetAtomName(ATOM atom)
{
    return CAtomTable::Instance().Name(atom);
}

ATOM GlobalDeleteAtom(ATOM atom)
{
    // 0 means deleted; the atom itself comes back when the delete failed.
    return CAtomTable::Instance().Delete(atom) ? 0 : atom;
}

std::optional<std::string> GlobalTakeAtom(LPARAM value)
{
    const auto atom = static_cast<ATOM>(value);
    // The value must survive the narrowing to an ATOM: 0x10005 becomes 5, differs from value and
    // is turned away, so the unrelated atom 5 is not deleted.
    if (atom == 0 || static_cast<LPARAM>(atom) != value)
        return std::nullopt;
    auto text = GlobalGetAtomName(atom);
    GlobalDeleteAtom(atom);
    return text;
}

HWND FindWindow(std::string_view name)
{
    if (name.empty())
        return {};
    // This process's own window wins over another process's window of the same name.
    if (CWnd* local = CWindowTable::Instance().FindLocal(name))
        return local->GetSafeHwnd();
    const std::string wanted(name);
    // Asked before RemoteHandle, whose entries stay for good, so a name that nobody serves gets no
    // handle.
    if (!CWindowClient::Exists(wanted))
        return {};
    return CWindowTable::Instance().RemoteHandle(wanted);
}

namespace kx {

HWND GetMainWindow()
{
    return s_hMainWindow;
}

void SetMainWindow(HWND hWnd)
{
    s_hMainWindow = hWnd;
}

int RunMessageLoop()
{
    return CMessageQueue::Instance().RunLoop();
}

void SetIdleHook(IdleHook hook)
{
    CMessageQueue::Instance().SetIdleHook(std::move(hook));
}

BOOL DefaultIdle(LONG count)
{
    return count < 1 ? TRUE : FALSE;
}

void PostTask(std::function<void()> task)
{
    // A message to no window reaches none; its completion runs the task in the queue's order.
    CMessageQueue::Instance().Post(MSG{}, [task = std::move(task)](bool) { task(); });
}

} // namespace kx

DWORD GetTickCount()
{
    // The cast keeps only what fits a DWORD, so the count wraps round; subtract two readings as
    // DWORDs to get the right difference across a wrap.
    return static_cast<DWORD>(kx::WindowTimerClock().Now());
}
