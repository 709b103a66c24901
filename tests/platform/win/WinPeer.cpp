// kx_win_peer: the other process of the window core's two-process tests.
//
//   kx_win_peer register NAME...   prints the registered id of each name, one a line
//   kx_win_peer register-then-die NAME...  the same, then ends by SIGKILL, nothing closed
//   kx_win_peer serve WINDOW       serves a window named WINDOW until "KxPeerQuit"; prints "ready"
//                                  once it is published and a line for every message it gets
//   kx_win_peer lock NAME          prints "acquired" or "running" for the single-instance lock
//   kx_win_peer strings WINDOW MESSAGE N   posts N different strings with MESSAGE to WINDOW
//   kx_win_peer names WINDOW N     posts N messages of names never registered to WINDOW
//                                  (both print "posted P refused R")
//
// A watchdog ends the program after 20 seconds (a flood after 60), so that a failing test never
// leaves it behind.
#include "platform/win/CSingleInstanceLock.h"
#include "platform/win/CWindowClient.h"
#include "platform/win/CWnd.h"
#include "platform/win/WinApi.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace {

class CPeerWindow : public CWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == RegisterWindowMessage("KxPeerAdd"))
            return static_cast<LRESULT>(wParam) + lParam;
        if (message == RegisterWindowMessage("KxPeerPost")) {
            std::printf("post %llu %lld\n", static_cast<unsigned long long>(wParam),
                        static_cast<long long>(lParam));
            std::fflush(stdout);
            return 0;
        }
        if (message == RegisterWindowMessage("KxPeerAtom")) {
            const auto text = GlobalGetAtomName(static_cast<ATOM>(wParam));
            GlobalDeleteAtom(static_cast<ATOM>(wParam));
            std::printf("atom %s\n", text.value_or("<none>").c_str());
            std::fflush(stdout);
            return text ? static_cast<LRESULT>(text->size()) : -1;
        }
        if (message == RegisterWindowMessage("KxPeerQuit")) {
            PostQuitMessage(0);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A busy machine may take its time over a post; only a refusal should count as one.
constexpr std::chrono::seconds kFloodTimeout{30};

// Floods a window's endpoint with count posts, as a misbehaving peer would.
int Flood(const std::function<bool(int)>& post, int count)
{
    int posted = 0;
    for (int n = 0; n < count; ++n)
        posted += post(n) ? 1 : 0;
    std::printf("posted %d refused %d\n", posted, count - posted);
    return 0;
}

int Serve(const std::string& name)
{
    CPeerWindow window;
    if (!window.CreateHidden(name)) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return kx::RunMessageLoop();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 1;
    const std::string command = argv[1];
    const bool flood = command == "strings" || command == "names";
    QTimer::singleShot(flood ? 60000 : 20000, [] { PostQuitMessage(2); });
    if (command == "register" || command == "register-then-die") {
        for (int i = 2; i < argc; ++i)
            std::printf("%u\n", RegisterWindowMessage(argv[i]));
        std::fflush(stdout);
        if (command == "register-then-die")
            ::raise(SIGKILL);
        return 0;
    }
    if (command == "serve")
        return Serve(argv[2]);
    const std::string window = argv[2];
    if (command == "strings" && argc == 5) {
        return Flood(
            [&](int n) {
                const std::string text = "flood " + std::to_string(n);
                return CWindowClient::PostString(window, argv[3], text, 0, kFloodTimeout).ok();
            },
            std::stoi(argv[4]));
    }
    if (command == "names" && argc == 4) {
        const std::string prefix = "KxFlood" + std::to_string(QCoreApplication::applicationPid());
        return Flood(
            [&](int n) {
                return CWindowClient::Post(window, prefix + "-" + std::to_string(n), 0, 0,
                                           kFloodTimeout)
                    .ok();
            },
            std::stoi(argv[3]));
    }
    if (command == "lock") {
        CSingleInstanceLock lock;
        const auto acquired = lock.Acquire(argv[2]);
        std::printf("%s\n", acquired                                           ? "acquired"
                            : acquired.error() == kx::WinError::AlreadyRunning ? "running"
                                                                               : "failed");
        return 0;
    }
    return 1;
}
