// CSkinnedAboutWnd: the default About box, the current skin's splash picture with the product's
// version texts over it. It runs modally over its owner and closes on a click, the Escape key or
// its destruction; the owner is then enabled and on top again.
#pragma once

#include "uisupport/CSplashScreenWnd.h"

class CResourceModuleStack;
class CSettings;

class CSkinnedAboutWnd : public CSplashScreenWnd
{
public:
    // The splash window of the module with the version texts filled (the resource module that
    // the settings name, the texts of the stack's current module); the owner is the given
    // window, else none.
    CSkinnedAboutWnd(const CSettings& settings, CResourceModuleStack& resources,
                     const char* pszModuleFile, UINT nPictureId, CWnd* pOwner);

    // Shows the window (with the picture of the file, else the module's bitmap) and returns
    // when it is closed. TRUE.
    BOOL DoModal(const char* pszPictureFile);

    bool IsDone() const { return m_bDone; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_bDone = false;
    CWnd* m_pOwner;
    UINT m_nPictureId;
};
