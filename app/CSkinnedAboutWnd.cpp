#include "app/CSkinnedAboutWnd.h"

#include "app/AboutTexts.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/Wait.h"
#include "platform/win/ui/InputMessages.h"
#include "resources/module/AboutIds.h"

#include <QWidget>

CSkinnedAboutWnd::CSkinnedAboutWnd(const CSettings& settings, CResourceModuleStack& resources,
                                   const char* pszModuleFile, UINT nPictureId, CWnd* pOwner)
    : CSplashScreenWnd(resources, pszModuleFile), m_pOwner(pOwner), m_nPictureId(nPictureId)
{
    const CResourceModule& strings = resources.Current();
    m_strProductVersion = FormatProductVersion(settings, resources, 2);
    m_strProductId = FormatOsVersion(resources);
    m_strReleaseNotes = strings.LoadString(IDS_RELEASE_NOTES).value_or(std::string());
    m_strReleaseType = strings.LoadString(IDS_RELEASE_TYPE).value_or(std::string());
}

BOOL CSkinnedAboutWnd::DoModal(const char* pszPictureFile)
{
    m_bDone = false;
    // The owner's window takes no input while the About box is up.
    QWidget* owner = nullptr;
    if (auto* visible = dynamic_cast<CWidgetWnd*>(m_pOwner); visible && visible->GetWidget())
        owner = visible->GetWidget()->window();
    const bool bDisabled = owner && owner->isEnabled();
    if (bDisabled)
        owner->setEnabled(false);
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
        m_bDone = true;
        break;
    default:
        break;
    }
    return CSplashScreenWnd::WindowProc(message, wParam, lParam);
}
