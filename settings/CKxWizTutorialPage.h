// CKxWizTutorialPage: starts the installed tutorial (step 20). The tutorial is the program named
// by the local values "TutorialEXE" and "TutorialPath" under "\ControlPanel"; without them the
// step is skipped. The program is started directly, without a shell, in its folder; one that
// cannot be started does nothing.
#pragma once

#include "settings/CKxWizardPage.h"

#include <optional>
#include <string>

class CKxWizTutorialPage : public CKxWizardPage
{
public:
    explicit CKxWizTutorialPage(CKxWizard& wizard);

protected:
    LRESULT Activate() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct Tutorial
    {
        std::string folder;
        std::string program;
    };
    std::optional<Tutorial> FindTutorial() const;
};
