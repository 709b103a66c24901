// Real mailboxes for the message windows: the application (its mailbox manager, resource module
// and image lists) in a fresh data directory, with store services whose window half is the real
// one (CMailboxWindows) and whose other neighbours (call handler, panel, dialogs) are recorded.
#pragma once

#include "app/CKexApp.h"
#include "app/CKexStoreUser.h"
#include "app/main/AppInterfaces.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMsgComponent.h"
#include "store/COutgoing.h"
#include "store/CStoreServices.h"
#include "tests/support/TestIsolation.h"
#include "windows/CMailboxWindows.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The call handler and the panel, recorded.
class TestStoreServices : public CStoreServices
{
public:
    void PostOutgoingCheck() override {}
    BOOL IsCallHandlerIdle() override { return TRUE; }
    void StopTransmission() override {}
    BOOL IsPagerSupported() override { return TRUE; }
    void ReportError(const std::string& text) override { m_errors.push_back(text); }

    std::vector<std::string> m_errors;
};

// The user, recorded: message boxes are answered from a list, Shift is held so that nothing asks
// for confirmation unless a test wants it.
class TestStoreUser : public CKexStoreUser
{
public:
    Answer MessageBox(QObject* owner, const std::string& text, Buttons buttons, Icon icon) override;
    BOOL IsShiftDown() override { return m_bShift; }

    std::vector<std::string> m_boxes;
    std::deque<Answer> m_answers; // Yes once they run out
    bool m_bShift = true;
};

// The viewer windows, recorded: what a window's open command asked to show, "message <subject>"
// or "part <component id>". They are the application's while they live; the views given come
// back after.
class RecordingViews : public CMailboxWindows
{
public:
    RecordingViews(CKexApp& app, CStoreViews* after)
        : CMailboxWindows(app, app, app, app.GetResources()), m_app(app), m_after(after)
    {
        m_app.SetStoreViews(this);
    }
    ~RecordingViews() override { m_app.SetStoreViews(m_after); }
    RecordingViews(const RecordingViews&) = delete;
    RecordingViews& operator=(const RecordingViews&) = delete;

    static std::string Shown(const CMsgComponent& component)
    {
        return "part " + std::to_string(component.GetIds().dwComponentId);
    }
    CMessageViewer* CreateViewer(CMessage& message, QObject*) override
    {
        m_shown.push_back("message " + message.GetSubject());
        return nullptr;
    }
    BOOL ShowComponent(CMsgComponent& component, ComponentView) override
    {
        m_shown.push_back(Shown(component));
        return TRUE;
    }
    std::vector<std::string> m_shown;

private:
    CKexApp& m_app;
    CStoreViews* m_after;
};

class WindowsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new mailbox on disk, held open by the test until TearDown.
    CMailboxDoc& MakeMailbox(DWORD id, const char* name);
    // Closes the held mailbox (saving it) and opens it again from disk.
    CMailboxDoc& Reload(DWORD id);
    CIncoming* Receive(CMailboxDoc& mailbox, const char* subject, std::int64_t received,
                       bool unread);
    COutgoing* Outgoing(CMailboxDoc& mailbox, DWORD folder, const char* subject, std::int64_t date);
    CFax* AddFax(CMailboxDoc& mailbox, CMessage& message, bool coverPage = false);
    CAudio* AddSound(CMailboxDoc& mailbox, CMessage& message);
    DWORD NextMessageId();

    TestIsolation m_dir; // fresh data, configuration and runtime directories for each test
    std::unique_ptr<CKexApp> m_app;
    TestStoreServices m_services;
    TestStoreUser m_user;
    std::unique_ptr<CMailboxWindows> m_views;
    std::vector<DWORD> m_held;
};
