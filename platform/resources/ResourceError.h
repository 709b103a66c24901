// Why a resource module or one of its resources could not be used.
//
// Every reader of the resources layer reports failure as a ResourceFault: a closed code for the
// caller to act on and a detail text (file name, offset, what did not fit) for the user and the
// log.
#pragma once

#include <string>

enum class ResourceError
{
    FileNotFound, // no module file of that name
    ReadFailed,   // the file exists but could not be read
    NotAModule,   // wrong magic: not a resource module file
    UnsupportedVersion,
    Damaged, // a length, count or offset that does not fit the data
    ChecksumMismatch,
    NotFound,  // the module holds no resource of that type and name
    BadFormat, // a resource whose payload does not have its type's layout
};

const char* toString(ResourceError error);

struct ResourceFault
{
    ResourceError code;
    std::string detail;

    // "<code text>: <detail>", for message boxes and the error log.
    std::string toString() const;
};
