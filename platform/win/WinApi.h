// The window core's free functions, under the names the system's code calls them by: messages
// to window handles, timers, registered messages, atoms, FindWindow and the main window.
//
// A handle may name a window of this process or, when FindWindow found it through its named
// endpoint, a window of another process of the same user; SendMessage and PostMessage reach both.
// A message to a handle whose window is gone is dropped: SendMessage answers 0, PostMessage FALSE.
// HWND_BROADCAST reaches every top-level window of this process and, for a registered message,
// every window that the user's other processes publish, each of those bounded by the time-out.
#pragma once

#include "platform/base/Result.h"
#include "platform/win/HWND.h"
#include "platform/win/WinError.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How long SendMessage waits for a window in another process before it answers 0.
inline constexpr std::chrono::milliseconds kDefaultSendTimeout{5000};

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// SendMessage with an explicit time-out for windows in other processes, and the reason of a
// failure. A local window answers at once.
[[nodiscard]] kx::Result<LRESULT, kx::WinError>
SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                   std::chrono::milliseconds timeout);
// SendMessageTimeout to each of several windows: those of this process answer in turn, those of
// other processes are asked at once, with the one time-out for all. The result of each, in order.
[[nodiscard]] std::vector<kx::Result<LRESULT, kx::WinError>>
SendMessageToEach(const std::vector<HWND>& windows, UINT message, WPARAM wParam, LPARAM lParam,
                  std::chrono::milliseconds timeout);
BOOL IsWindow(HWND hWnd);
BOOL DestroyWindow(HWND hWnd);

// Milliseconds on the process's one tick clock: a monotonic count that wraps after 49.7 days
// (so differences are taken unsigned), read from the window timer clock (WindowTimerClock.h).
DWORD GetTickCount();
// Ends the message loop (and every wait inside it) with the given exit code.
void PostQuitMessage(int exitCode);

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapse);
BOOL KillTimer(HWND hWnd, UINT_PTR id);

// The id of a registered message: the same name in any case gives the same id in every process
// of the user; ids run from 0xC000. 0 when the name is empty or the table cannot be used.
UINT RegisterWindowMessage(std::string_view name);
// The name a registered message id was registered under, or nothing.
std::optional<std::string> GetRegisteredMessageName(UINT message);

// Process-wide string atoms, compared without regard to case and counted: adding a string twice
// gives the same atom, which lasts until it has been deleted as often. Strings from other
// processes arrive as atoms that the receiver reads and deletes. 0 on failure; texts up to 255
// characters.
ATOM GlobalAddAtom(std::string_view text);
std::optional<std::string> GlobalGetAtomName(ATOM atom);
// Answers 0 on success, the atom when it was not found.
ATOM GlobalDeleteAtom(ATOM atom);
// The text of an atom that came as a message parameter, which the receiver of the message reads
// and deletes; nothing when the value is no atom of the table.
std::optional<std::string> GlobalTakeAtom(LPARAM value);

// A window by its name, without regard to case: first among this process's windows, then the
// named endpoints of the user's other processes. A null handle when there is none.
HWND FindWindow(std::string_view name);

namespace kx {

// The program's main window; destroying it ends the message loop.
HWND GetMainWindow();
void SetMainWindow(HWND hWnd);

// Runs the message loop until PostQuitMessage (or destruction of the main window); answers the
// exit code.
int RunMessageLoop();

// Called whenever the message queue has run empty and the loop is about to wait, with a count
// that starts at 0 and grows while the hook answers TRUE (it wants more idle time); it is called
// again at once while it answers TRUE and no message has arrived.
using IdleHook = std::function<BOOL(LONG count)>;
void SetIdleHook(IdleHook hook);
// The window core's own idle processing, which an idle hook ends with: the first call of an idle
// time (count 0) asks for one more call, every later one is content. The core keeps no idle work
// of its own (no temporary handle maps to free), so that is all it does.
BOOL DefaultIdle(LONG count);

// Runs task once the window messages posted before it have been handled, in their order. A wait
// that lets only some messages out (or none) holds it like the messages behind it.
void PostTask(std::function<void()> task);

} // namespace kx
