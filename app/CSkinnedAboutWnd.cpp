/*
 * Makes a modal box out of a splash window by waiting on a flag. DoModal disables the owner's
 * top-level window, shows the picture and waits until WindowProc sets m_bDone, then closes the box
 * and brings the owner back to the front.
 */
#include "app/CSkinnedAboutWnd.h"

#include "app/AboutTexts.h"
#include "platform/win/Wait.h"
#include "platform/win/ui/InputMessages.h"

#include <QWidget>

CSkinnedAboutWnd::CSkinnedAboutWnd(const CSettings& settings, CResourceModuleStack& resources,
                                   const char* pszModuleFile, UINT nPictureId, CWnd* pOwner)
    : CSplashScreenWnd(resources, pszModuleFile), m_pOwner(pOwner), m_nPictureId(nPictureId)
{
    FillSplashTexts(*this, settings, resources);
}

BOOL CSkinnedAboutWnd::DoModal(const char* pszPictureFile)
{
    // Reset on each run, or a second DoModal would end at once on the flag left by the first.
    m_bDone = false;
    // The owner's window takes no input while the About box is up.
    QWidget* owner = nullptr;
    if (auto* visible = dynamic_cast<CWidgetWnd*>(m_pOwner); visible && visible->GetWidget())
        owner = visible->GetWidget()->window();
    // Remembers whether this call did the disabling: an owner that was already disabled must stay
    // so afterwards.
    const bool bDisabled = owner && owner->isEnabled();
    if (bDisabled)
        owner->setEnabled(false);
    // If the window cannot be made the wait is skipped, since no message would come to set the
    // flag.
    if (CreateAndShow(m_nPictureId, m_pOwner, pszPictureFile)) {
        SetTopMost(FALSE);
        kx::WaitUntil([this] { return m_bDone; }, kx::kWaitForever);
    }
    Close(std::chrono::milliseconds(0));
    if (bDisabled)
        owner->setEnabled(true);
    if (owner) {
        owner->raise();
        owner->activateWindow();
    }
    return TRUE;
}

LRESULT CSkinnedAboutWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP:
        m_bDone = true;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            m_bDone = true;
        return 0;
    case WM_DESTROY:
        // Destruction must set the flag too, or the endless wait in DoModal would not finish; the
        // message still goes on to the base class.
        m_bDone = true;
        break;
    default:
        break;
    }
    return CSplashScreenWnd::WindowProc(message, wParam, lParam);
}
