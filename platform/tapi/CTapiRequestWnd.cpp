/*
 * Turns a registered window message carrying two atoms into a call request and queues it with the
 * application object.
 */
#include "platform/tapi/CTapiRequestWnd.h"

#include "platform/tapi/CTapiApp.h"
#include "platform/win/WinApi.h"

CTapiRequestWnd::CTapiRequestWnd(CTapiApp& app)
    : m_app(app), m_uMakeCallMessage(RegisterWindowMessage(CTapiApp::kRequestMessageName))
{
}

LRESULT CTapiRequestWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // RegisterWindowMessage returns 0 on failure, which equals WM_NULL; without the second test, a
    // WM_NULL would then be taken for a request.
    if (message != m_uMakeCallMessage || m_uMakeCallMessage == 0)
        return CWnd::WindowProc(message, wParam, lParam);
    LINEREQMAKECALL request;
    request.strDestAddress = GlobalTakeAtom(static_cast<LPARAM>(wParam)).value_or(std::string());
    request.strCalledParty = GlobalTakeAtom(lParam).value_or(std::string());
    if (request.strDestAddress.empty())
        return FALSE;
    return m_app.QueueRequest(std::move(request));
}
