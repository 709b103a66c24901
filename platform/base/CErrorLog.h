// CErrorLog: the error log the user reads (KEXORA.ERR), as the layers below the application
// reach it.
//
// A failure the user should know of (a file that cannot be stored, a device that cannot be used,
// a lock that cannot be kept) is told here in a sentence of its own, never only on standard error.
// Start-up makes the one real log (CErrorLogFile, uisupport/) and hands it to what it builds; the
// log outlives them. Tests hand in a recording fake.
#pragma once

#include <string_view>

class CErrorLog
{
public:
    virtual ~CErrorLog() = default;

    // One entry; the log adds its date and time.
    virtual void Report(std::string_view text) = 0;
};
