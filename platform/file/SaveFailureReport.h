// SaveFailureReport: tells the user once that a file could not be saved, and why.
//
// CDurableFile reports each failed save here. Start-up installs the listener (the error log and,
// where a window is open, a message box); without one (the companion programs, tests) a failure
// is only the caller's result. A file is reported once: further failures of the same file (a
// save tried again, an autosave after each change) stay quiet until a save of it succeeds.
// Saves may run on any thread; the listener is called on the thread of the save.
#pragma once

#include "platform/file/DurableFileError.h"

namespace kx {

class ISaveFailureListener
{
public:
    virtual ~ISaveFailureListener() = default;
    virtual void SaveFailed(const DurableFileError& error) = 0;
};

namespace SaveFailureReport {

// The listener for the rest of the process, or nullptr; the caller keeps it alive meanwhile.
void SetListener(ISaveFailureListener* listener);

void Failed(const DurableFileError& error);
// The file was saved: its next failure is reported again.
void Saved(const QString& path);

} // namespace SaveFailureReport

} // namespace kx
