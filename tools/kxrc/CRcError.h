// A compile error at a place in a resource source. The compiler's stages throw it; CRcCompiler
// catches it and hands it to the caller as the result of the compile.
#pragma once

#include <stdexcept>
#include <string>

struct RcLocation
{
    std::string file;
    int line = 0;

    std::string ToString() const { return file + ":" + std::to_string(line); }
};

class CRcError : public std::runtime_error
{
public:
    CRcError(const RcLocation& where, const std::string& message)
        : std::runtime_error(where.ToString() + ": error: " + message)
    {
    }
};
