// Shared vocabulary of the registry layer: the two hives, the value types and the closed set of
// errors every registry operation reports as a value.
//
// The value type numbers keep the Windows registry's numbering (REG_SZ 1, REG_BINARY 3,
// REG_DWORD 4), since callers ported from the old system compare against them.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

namespace kx {

// The user hive holds one user's settings, the machine hive the settings of the installation.
enum class Hive
{
    User,
    Machine
};

enum class RegistryValueType : DWORD
{
    String = 1,
    Binary = 3,
    DWord = 4
};

enum class RegistryError
{
    OpenFailed,    // the hive file or its directory could not be opened or created
    NotAHive,      // the hive file was there but holds no registry (empty, or another database)
    Database,      // SQLite reported an error while reading or writing
    KeyNotFound,   // the key (or one of its parents) does not exist
    ValueNotFound, // the key exists but holds no value of that name
    WrongType,     // the value exists with another type than the one asked for
    InvalidName    // an empty key path where a key is needed, or a name SQLite cannot hold
};

const char* toString(RegistryError error);

// One value as stored: the name in the spelling it was created with, its type and raw data.
// Strings are stored as UTF-8 without a terminating zero, DWORDs as four little-endian bytes.
struct RegistryValue
{
    std::string strName;
    RegistryValueType type = RegistryValueType::Binary;
    std::vector<BYTE> data;
};

} // namespace kx
