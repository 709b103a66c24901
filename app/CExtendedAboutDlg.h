// CExtendedAboutDlg: the About dialog (template 218) that lists, beside the product's name,
// version, release type, operating system and copyright, the version of each installed module
// of the product: the resource module and the phone's skin modules. "AboutBox" set to
// "Extended" chooses it over the skinned About window.
#pragma once

#include "platform/win/ui/CDialog.h"

#include <string>
#include <vector>

class CResourceModuleStack;
class CSettings;

class CExtendedAboutDlg : public CDialog
{
public:
    // The modules are those the settings name; the texts come from the stack's current module.
    CExtendedAboutDlg(const CSettings& settings, const CResourceModuleStack& resources,
                      CWnd* pParent = nullptr);

    // The module files the list names, in order, each once.
    std::vector<std::string> ModuleFiles() const;

protected:
    BOOL OnInitDialog() override;

private:
    const CSettings& m_settings;
    const CResourceModuleStack& m_resources;
};
