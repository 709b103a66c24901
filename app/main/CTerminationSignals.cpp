/*
 * Carries a termination signal from the handler through a pipe to the event loop, which notes it
 * and posts the quit. The pipe is global because a C signal handler receives no object. If it
 * cannot be made, no handler is installed.
 */
#include "app/main/CTerminationSignals.h"

#include "platform/win/WinApi.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    // Nothing to do when the pipe is full: a quit is already on its way.
    [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

CTerminationSignals::CTerminationSignals()
{
    // Non-blocking at both ends: the handler must not stall on a full pipe, and the draining loop
    // must stop at an empty one.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] {
        char buffer[16];
        // Drains all waiting bytes so the notifier does not fire again for them. Three quick
        // signals can thus end in one quit.
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        m_bReceived = true;
        PostQuitMessage(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

CTerminationSignals::~CTerminationSignals()
{
    // The handlers go first, since a later signal would otherwise write to a closed or reused
    // descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_pNotifier.reset();
    for (int& fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
