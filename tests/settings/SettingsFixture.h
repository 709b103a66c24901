// The settings tests' world: the real application (registry, resource module, mailbox manager)
// in fresh directories, scripted message boxes, and the panel recorded as an options host.
#pragma once

#include "app/CKexApp.h"
#include "app/main/AppInterfaces.h"
#include "settings/COptionsHost.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/TestIsolation.h"
#include "windows/CWindowsStoreUser.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Queries return the public fields, which a test sets beforehand. Commands append one text to
// m_calls in the order they arrive, with the recorded argument as part of the text, so a whole
// sequence compares with a list of strings.
class TestOptionsHost : public COptionsHost
{
public:
    CWnd* GetPanelWindow() override { return nullptr; }
    // Counted apart from m_calls, so expected sequences need not mention it.
    void ClearError() override { ++m_nErrorsCleared; }
    BOOL IsAdvancedCpi() override { return m_bAdvanced; }
    BOOL IsTelephoneBusy() override { return m_bBusy; }
    BOOL IsCallInProgress() override { return m_bInCall; }
    void CloseThreadWindows() override { m_calls.push_back("CloseThreadWindows"); }
    // The skin's name is recorded, the flag is not.
    void SwitchSkin(const std::string& skin, BOOL) override
    {
        m_calls.push_back("SwitchSkin " + skin);
    }
    BOOL IsPersistentDialAllowed() override { return m_bRedialAllowed; }
    void PostDiskSpaceCheck() override { m_calls.push_back("PostDiskSpaceCheck"); }
    void SetAnswerRings(DWORD dwRings) override
    {
        m_calls.push_back("SetAnswerRings " + std::to_string(dwRings));
    }
    void OptionsStored(BOOL bLineChanged) override
    {
        m_calls.push_back(bLineChanged ? "OptionsStored line" : "OptionsStored");
    }

    int m_nErrorsCleared = 0;
    BOOL m_bAdvanced = TRUE;
    BOOL m_bBusy = FALSE;
    BOOL m_bInCall = FALSE;
    BOOL m_bRedialAllowed = TRUE;
    std::vector<std::string> m_calls;
};

class SettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        m_app = std::make_unique<CKexApp>();
        ASSERT_TRUE(m_app->InitInstance());
        ASSERT_TRUE(m_app->OpenMessageStore());
        // The application gets a plain pointer; the fixture keeps the ownership, so m_user has to
        // outlive its use there.
        m_user = std::make_unique<CWindowsStoreUser>(WindowsAppOf(*m_app));
        m_app->SetStoreUser(m_user.get());
    }
    void TearDown() override
    {
        m_app->CloseMessageStore();
        m_app->ExitInstance();
        // Reset here and not left to the destructors: members are destroyed in reverse order,
        // which would take m_user away while the application still existed.
        m_app.reset();
    }

    // The name is appended without a separator, so it relies on the directory ending with one.
    std::string DataPath(const std::string& name) const { return m_app->GetDefaultDir() + name; }

    TestIsolation m_dir; // fresh data, configuration and runtime directories for each test
    std::unique_ptr<CKexApp> m_app;
    CScriptedMessageBoxes m_boxes;
    std::unique_ptr<CWindowsStoreUser> m_user;
    TestOptionsHost m_host;
};

// Runs a modal window's script inside its loop, once the window is up.
inline void WhenModal(std::function<void()> script)
{
    // A zero timer fires once an event loop runs, so call this before opening the window.
    QTimer::singleShot(0, std::move(script));
}
