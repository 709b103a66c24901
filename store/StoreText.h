// Texts of the store built from printf-style formats of the resource module.
//
// The formats come from a file (the resource module), so they go through the resource layer's
// checked formatter; a format that does not fit its arguments gives an empty text. Results are
// cut to the length the stored texts allow.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/resources/CStringFormatter.h"

#include <initializer_list>
#include <string>

std::string FormatStoreText(const std::string& format, std::initializer_list<FormatArg> args,
                            std::size_t maxLength);
// The same with the resource module's string id as the format.
class CStoreContext;

// A string of the resource module, formatted.
std::string FormatStoreString(const CStoreContext& context, UINT id,
                              std::initializer_list<FormatArg> args, std::size_t maxLength);
