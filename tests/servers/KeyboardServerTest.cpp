// The keyboard's server: its keys, its play-the-new-messages run over the mailbox the panel
// shows, the counts with the "NEW_MESSAGES" flag, its gates and its spoken summary.
#include "OemServerFixture.h"
#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "servers/CKeyboardDialogServer.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kx::test;
using Lines = std::vector<std::string>;

namespace {

std::string prompt(int id)
{
    return kxhelpGetPromptFilename(id);
}

std::optional<std::vector<BYTE>> newMessagesValue()
{
    return kxhelpGetRegistryLocalBinary("\\QX_Keyboard_Module", "NEW_MESSAGES");
}

class KeyboardTest : public OemServerFixture
{
protected:
    // The keyboard's server, registered in the answering-machine submode unless told otherwise.
    void MakeKeyboard(bool bRegister = true)
    {
        if (!m_device)
            InstallDevice();
        auto keyboard = std::make_unique<CKeyboardDialogServer>(OemServerAppOf(*m_app), *m_host);
        ASSERT_TRUE(keyboard->Create(CKeyboardDialogServer::kWindowName));
        m_host->server = keyboard->GetSafeHwnd();
        m_keyboard = keyboard.get();
        m_server = std::move(keyboard);
        if (bRegister) {
            m_server->LoadInfraredLibrary(kModeId);
            ASSERT_EQ(m_server->GetModeId(), kModeId);
            m_server->SetCurrentSubmode(1, FALSE);
        }
        m_host->log.clear();
        m_device->ClearCalls();
    }
    // Each playback the panel runs ends in turn until nothing plays.
    void EndEveryPlayback()
    {
        for (int guard = 0; guard < 20 && m_host->playing; ++guard) {
            m_host->EndPlayback();
            Settle();
        }
    }
    Lines Log(std::initializer_list<const char*> kinds) const
    {
        Lines lines;
        for (const std::string& line : m_host->log)
            for (const char* kind : kinds)
                if (line.rfind(kind, 0) == 0)
                    lines.push_back(line);
        return lines;
    }

    CKeyboardDialogServer* m_keyboard = nullptr;
};

} // namespace

