// The error log "KEXORA.ERR" in the default data directory: one text ended by exactly one zero
// byte.
//
// Start-up sets its path once (SetErrorLog), with the resource modules whose string 9632 lays out
// the entries' date and time. Every part that reports an error appends an
// entry with AppendErrorLog: the entry's date and time prefix (string 9632) and its text are
// written over the final zero byte, on a line of their own, followed by a new zero byte, so the
// entries stand one a line and the file always ends in one zero byte, right after the last
// entry's text (no line of its own, which a text editor would show as a line holding a space). A
// log whose last byte is not zero (written by hand, or a write cut short) keeps every character:
// the next entry follows it on the next line.
//
// Writers exclude each other with an exclusive lock on the file. The settings' error-log viewer
// reads the text (ReadErrorLog) and writes back what the user kept (RewriteErrorLog) under the
// same lock, replacing the file atomically; an appender that waited on the replaced file sees it
// was replaced and appends to the new one.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

#include <QDateTime>
#include <string>
#include <string_view>

class CResourceModuleStack;

enum class ErrorLogFault
{
    NoPath,
    Unreadable,
    WriteFailed,
};
const char* toString(ErrorLogFault fault);

// An empty path writes no log.
void SetErrorLog(std::string strPath, const CResourceModuleStack& resources);
const std::string& GetErrorLogPath();

// Appends an entry: the prefix, the text with its line ends turned into blanks, a line end, the
// zero byte. FALSE when no path is set or the entry could not be written.
BOOL AppendErrorLog(std::string_view text, const QDateTime& when = QDateTime::currentDateTime());

// The log's text: its content without the final zero byte. A missing file is an empty text.
kx::Result<std::string, ErrorLogFault> ReadErrorLog(const std::string& path);

// Writes `kept` back as the log's text, followed by what was appended since the text of
// `readLength` bytes was read (everything after that length, when the log has grown), on the
// next line; empty lines at the end are dropped. When the result is empty the file is removed. The
// file is replaced atomically; a failure leaves it as it was.
kx::Result<void, ErrorLogFault> RewriteErrorLog(const std::string& path, std::size_t readLength,
                                                const std::string& kept);
