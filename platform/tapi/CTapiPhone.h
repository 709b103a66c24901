// CTapiPhone: the telephone set that belongs to a line of the telephony interface.
//
// Every virtual line has one phone of the same name: the handset beside the computer (which the
// far end puts off and on hook) and the computer's speaker and microphone for hands-free calls.
// The line tests of the application ask it whether a line has a speaker phone.
#pragma once

#include "platform/tapi/TapiTypes.h"

#include <string>
#include <string_view>

class CTapiPhone
{
public:
    // TRUE when a line of that name (compared without regard to case) exists.
    BOOL FindPhoneName(std::string_view name);
    LONG GetPhoneCaps(PHONECAPS& caps) const;

private:
    std::string m_strName;
};
