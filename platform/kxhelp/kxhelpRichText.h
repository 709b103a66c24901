// The helper library's rich-text calls: rich text to plain text and back, and the empty test.
// They rest on the project's RTF reader and writer (platform/rtf), which need Qt Gui, so they
// live in a target of their own (kx_platform_kxhelp_richtext) and the rest of the helper library
// stays on Qt Core. Same conventions as kxhelp.h.
#pragma once

#include "platform/base/WinTypes.h"

#include <string_view>

// Writes the plain text of the rich-text file source to target; TRUE when converted.
BOOL kxhelpConvertRTFtoASCII(std::string_view source, std::string_view target);
// Writes the plain-text file source as rich text to target; TRUE when converted.
BOOL kxhelpConvertASCIItoRTF(std::string_view source, std::string_view target);
// Writes an empty rich-text document to path (atomically); TRUE when written.
BOOL kxhelpCreateEmptyRtfFile(std::string_view path);
// TRUE when the rich-text file holds no visible text; FALSE when it has text or cannot be read.
BOOL kxhelpIsRtfFileEmpty(std::string_view path);
