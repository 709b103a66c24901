#include "platform/win/CWnd.h"

#include "platform/win/CEndpointServer.h"
#include "platform/win/CWindowTable.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WindowTimerClock.h"

#include <vector>

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // An owner that deletes a live window destroys it; the derived handlers are gone by now, so
    // only this class sees the last messages.
    if (m_hWnd)
        DestroyWindow();
}

kx::Result<void, kx::WinError> CWnd::CreateHidden(const std::string& name, HWND parent)
{
    return CreateWithObject(std::make_unique<QObject>(), name, parent);
}

kx::Result<void, kx::WinError> CWnd::CreateWithObject(std::unique_ptr<QObject> object,
                                                      const std::string& name, HWND parent)
{
    if (m_hWnd)
        return kx::fail(kx::WinError::AlreadyExists);
    std::unique_ptr<CEndpointServer> endpoint;
    // A top-level named window is published to the user's other processes, unless a window of
    // this process publishes the name already (both stay findable here, the older one first).
    if (!name.empty() && !parent && !CWindowTable::Instance().FindLocal(name)) {
        auto published = CEndpointServer::Listen(name);
        if (!published)
            return kx::fail(published.error());
        endpoint = std::move(published).value();
    }
    m_strName = name;
    m_hParent = parent;
    m_pObject = std::move(object);
    m_pObject->setObjectName(QString::fromStdString(name));
    m_hWnd = CWindowTable::Instance().Add(this);
    if (endpoint) {
        endpoint->SetTarget(m_hWnd);
        m_pEndpoint = std::move(endpoint);
    }
    // Something else (a parent widget) may delete the Qt side; the window then ends with it.
    m_objectGone = QObject::connect(m_pObject.get(), &QObject::destroyed, [this] {
        (void)m_pObject.release();
        DestroyWindow();
    });
    // A window that answers WM_CREATE with -1 refuses to exist: it is destroyed at once.
    if (Dispatch(WM_CREATE, 0, 0) == -1) {
        DestroyWindow();
        return kx::fail(kx::WinError::CreateRefused);
    }
    return {};
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    const HWND hWnd = m_hWnd;
    Dispatch(WM_DESTROY, 0, 0);
    // Asked only after WM_DESTROY: a window that stood in as the main window gives the role back
    // there, and then its end is not the program's.
    const bool bMain = kx::GetMainWindow() == hWnd;
    for (const HWND child : CWindowTable::Instance().Children(hWnd))
        ::DestroyWindow(child);
    Dispatch(WM_NCDESTROY, 0, 0);

    m_timers.clear();
    kx::WindowTimerClock().CancelAll(hWnd);
    m_pEndpoint.reset();
    CWindowTable::Instance().Remove(hWnd);
    m_hWnd = {};
    m_hParent = {};
    QObject::disconnect(m_objectGone);
    if (m_pObject)
        ReleaseObject(std::move(m_pObject));
    if (bMain) {
        kx::SetMainWindow({});
        PostQuitMessage(0);
    }
    PostNcDestroy(); // may delete this
    return TRUE;
}

void CWnd::ReleaseObject(std::unique_ptr<QObject> object)
{
    // Later, not now: the window may be destroyed from inside one of its object's own events.
    object.release()->deleteLater();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse)
{
    if (!m_hWnd || id == 0)
        return 0;
    // A restart makes the WM_TIMER still queued from the earlier period stale.
    const std::uint64_t generation = m_timers[id] = ++m_nTimerGeneration;
    kx::WindowTimerClock().Schedule(m_hWnd, id, elapse, generation);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    kx::WindowTimerClock().Cancel(m_hWnd, id);
    return m_timers.erase(id) > 0 ? TRUE : FALSE;
}

bool CWnd::IsTimerLive(UINT_PTR id, std::uint64_t generation) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second == generation;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return CWindowTable::Instance().Find(hWnd);
}

namespace {

// The messages being dispatched, innermost last (a handler may send further messages). The
// default procedure marks the innermost one as unhandled.
struct DispatchFrame
{
    UINT message;
    bool defaulted = false;
};
std::vector<DispatchFrame> g_dispatching;

} // namespace

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* unhandled)
{
    g_dispatching.push_back({message});
    const LRESULT result = WindowProc(message, wParam, lParam);
    if (unhandled)
        *unhandled = g_dispatching.back().defaulted;
    g_dispatching.pop_back();
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (!g_dispatching.empty() && g_dispatching.back().message == message)
        g_dispatching.back().defaulted = true;
    if (message == WM_CLOSE)
        DestroyWindow();
    return 0;
}
