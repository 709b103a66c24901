// CTapiRequestWnd: the hidden window "KexoraTapiRequests" through which other programs ask the
// telephony interface's request recipient for a call (the message is described in CTapiApp.h).
// CTapiApp owns it while a recipient is registered.
#pragma once

#include "platform/win/CWnd.h"

class CTapiApp;

class CTapiRequestWnd : public CWnd
{
public:
    explicit CTapiRequestWnd(CTapiApp& app);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CTapiApp& m_app;
    UINT m_uMakeCallMessage;
};
