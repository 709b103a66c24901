/*
 * Gives each resource error code its fixed phrase and joins a fault's phrase with its detail into
 * one text.
 */
#include "platform/resources/ResourceError.h"

const char* toString(ResourceError error)
{
    switch (error) {
    case ResourceError::FileNotFound:
        return "resource module not found";
    case ResourceError::ReadFailed:
        return "resource module could not be read";
    case ResourceError::NotAModule:
        return "not a resource module";
    case ResourceError::UnsupportedVersion:
        return "resource module of an unsupported version";
    case ResourceError::Damaged:
        return "resource module damaged";
    case ResourceError::ChecksumMismatch:
        return "resource module damaged (checksum mismatch)";
    case ResourceError::NotFound:
        return "resource not found";
    case ResourceError::BadFormat:
        return "resource has a bad layout";
    }
    return "unknown resource error";
}

std::string ResourceFault::toString() const
{
    // The leading :: reaches the free function; without it the member of the same name hides it
    // and takes no argument. An empty detail adds no colon.
    std::string text = ::toString(code);
    if (!detail.empty())
        text += ": " + detail;
    return text;
}
