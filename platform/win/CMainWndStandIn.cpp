#include "platform/win/CMainWndStandIn.h"

#include "platform/win/WinApi.h"

void CMainWndStandIn::Take(HWND window)
{
    if (kx::GetMainWindow() == window)
        return;
    m_hPrevious = kx::GetMainWindow();
    m_bStandingIn = true;
    kx::SetMainWindow(window);
}

void CMainWndStandIn::GiveBack(HWND window)
{
    if (m_bStandingIn && kx::GetMainWindow() == window)
        kx::SetMainWindow(m_hPrevious);
    m_bStandingIn = false;
}
