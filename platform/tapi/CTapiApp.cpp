/*
 * Ties the telephony interface to a line provider and keeps the queue of make-call requests.
 * Initialize publishes the object through a file-wide pointer and watches each line for
 * destruction; a line that dies clears the provider and raises both re-initialisation flags.
 * Requests take a separate path, from the request window through QueueRequest to the recipient's
 * callback, and are fetched with lineGetRequest. That path does not depend on the provider.
 */
#include "platform/tapi/CTapiApp.h"

#include "platform/line/CLineProvider.h"
#include "platform/tapi/CTapiLocation.h"
#include "platform/tapi/CTapiRequestWnd.h"

namespace {
CTapiApp* g_pCurrent = nullptr;
}

CTapiApp::CTapiApp() = default;

CTapiApp::~CTapiApp()
{
    Shutdown();
    // The window was built with a reference to this object, so it goes while the callback and the
    // queue still exist.
    m_pRequestWnd.reset();
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

CTapiApp* CTapiApp::Current()
{
    return g_pCurrent;
}

void CTapiApp::Initialize(CLineProvider* pProvider)
{
    // Drops the watch on the former provider's lines first, so their later destruction cannot
    // raise the flags cleared below.
    Shutdown();
    m_pProvider = pProvider;
    m_bLineReinit = false;
    m_bPhoneReinit = false;
    g_pCurrent = this;
    if (!m_pProvider)
        return;
    m_pWatch = std::make_unique<QObject>();
    for (const QString& name : m_pProvider->lineNames()) {
        auto line = m_pProvider->line(name);
        if (line)
            QObject::connect(line.value(), &QObject::destroyed, m_pWatch.get(),
                             [this] { OnLinesGone(); });
    }
}

void CTapiApp::Shutdown()
{
    m_pWatch.reset(); // drops the connections to the lines
    m_pProvider = nullptr;
}

void CTapiApp::OnLinesGone()
{
    // The provider is being destroyed under us: its lines and every object bound to them are
    // gone. Only a shut-down and a new Initialize bring the lines back.
    m_pProvider = nullptr;
    // Runs once for each line destroyed, setting the same values again each time.
    m_bLineReinit = true;
    m_bPhoneReinit = true;
}

DWORD CTapiApp::GetNumLines() const
{
    return m_pProvider ? static_cast<DWORD>(m_pProvider->lineNames().size()) : 0;
}

DWORD CTapiApp::GetNumLocations() const
{
    return CTapiLocation::GetNumLocations();
}

DWORD CTapiApp::GetCurrentLocationId() const
{
    return CTapiLocation::GetCurrentLocationId();
}

LONG CTapiApp::SetCurrentLocationId(DWORD dwId)
{
    CTapiLocation location;
    // The lookup tells an unknown id, an invalid parameter, apart from a failure to store a known
    // one.
    if (!location.FindLocationPermanentId(dwId))
        return LINEERR_INVALPARAM;
    return CTapiLocation::SetCurrentLocationId(dwId) ? LINEERR_OK : LINEERR_INIFILECORRUPT;
}

LONG CTapiApp::lineRegisterRequestRecipient(DWORD dwInstance, DWORD dwMode, BOOL bEnable,
                                            RequestCallback callback)
{
    if (dwMode != LINEREQUESTMODE_MAKECALL)
        return LINEERR_INVALPARAM;
    if (!bEnable) {
        m_pRequestWnd.reset();
        m_requestCallback = nullptr;
        m_requests.clear();
        return LINEERR_OK;
    }
    if (!callback)
        return LINEERR_INVALPARAM;
    // Registering again keeps the window and the pending requests and replaces only the instance
    // and the callback. A new window becomes a member only after it was created, so a failure
    // leaves the registration as it was.
    if (!m_pRequestWnd) {
        auto pWnd = std::make_unique<CTapiRequestWnd>(*this);
        if (!pWnd->CreateHidden(kRequestWindowName))
            return LINEERR_RESOURCEUNAVAIL;
        m_pRequestWnd = std::move(pWnd);
    }
    m_dwRequestInstance = dwInstance;
    m_requestCallback = std::move(callback);
    return LINEERR_OK;
}

LONG CTapiApp::lineGetRequest(DWORD dwMode, LINEREQMAKECALL& request)
{
    if (dwMode != LINEREQUESTMODE_MAKECALL)
        return LINEERR_INVALPARAM;
    if (m_requests.empty())
        return LINEERR_NOREQUEST;
    request = std::move(m_requests.front());
    m_requests.pop_front();
    return LINEERR_OK;
}

BOOL CTapiApp::QueueRequest(LINEREQMAKECALL request)
{
    if (!m_requestCallback)
        return FALSE;
    // Queued before the callback runs, so that the callback can already fetch it with
    // lineGetRequest.
    m_requests.push_back(std::move(request));
    // The callback may unregister the recipient; keep a copy alive for the call.
    const RequestCallback callback = m_requestCallback;
    callback(m_dwRequestInstance, LINEREQUESTMODE_MAKECALL, 0, 0);
    return TRUE;
}
