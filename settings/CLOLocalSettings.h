// CLOLocalSettings: the options sheet's operation-mode and mailbox page (advanced skin only).
//
// It chooses how calls are answered (1 voice mail with its mailboxes, 2 answering machine,
// 3 not at all), edits the two greetings that go with the first two modes, and manages the
// mailboxes: New, Properties and Delete take effect at once and are not undone by Cancel. Delete
// goes through the mailbox manager's one delete path (CKexApp::ConfirmDeleteMailbox): mailbox 0
// and a wrong password are refused, the panel first moves off the mailbox, and a mailbox another
// holder still has open stays whole. The mode and greetings are stored on OK with
// "SingleMailbox", which follows the mailbox count at that moment.
#pragma once

#include "settings/COptionsPage.h"
#include "settings/CSoundFileGroup.h"

#include <string>

class CLOLocalSettings : public COptionsPage
{
public:
    explicit CLOLocalSettings(const CSettingsApp& app);

    void LoadPageData() override;
    void SavePageData() override;
    void RestorePageState() override;
    void SavePageState() override;
    BOOL ValidatePage() override;
    void DefaultPageData() override;
    void UpdateControls();

    std::string m_strTamGreeting;
    std::string m_strGreeting;
    WORD m_wOperationMode = 2;

protected:
    void OnFieldChanged(int id) override;
    BOOL OnPageButton(int id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void UpdateSoundButtons() override;

private:
    void FillMailboxList();
    int AddMailboxLine(DWORD dwId, const std::string& strName);
    DWORD SelectedMailbox() const;
    void OnNewMailbox();
    void OnMailboxProperties();
    void OnDeleteMailbox();

    CSoundFileGroup m_tam;
    CSoundFileGroup m_greeting;
};
