// CErrorLogFile: the error log file KEXORA.ERR (ErrorLog.h) behind the interface the lower layers
// report through (CErrorLog).
//
// main() makes one before anything that reports and keeps it until the end; entries go to the
// path start-up sets (SetErrorLog). An entry the file cannot take (no path yet, the disk
// full) goes to standard error, the only place left for it.
#pragma once

#include "platform/base/CErrorLog.h"

class CErrorLogFile final : public CErrorLog
{
public:
    void Report(std::string_view text) override;
};
