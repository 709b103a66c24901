/*
 * Passes a save failure to one process-wide listener and remembers the reported paths until Saved
 * or a new listener clears them. One mutex guards both.
 */
#include "platform/file/SaveFailureReport.h"

#include <QSet>
#include <mutex>

namespace kx::SaveFailureReport {

namespace {

struct State
{
    std::mutex mutex;
    ISaveFailureListener* listener = nullptr;
    QSet<QString> reported; // files whose failure the user was told and that are not saved since
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void SetListener(ISaveFailureListener* listener)
{
    std::lock_guard lock(state().mutex);
    state().listener = listener;
    state().reported.clear();
}

void Failed(const DurableFileError& error)
{
    ISaveFailureListener* listener = nullptr;
    {
        std::lock_guard lock(state().mutex);
        if (state().listener == nullptr || state().reported.contains(error.path))
            return;
        // Inserted before the lock is released, so two threads failing on the same path make a
        // single call.
        state().reported.insert(error.path);
        listener = state().listener;
    }
    // Called without the mutex, which is not recursive, so the listener may itself call Failed or
    // Saved.
    listener->SaveFailed(error);
}

void Saved(const QString& path)
{
    std::lock_guard lock(state().mutex);
    state().reported.remove(path);
}

} // namespace kx::SaveFailureReport
