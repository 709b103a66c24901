// CTerminationSignals: turns SIGINT and SIGTERM into an orderly end of the message loop.
//
// A signal handler may do almost nothing, so it only writes a byte to a pipe; the event loop
// watches the pipe's other end and, on the UI thread, posts the quit that ends the loop, after
// which main() runs the exit sequence as after any other close. One object per process, made by
// main() before the loop runs.
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

class CTerminationSignals
{
public:
    CTerminationSignals();
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // Whether the pipe and the handlers are in place.
    bool IsInstalled() const { return m_pNotifier != nullptr; }
    // Whether a signal came; one that came during start-up (a box of start-up closes on it)
    // ends the program once start-up is over.
    bool IsReceived() const { return m_bReceived; }

private:
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    bool m_bReceived = false;
};
