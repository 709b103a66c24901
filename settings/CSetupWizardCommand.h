// CSetupWizardCommand: the application's setup command (40228): fills the setup wizard from the
// configuration and the mailboxes, runs it, and after Finish writes what the user chose into the
// configuration, the mailboxes, the owner record and the panel, and switches the skin.
//
// Nothing is written unless Finish was pressed. New mailboxes are made from the wizard's records
// beyond the mailboxes of the index, each under the record's own fresh id; existing mailboxes
// keep their files and get the record's name, greeting and owner details; a mailbox that cannot
// be opened is skipped. The owner record of the machine is filled from the first mailbox only
// while it has no first name. Fewer mailboxes than the index holds asks about deleting each of
// the others.
//
// Start-up installs Run as the application's setup command (CKexApp::SetSetupWizard); the
// command is made for one run, with the application's settings side, its skin switch and its
// shell (the windows it closes before a skin switch, the fax printer it waits for).
#pragma once

#include "platform/base/WinTypes.h"
#include "settings/CSettingsApp.h"

#include <string>

class CAppShell;
class CAppSkins;
class CKxWizard;
class CSetupWizardHost;

class CSetupWizardCommand
{
public:
    CSetupWizardCommand(const CSettingsApp& app, CAppSkins& skins, CAppShell& shell,
                        CSetupWizardHost* host);

    void Run();

    // The owner record's first and last name from a full name: up to the first blank, and the
    // rest after it (a name without blank is all first name; one that starts with a blank gives
    // only a last name).
    static void SplitUserName(const std::string& name, std::string& first, std::string& last);

private:
    void Fill(CKxWizard& wizard);
    void FillMailboxes(CKxWizard& wizard);
    void Apply(CKxWizard& wizard);
    void ApplyMailboxes(CKxWizard& wizard);
    void FillOwnerRecord(const CKxWizard& wizard);
    void SwitchPanel(CKxWizard& wizard);
    // After a run that did not happen: a line is configured when none is.
    void RepairMissingLine();

    CSettingsApp m_app;
    CAppSkins& m_skins;
    CAppShell& m_shell;
    CSetupWizardHost* m_pHost;
    std::string m_strConfiguredLine;
    int m_nIndexCount = 0;
};
