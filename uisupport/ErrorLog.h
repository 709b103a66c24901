// The error log "KEXORA.ERR": a text file of dated lines in the default data directory.
//
// Start-up sets its path once (SetErrorLogPath); every part that reports an error appends a line
// to it with AppendErrorLog. Each line is written with one append, so earlier lines stay whole
// whatever happens to the write; the settings' text viewer shows the file.
#pragma once

#include "platform/base/WinTypes.h"

#include <QDateTime>
#include <string>
#include <string_view>

void SetErrorLogPath(std::string strPath);
const std::string& GetErrorLogPath();
// Appends "<yyyy-MM-dd hh:mm:ss>  <text>" and a line end; a text of several lines is kept on
// one line. FALSE when no path is set or the line could not be written.
BOOL AppendErrorLog(std::string_view text, const QDateTime& when = QDateTime::currentDateTime());
