/*
 * Offers to start the tutorial when one is registered. FindTutorial reads the registration at each
 * activation, and Activate uses only whether it was found; if not, it redirects past the step in
 * the direction of travel. The button leaves the start to the application's help object.
 */
#include "settings/CKxWizTutorialPage.h"

#include "app/CAppHelp.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CPropertySheet.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"

namespace {
constexpr const char* kControlPanelKey = "\\ControlPanel";
} // namespace

CKxWizTutorialPage::CKxWizTutorialPage(CKxWizard& wizard)
    : CKxWizardPage(wizard, IDD_WIZ_TUTORIAL, IDB_WIZ_TUTORIAL)
{
}

std::optional<CKxWizTutorialPage::Tutorial> CKxWizTutorialPage::FindTutorial() const
{
    const CSettings& settings = m_wizard.App().settings;
    auto folder = settings.GetRegistryLocalString(kControlPanelKey, "TutorialPath");
    auto program = settings.GetRegistryLocalString(kControlPanelKey, "TutorialEXE");
    // Both values are needed: a folder without a program, or the reverse, counts as no tutorial.
    // Only their presence is tested here, not what they contain.
    if (!folder || !program)
        return std::nullopt;
    return Tutorial{*folder, *program};
}

LRESULT CKxWizTutorialPage::Activate()
{
    if (FindTutorial())
        return Show(CKxWizard::kStepTutorial, PSWIZB_BACK | PSWIZB_NEXT);
    return m_wizard.m_bForward ? Redirect(IDD_WIZ_FINISHED, CKxWizard::kStepFinished)
                               : Redirect(IDD_WIZ_VIDEO_USER, CKxWizard::kStepVideoUser);
}

BOOL CKxWizTutorialPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_WIZ_TUTORIAL && HIWORD(wParam) == BN_CLICKED) {
        m_wizard.App().help.OnTutorial();
        return TRUE;
    }
    return CKxWizardPage::OnCommand(wParam, lParam);
}