TEST_F(KeyboardTest, PlayKeyPlaysTheNewMessagesOfTheShownMailboxInOrder)
{
    InstallBetweenPrompt();
    CIncoming* first = AddMessage(*m_pOther, Part::Sound, true);
    CIncoming* old = AddMessage(*m_pOther, Part::Sound, false);
    CIncoming* fax = AddMessage(*m_pOther, Part::Fax, true);
    CIncoming* last = AddMessage(*m_pOther, Part::Sound, true);
    MakeKeyboard();
    Show(1);
    const std::vector<CMessage*> rows = m_host->Rows();

    // The first press after start stops what may run and posts itself again.
    EXPECT_EQ(Send(CInfraredDialogServer::TamMsg(), 0, 2), 0);
    EXPECT_EQ(m_host->log, Lines{"Stop"});
    Settle();
    EndEveryPlayback();

    // The new messages in the order of the panel's rows, the old one left out, prompt 375
    // after each.
    Lines expected;
    for (CMessage* row : rows) {
        if (row == old)
            continue;
        expected.push_back((row == fax ? m_keyboard->GetFaxAudioFilename(*fax) : FileOf(*row)) +
                           " spin");
        expected.push_back(prompt(375));
    }
    EXPECT_EQ(Played(), expected);
    EXPECT_FALSE(first->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(fax->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(last->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(old->GetIncomingRecord()->bUnread);
    EXPECT_FALSE(m_pOther->IsModified()); // saved as each was chosen
    // The shown mailbox stays the one played: no switch to the system mailbox.
    EXPECT_TRUE(Log({"Show"}).empty());
    EXPECT_FALSE(m_keyboard->IsPlaying());
    EXPECT_FALSE(m_keyboard->IsNewOnly());
}

TEST_F(KeyboardTest, PlayKeyWithNothingNewPlaysNothingAndEndsTheRun)
{
    AddMessage(*m_pOther, Part::Sound, false);
    MakeKeyboard();
    Show(1);
    Send(CInfraredDialogServer::TamMsg(), 0, 2);
    Settle();
    EXPECT_TRUE(Played().empty());
    EXPECT_FALSE(m_keyboard->IsPlaying());
    EXPECT_TRUE(m_keyboard->IsNewOnly()); // until the next pause key, phone key or stop
}

TEST_F(KeyboardTest, CountsAndTheNewMessagesFlagOfEveryMailbox)
{
    // Inbox: every message counts, a reference and one without parts too; Conversation: sounds.
    AddMessage(*m_pOther, Part::Sound, true);
    AddMessage(*m_pOther, Part::Fax, false);
    AddMessage(*m_pOther, Part::None, true);
    CIncoming* reference = AddMessage(*m_pOther, Part::Sound, false);
    reference->GetHeader()->dwMailboxId = 0;
    AddMessage(*m_pOther, Part::Sound, true, CFolder::kConversation);
    AddMessage(*m_pOther, Part::Fax, true, CFolder::kConversation);
    MakeKeyboard();
    Show(1);
    m_keyboard->GetTotalVoiceMessage(m_pOther);
    EXPECT_EQ(m_keyboard->GetTotalMessages(), 5);
    EXPECT_EQ(m_keyboard->GetNewMessages(), 3);
    EXPECT_EQ(newMessagesValue(), (std::vector<BYTE>{1, 0, 0, 0}));

    // The flag covers every mailbox: an unread message of another one sets it though the shown
    // mailbox holds nothing new, and it clears once nothing anywhere is unread.
    for (const auto& child : m_pOther->GetFolder(CFolder::kInbox)->GetChildList())
        if (auto* incoming = dynamic_cast<CIncoming*>(child.get()))
            incoming->SetRead(TRUE);
    for (const auto& child : m_pOther->GetFolder(CFolder::kConversation)->GetChildList())
        if (auto* incoming = dynamic_cast<CIncoming*>(child.get()))
            incoming->SetRead(TRUE);
    CIncoming* elsewhere = AddMessage(*m_pSystem, Part::Sound, true);
    // The index learns of a mailbox's unread mail when the mailbox is saved.
    (void)m_pOther->SaveModified();
    (void)m_pSystem->SaveModified();
    m_device->ClearCalls();
    m_keyboard->DisplayTotalVoiceMessage();
    EXPECT_EQ(m_keyboard->GetNewMessages(), 0);
    EXPECT_EQ(newMessagesValue(), (std::vector<BYTE>{1, 0, 0, 0}));
    // Event 5 carries the count from before the recount (0: the totals display cleared it).
    EXPECT_EQ(m_device->Calls("OsdAppStatus"),
              (Lines{"OsdAppStatus(0,0,0)", "OsdAppStatus(0,2,5)"}));

    elsewhere->SetRead(TRUE);
    (void)m_pSystem->SaveModified();
    m_device->ClearCalls();
    m_keyboard->DisplayTotalVoiceMessage();
    EXPECT_EQ(newMessagesValue(), (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(m_device->Calls("OsdAppStatus"),
              (Lines{"OsdAppStatus(0,1,0)", "OsdAppStatus(0,2,5)"}));
}

TEST_F(KeyboardTest, PhoneKeyStopsFirstAndPostsItselfOnce)
{
    MakeKeyboard();
    Send(CInfraredDialogServer::PhoneMsg(), 5);
    Settle();
    EXPECT_EQ(m_host->log, (Lines{"Stop", "Layout 6000", "HandsFree"}));
    EXPECT_TRUE(m_keyboard->IsKeyRunActive());

    // Pressed again while its call runs: stop, then the key again, which hangs up.
    m_host->log.clear();
    Send(CInfraredDialogServer::PhoneMsg(), 5);
    Settle();
    EXPECT_EQ(m_host->log, (Lines{"Stop", "Layout 6000", "HandsFree"}));
    EXPECT_FALSE(m_host->callShown);
}

TEST_F(KeyboardTest, RequestsOutsideTheirGatesChangeNothing)
{
    AddMessage(*m_pOther, Part::Sound, true);
    CInfraredDialogServer::RegisterMessages();
    const UINT phone = CInfraredDialogServer::PhoneMsg();
    const UINT tam = CInfraredDialogServer::TamMsg();
    const struct
    {
        const char* name;
        std::function<void()> setup;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"not registered", [this] { m_server->UnloadInfraredLibrary(); }, phone, 5, 0},
        {"not registered, play", [this] { m_server->UnloadInfraredLibrary(); }, tam, 0, 2},
        {"digit", nullptr, phone, 0, 3},
        {"star", nullptr, phone, 1, 0},
        {"pound", nullptr, phone, 2, 0},
        {"redial", nullptr, phone, 3, 0},
        {"flash", nullptr, phone, 4, 0},
        {"code 12", nullptr, phone, 12, 0},
        {"code 13", nullptr, phone, 13, 0},
        {"basic skin", [this] { m_host->advanced = FALSE; }, tam, 0, 2},
        {"panel closing, play", [this] { m_keyboard->SetPanelClosing(TRUE); }, tam, 0, 2},
        {"panel closing, phone", [this] { m_keyboard->SetPanelClosing(TRUE); }, phone, 5, 0},
        {"pause not in front", [this] { m_host->voiceMailInFront = FALSE; }, tam, 0, 0},
        {"previous not in front", [this] { m_host->voiceMailInFront = FALSE; }, tam, 1, 0},
        {"next not in front", [this] { m_host->voiceMailInFront = FALSE; }, tam, 2, 0},
        {"unknown key", nullptr, tam, 39, 0},
        {"unknown play argument", nullptr, tam, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeKeyboard();
        Show(1);
        if (c.setup)
            c.setup();
        m_device->ClearCalls();
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), 0);
        Settle();
        EXPECT_TRUE(m_host->log.empty()) << m_host->log.front();
        EXPECT_FALSE(m_keyboard->IsPlaying());
        m_server->UnloadInfraredLibrary();
        m_server.reset();
        m_host->advanced = TRUE;
        m_host->voiceMailInFront = TRUE;
    }

    // While the panel closes, the stop key still stops.
    MakeKeyboard();
    m_keyboard->SetPanelClosing(TRUE);
    Send(tam, 3, 0);
    EXPECT_EQ(m_host->log, Lines{"Stop"});
}

TEST_F(KeyboardTest, ClientModeChangesFromTheManager)
{
    AddMessage(*m_pOther, Part::Sound, true);
    MakeKeyboard();
    Show(1);
    const UINT mode = CInfraredDialogServer::PxaClientModeMsg();
    // A wrong mode id or submode 2: the submode stays.
    EXPECT_EQ(Send(mode, 0, kModeId + 1), 1);
    EXPECT_EQ(Send(mode, 2, kModeId), 1);
    EXPECT_TRUE(m_host->log.empty());

    // The phone submode goes off hook whatever the panel shows.
    m_host->callShown = TRUE;
    EXPECT_EQ(Send(mode, 0, kModeId), 0);
    EXPECT_EQ(m_host->log, (Lines{"Layout 6000", "HandsFree"}));

    // The answering-machine submode plays the new messages (after a first stop).
    m_host->log.clear();
    EXPECT_EQ(Send(mode, 1, kModeId), 1);
    Settle();
    ASSERT_GE(m_host->log.size(), 2u);
    EXPECT_EQ(m_host->log.front(), "Layout 6100");
    EXPECT_EQ(Played().size(), 1u);

    // On the basic skin it stays in the phone submode; while the panel closes the phone
    // submode leaves the panel alone.
    m_host->advanced = FALSE;
    EXPECT_EQ(Send(mode, 1, kModeId), 0);
    m_host->log.clear();
    m_keyboard->SetPanelClosing(TRUE);
    EXPECT_EQ(Send(mode, 0, kModeId), 0);
    EXPECT_TRUE(m_host->log.empty());
    // Manager's changes are not echoed back; the display permission is never asked.
    EXPECT_TRUE(m_device->Calls("PxaGetOsdPermitState").empty());
}

TEST_F(KeyboardTest, SpokenSummaryNamesThePagesBeforeTheCaller)
{
    MakeKeyboard();
    const auto queue = &OemServerFixture::PromptQueue;
    const bool dayFirst = CResourceModuleStack::Process().Current().HasString(900);
    const auto received = QDateTime(QDate(2026, 3, 3), QTime(9, 5)).toSecsSinceEpoch();
    CIncoming* fax = AddMessage(*m_pSystem, Part::Fax, true, CFolder::kInbox, received);
    fax->GetHeader()->originator.m_strAddress = "12";
    const int pages = dynamic_cast<CFax*>(fax->GetFirstComponent())->GetPageCount();
    ASSERT_TRUE(pages >= 0 && pages <= 59);
    ASSERT_TRUE(
        kxhelpSetRegistryString(HKEY_CURRENT_USER, "Control Panel\\International", "iTime", "0"));
    EXPECT_EQ(m_keyboard->GetFaxAudioFilename(*fax),
              queue({277, 377, 200 + pages, 108, 201, 202, 107, 209, 164, 105, 278}) + "|" +
                  (dayFirst ? queue({124, 112}) : queue({112, 124})));
}
