/*
 * Tries AppendErrorLog first; the fallback print passes an explicit length because a string_view
 * need not be null-terminated.
 */
#include "uisupport/CErrorLogFile.h"

#include "uisupport/ErrorLog.h"

#include <cstdio>

void CErrorLogFile::Report(std::string_view text)
{
    if (!AppendErrorLog(text))
        std::fprintf(stderr, "kexora: %.*s\n", static_cast<int>(text.size()), text.data());
}
