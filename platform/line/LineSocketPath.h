// Where a virtual line's socket is: "<runtime directory>/<lineSocketName(name)>". The system's end
// listens there (CLineProvider makes a CVirtualLine on it) and the far end (kexora-line) finds
// the same file from the same line name.
#pragma once

#include <QString>

// The line a system has when none is configured, and that kexora-line calls unless told.
inline constexpr const char* kDefaultLineName = "Kexora Line 1";

// The socket file name of a line: the name with every character other than a letter, digit, '-'
// or '_' replaced by '_', then ".line". Never a path of its own.
QString lineSocketName(const QString& lineName);
QString lineSocketPath(const QString& runtimeDir, const QString& lineName);
