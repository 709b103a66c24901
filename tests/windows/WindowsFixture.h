// Real mailboxes for the message windows: the application (its mailbox manager, resource module
// and image lists) in a fresh data directory, with store services whose window half is the real
// one (CMailboxWindows) and whose other neighbours (call handler, panel, dialogs) are recorded.
#pragma once

#include "app/CKexApp.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/COutgoing.h"
#include "store/CStoreServices.h"

#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class TestStoreServices : public CStoreServices
{
public:
    void PostOutgoingCheck() override {}
    BOOL IsCallHandlerIdle() override { return TRUE; }
    void StopTransmission() override {}
    BOOL IsPagerSupported() override { return TRUE; }
    void ReportError(const std::string& text) override { m_errors.push_back(text); }
    void UpdateViews(DWORD mailboxId, DWORD folderType) override;
    BOOL OpenMailboxWindow(CMailboxDoc& mailbox) override;
    BOOL CloseMailboxWindow(DWORD mailboxId) override;
    std::optional<WindowFont> GetMailboxWindowFont(DWORD mailboxId) override;
    void SetMailboxWindowFont(DWORD mailboxId, const WindowFont& font) override;
    void ShowMailboxProperties(QObject*, CMailboxDoc&) override {}
    CMessageViewer* CreateViewer(CMessage&, QObject*) override { return nullptr; }
    Answer MessageBox(QObject*, const std::string& text, Buttons, Icon) override;
    BOOL IsShiftDown() override { return m_bShift; }
    void RunIdleOnce() override {}
    BOOL EditRecipients(QObject*, Recipients&) override { return FALSE; }
    std::optional<CTime> ChooseSendTime(QObject*, CTime, int) override { return std::nullopt; }
    std::optional<WindowFont> ChooseFont(QObject*, const WindowFont&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> RecordSound(QObject*, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<ReplyAddress> ChooseReplyAddress(QObject*, const ReplyAddress&) override
    {
        return std::nullopt;
    }

    std::vector<std::string> m_boxes;
    std::vector<std::string> m_errors;
    std::deque<Answer> m_answers; // Yes once they run out
    bool m_bShift = true;         // no confirmations unless a test asks for them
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

    QTemporaryDir m_dir;
    std::unique_ptr<CKexApp> m_app;
    TestStoreServices m_services;
    std::vector<DWORD> m_held;
};
