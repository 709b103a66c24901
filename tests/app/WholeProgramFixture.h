// The whole program in this process, as start-up wires it: the application object with the parts
// that app/main makes and the windows' side of the store, started on directories of the test's
// own. Message boxes are scripted.
#pragma once

#include "app/CKexApp.h"
#include "app/main/AppInterfaces.h"
#include "app/main/CKexAppParts.h"
#include "app/main/CKexMailboxViews.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/TestIsolation.h"
#include "windows/CWindowsStoreUser.h"

#include <functional>
#include <gtest/gtest.h>

// One run of the program: started once, ended when it goes. Several runs may follow each other
// on the same directories.
class WholeProgram
{
public:
    // Whether the setup wizard that start-up posts on the first run is shown or left out.
    enum class SetupWizard
    {
        Shown,
        LeftOut
    };

    WholeProgram() = default;
    WholeProgram(const WholeProgram&) = delete;
    WholeProgram& operator=(const WholeProgram&) = delete;
    ~WholeProgram()
    {
        if (m_bStarted)
            m_app.ExitInstance();
    }

    // Starts the program; `before` runs first (say, to install a product in the registry).
    void Start(SetupWizard wizard, const std::function<void()>& before = {})
    {
        if (before)
            before();
        m_app.SetParts(&m_parts);
        m_bStarted = true;
        ASSERT_TRUE(m_app.InitInstance().ok());
        m_app.SetStoreViews(&m_mailboxWindows);
        m_app.SetStoreUser(&m_storeUser);
        if (wizard == SetupWizard::LeftOut)
            m_app.SetSetupWizard({});
    }

    // The windows' side of the store is made with the application, as in the program.
    CKexApp m_app;
    CKexMailboxViews m_mailboxWindows{m_app, m_app, m_app, m_app.GetResources()};
    CWindowsStoreUser m_storeUser{WindowsAppOf(m_app)};
    CKexAppParts m_parts{m_app};

private:
    bool m_bStarted = false;
};

// The program started once, the first run's setup wizard left out.
class WholeProgramFixture : public ::testing::Test
{
protected:
    // Starts the program; `before` runs first, on the test's directories.
    void Start(const std::function<void()>& before = {})
    {
        ASSERT_TRUE(m_dirs.IsReady());
        m_program.Start(WholeProgram::SetupWizard::LeftOut, before);
    }

    TestIsolation m_dirs;
    CScriptedMessageBoxes m_boxes;
    WholeProgram m_program;
    CKexApp& m_app = m_program.m_app;
    CKexAppParts& m_parts = m_program.m_parts;
};
