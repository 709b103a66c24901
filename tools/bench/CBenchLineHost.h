// CBenchLineHost: what a benchmark's lines report goes to the standard error; their settings
// never change.
#pragma once

#include "platform/line/CLineKind.h"

#include <cstdio>

class CBenchLineHost : public CLineKind::Host, public CErrorLog
{
public:
    bool RemakeLines() override { return false; }
    void Report(std::string_view text) override
    {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
};
