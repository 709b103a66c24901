// CAppSkins: the panel's skin switch as the setup command reaches it, with the flag that the
// setup runs for the first switch to the advanced skin and whether it runs for the program's
// first start. CKexApp implements it; the setup command is given it when it is made.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CAppSkins
{
public:
    virtual ~CAppSkins() = default;

    static constexpr const char* kAdvancedSkin = "Sleekset Advanced";
    static constexpr const char* kBasicSkin = "Sleekset Basic";

    // Switches the panel's skin (see CKexApp::SwitchSkin for the first advanced switch).
    virtual void SwitchSkin(const std::string& strSkin, BOOL bAdvanced, int nInstallOption) = 0;
    virtual BOOL IsAdvancedSkinWizard() const = 0;
    virtual void ClearAdvancedSkinWizard() = 0;
    // The setup runs for the program's first start.
    virtual BOOL IsFirstRun() const = 0;
};
