#include "platform/win/CMainWndStandIn.h"

#include "platform/win/WinApi.h"

namespace {

// The stand-in whose window is standing in now, if any.
CMainWndStandIn* s_pStanding = nullptr;

} // namespace

CMainWndStandIn::~CMainWndStandIn()
{
    if (s_pStanding == this)
        s_pStanding = nullptr;
}

void CMainWndStandIn::Take(HWND window)
{
    const HWND main = kx::GetMainWindow();
    if (main == window)
        return;
    if (s_pStanding && s_pStanding != this && s_pStanding->m_bStandingIn &&
        s_pStanding->m_hWindow == main) {
        // Taking over from another stand-in: stand in for what it stood in for.
        m_hPrevious = s_pStanding->m_hPrevious;
        s_pStanding->m_bStandingIn = false;
    } else {
        m_hPrevious = main;
    }
    m_hWindow = window;
    m_bStandingIn = true;
    s_pStanding = this;
    kx::SetMainWindow(window);
}

void CMainWndStandIn::GiveBack(HWND window)
{
    if (m_bStandingIn && kx::GetMainWindow() == window)
        kx::SetMainWindow(m_hPrevious);
    m_bStandingIn = false;
    if (s_pStanding == this)
        s_pStanding = nullptr;
}
