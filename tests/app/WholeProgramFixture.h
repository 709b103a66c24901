// The whole program in this process, as start-up wires it: the application object with the parts
// that app/main makes and the windows' side of the store, started on directories of the test's
// own, the first run's setup wizard left out. Message boxes are scripted.
#pragma once

#include "app/CKexApp.h"
#include "app/main/CKexAppParts.h"
#include "app/main/CKexMailboxViews.h"
#include "tests/support/TestIsolation.h"
#include "uisupport/CScriptedMessageBoxes.h"
#include "windows/CWindowsStoreUser.h"

#include <functional>
#include <gtest/gtest.h>

class WholeProgramFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_bStarted)
            m_app.ExitInstance();
    }

    // Starts the program; `before` runs first, on the test's directories (say, to install a
    // product in the registry).
    void Start(const std::function<void()>& before = {})
    {
        ASSERT_TRUE(m_dirs.IsReady());
        if (before)
            before();
        m_app.SetParts(&m_parts);
        m_bStarted = true;
        ASSERT_TRUE(m_app.InitInstance().ok());
        m_app.SetStoreViews(&m_mailboxWindows);
        m_app.SetStoreUser(&m_storeUser);
        m_app.SetSetupWizard({});
    }

    TestIsolation m_dirs;
    CScriptedMessageBoxes m_boxes;
    // The windows' side of the store outlives the application object, as in the program.
    CKexMailboxViews m_mailboxWindows;
    CWindowsStoreUser m_storeUser;
    CKexApp m_app;
    CKexAppParts m_parts{m_app};
    bool m_bStarted = false;
};
