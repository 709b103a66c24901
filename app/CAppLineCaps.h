// CAppLineCaps: what the product line and the settings allow, as the layers above ask it.
//
// Each answer is read afresh from the line's capabilities and the user's settings. CKexApp
// implements it; a page, panel key or server that offers a feature only where the line has it
// is given it when it is made.
#pragma once

#include "platform/base/WinTypes.h"

class CAppLineCaps
{
public:
    virtual ~CAppLineCaps() = default;

    // A conversation can be recorded (with bCheckCallState: the call is taken up now).
    virtual BOOL CanRecordConversation(BOOL bCheckCallState) = 0;
    virtual BOOL IsPagerSupported() = 0;
    virtual BOOL IsPersistentDialAllowed() = 0;
    virtual BOOL IsCallerIdEnabled() = 0;
    virtual BOOL IsVoiceDeliveryEnabled() = 0;
};
