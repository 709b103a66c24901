// The setup wizard's world: the recording dialogs' application with its message store open, the
// setup command installed as start-up installs it, over a recorded panel and call handler, and a
// store user that records its questions. A run is driven from inside the sheet's loop.
#pragma once

#include "RecordingFixture.h"
#include "app/CKexStoreUser.h"
#include "platform/win/ui/CPropertyPage.h"
#include "platform/win/ui/CPropertySheet.h"
#include "settings/CKxWizard.h"
#include "settings/CSetupWizardHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The panel and the call handler, recorded.
class TestSetupHost : public CSetupWizardHost
{
public:
    CWnd* GetPanelWindow() override { return nullptr; }
    long GetShownMailboxId() override { return m_lShown; }
    void ShowNextMailbox() override { m_calls.push_back("ShowNextMailbox"); }
    BOOL IsCallInProgress() override { return m_bCall; }
    void SettingsApplied(BOOL bLineChanged) override
    {
        m_calls.push_back(bLineChanged ? "SettingsApplied line" : "SettingsApplied");
    }

    BOOL HasVideoPhone() override { return m_bVideoPhone; }
    std::optional<VideoUser> GetVideoUser() override { return m_videoUser; }
    void SetVideoUser(const VideoUser& user) override
    {
        m_videoUser = user;
        m_calls.push_back("SetVideoUser");
    }

    long m_lShown = -1;
    BOOL m_bCall = FALSE;
    BOOL m_bVideoPhone = FALSE;
    std::optional<VideoUser> m_videoUser;
    std::vector<std::string> m_calls;
};

// The store's questions: deletions are declined and recorded, passwords refused.
class TestWizardStoreUser : public CKexStoreUser
{
public:
    BOOL AskYesNoText(const std::string& text) override
    {
        m_questions.push_back(text);
        return FALSE;
    }
    BOOL VerifyPassword(const std::string&, UINT,
                        const std::function<bool(const std::string&)>&) override
    {
        ++m_nPasswordAsked;
        return FALSE;
    }

    std::vector<std::string> m_questions;
    int m_nPasswordAsked = 0;
};

class WizardTest : public RecordingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A mailbox in the index, its record saved.
    void MakeMailbox(DWORD id, const char* name, bool bPassword = false);
    // Runs the setup command; the script plays inside the sheet's loop, and a sheet it left
    // open is cancelled without a question.
    void RunWizard(const std::function<void(CPropertySheet&, CKxWizard&)>& script);

public:
    // What the user does on a page before Next, by the page's template.
    using PageInput = std::function<void(WORD templateId, CPropertyPage& page, CKxWizard& wizard)>;
    // Walks Next from the introduction with the input on every page, up to the finished step;
    // FALSE when it never gets there.
    static bool WalkToFinish(CPropertySheet& sheet, CKxWizard& wizard, const PageInput& input);
    // The input of an advanced setup with the number of mailboxes (0: answering machine).
    static PageInput Advanced(int nMailboxes);

    static void Click(CPropertySheet& sheet, int id);
    // The template of the page shown.
    static WORD ShownTemplate(CPropertySheet& sheet);
    static bool IsFinishShown(CPropertySheet& sheet);
    static bool IsBackEnabled(CPropertySheet& sheet);

protected:
    TestSetupHost m_host;
    TestWizardStoreUser m_user;
};
