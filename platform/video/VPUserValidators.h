// The checks that decide whether a video user's fields, or a video call's address, may be
// accepted. A digit is a character that is alphanumeric but not a letter.
#pragma once

#include "platform/base/WinTypes.h"

#include <string_view>

BOOL IsValidUserName(std::string_view text);
BOOL IsValidCountryCode(std::string_view text);
BOOL IsValidAreaCode(std::string_view text);
BOOL IsValidPhoneNumber(std::string_view text);
BOOL IsDialDigitString(std::string_view text);
BOOL IsValidEmailAddress(std::string_view text);
// Trims blanks at both ends.
std::string_view TrimBlanks(std::string_view text);
