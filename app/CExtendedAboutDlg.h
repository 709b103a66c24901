// CExtendedAboutDlg: the About dialog (template 218) that lists, beside the product's name,
// version, release type, operating system and copyright, the version of each installed module
// of the product: the resource module and the phone's skin modules. "AboutBox" set to
// "Extended" chooses it over the skinned About window.
#pragma once

#include "platform/win/ui/CDialog.h"

#include <string>
#include <vector>

class CExtendedAboutDlg : public CDialog
{
public:
    explicit CExtendedAboutDlg(CWnd* pParent = nullptr);

    // The module files the list names, in order, each once.
    static std::vector<std::string> ModuleFiles();

protected:
    BOOL OnInitDialog() override;
};
