#include "platform/tapi/CTapiRequestWnd.h"

#include "platform/tapi/CTapiApp.h"
#include "platform/win/WinApi.h"

namespace {

// The text of an atom that came with the message; the atom is the receiver's to delete.
std::string takeAtom(LPARAM value)
{
    const auto atom = static_cast<ATOM>(value);
    if (atom == 0 || static_cast<LPARAM>(atom) != value)
        return {};
    std::string text = GlobalGetAtomName(atom).value_or(std::string());
    GlobalDeleteAtom(atom);
    return text;
}

} // namespace

CTapiRequestWnd::CTapiRequestWnd(CTapiApp& app)
    : m_app(app), m_uMakeCallMessage(RegisterWindowMessage(CTapiApp::kRequestMessageName))
{
}

LRESULT CTapiRequestWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != m_uMakeCallMessage || m_uMakeCallMessage == 0)
        return CWnd::WindowProc(message, wParam, lParam);
    LINEREQMAKECALL request;
    request.strDestAddress = takeAtom(static_cast<LPARAM>(wParam));
    request.strCalledParty = takeAtom(lParam);
    if (request.strDestAddress.empty())
        return FALSE;
    return m_app.QueueRequest(std::move(request));
}
