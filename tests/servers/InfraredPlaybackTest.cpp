// The answering machine worked from the infrared device: runs, single plays, skipping, deleting,
// the mailbox lock, the counts and the spoken summary.
#include "OemServerFixture.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "store/CFax.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CStoreContext.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace kx::test;
using Lines = std::vector<std::string>;

namespace {

using Server = CInfraredDialogServer;

std::string prompt(int id)
{
    return kxhelpGetPromptFilename(id);
}

// The prompt's sound file may be absent, and runs then go straight from one message to the next.
// Tests of runs ask this first and adapt what they expect.
bool promptBetweenMessages()
{
    return QFile::exists(QString::fromStdString(prompt(375)));
}

// A folder that does not exist counts as 0, so a result of 0 does not prove that the folder is
// there.
size_t folderSize(const CMailboxDoc& mailbox, DWORD folder)
{
    const CFolder* f = mailbox.GetFolder(folder);
    return f ? f->GetChildList().size() : 0;
}

// Starts each test with three sound messages in the system mailbox, known by their row order, and
// with the other mailbox shown. A test that works on the rows calls Show(0) first.
class PlaybackTest : public OemServerFixture
{
protected:
    void SetUp() override
    {
        OemServerFixture::SetUp();
        for (int i = 0; i < 3; ++i)
            AddMessage(*m_pSystem, Part::Sound);
        MakeServer();
        // a, b and c in the order of the rows.
        Show(0);
        // The rows are read from the panel because its order need not be the order of creation; a,
        // b and c therefore stand for rows 0, 1 and 2.
        const auto rows = m_host->Rows();
        a = dynamic_cast<CIncoming*>(rows[0]);
        b = dynamic_cast<CIncoming*>(rows[1]);
        c = dynamic_cast<CIncoming*>(rows[2]);
        Show(1);
    }

    // Each playback the panel runs ends in turn until nothing plays.
    void EndEveryPlayback()
    {
        // The limit of 20 rounds keeps a run that never finishes from hanging the test. Callers
        // check IsPlaying() afterwards to catch that case.
        for (int guard = 0; guard < 20 && m_host->playing; ++guard) {
            m_host->EndPlayback();
            // The run goes on through queued work, so the next playback starts only once this has
            // been handled.
            Settle();
        }
    }

    // Builds the lines Played() should return for these messages, in the given order.
    Lines Files(std::initializer_list<const CMessage*> messages, bool spin = true) const
    {
        Lines files;
        for (const CMessage* message : messages)
            files.push_back(FileOf(*message) + (spin ? " spin" : ""));
        return files;
    }

    CIncoming* a = nullptr;
    CIncoming* b = nullptr;
    CIncoming* c = nullptr;
};

} // namespace

TEST_F(PlaybackTest, PlayAllRunsThroughTheRowsWithThePromptBetweenAndMarksEachRead)
{
    Show(0);
    // Code 0 is play, and its argument picks the kind: 0 for the selected message, 1 for pause and
    // 2 for the whole run.
    EXPECT_EQ(Send(Server::TamMsg(), 0, 2), 0);
    Settle();
    EndEveryPlayback();
    Lines expected;
    // With the prompt file present this gives six entries, a, 375, b, 375, c, 375, so the prompt
    // also follows the last message. Without it there are three.
    for (const CMessage* message : {a, b, c}) {
        expected.push_back(FileOf(*message) + " spin");
        if (promptBetweenMessages())
            expected.push_back(prompt(375));
    }
    EXPECT_EQ(Played(), expected);
    for (const CIncoming* message : {a, b, c})
        EXPECT_FALSE(message->GetIncomingRecord().bUnread);
    EXPECT_FALSE(m_server->IsPlaying());
    EXPECT_EQ(m_server->GetIRStatus(), Server::IR_STATUS_IDLE);
}

TEST_F(PlaybackTest, PlayingTheSelectedMessageShowsItsNumber)
{
    Show(0);
    // Row 1 is b. Rows count from 0 but the displayed number counts from 1, hence the 2 in the
    // checks below.
    m_host->selected = 1;
    m_device->ClearCalls();
    Send(Server::TamMsg(), 0, 0);
    EXPECT_EQ(Played(), Files({b}));
    EXPECT_EQ(m_server->GetPlayedCount(), 2);
    EXPECT_EQ(m_device->Calls("OsdDisplayNumber"), Lines{"OsdDisplayNumber(255,2,768,2)"});
    // Play again while playing: stop, and play once more.
    m_host->log.clear();
    Send(Server::TamMsg(), 0, 0);
    // The first play was under way as soon as its request returned; the restart is given time to
    // settle before the log is read.
    Settle();
    EXPECT_EQ(Played(), Files({b}));
    EndEveryPlayback();
    EXPECT_FALSE(m_server->IsPlaying());
}

TEST_F(PlaybackTest, NextAndPreviousSwitchToTheSystemMailbox)
{
    Show(1);
    // Code 2 is next. Asked while the other mailbox is shown, it brings up the system mailbox and
    // plays its first row.
    EXPECT_EQ(Send(Server::TamMsg(), 2, 0), 0);
    Settle();
    EXPECT_EQ(m_host->current, m_pSystem);
    EXPECT_EQ(Played(), Files({a}));

    Show(1);
    m_host->selected = 2;
    // Code 1 is previous, and from row 2 it reaches row 1, which is b.
    EXPECT_EQ(Send(Server::TamMsg(), 1, 0), 0);
    Settle();
    EXPECT_EQ(m_host->current, m_pSystem);
    EXPECT_EQ(Played(), Files({b}));

    // Playing the selected message needs the system mailbox shown; it never switches.
    Show(1);
    Send(Server::TamMsg(), 0, 0);
    Settle();
    EXPECT_EQ(m_host->current, m_pOther);
    EXPECT_TRUE(Played().empty());
}

TEST_F(PlaybackTest, ALockedSystemMailboxIsNeitherShownNorPlayedNorDeletedFrom)
{
    Lock(*m_pSystem);
    const OemRequest cases[] = {
        {"play", Server::TamMsg(), 0, 0},
        {"play all", Server::TamMsg(), 0, 2},
        {"next", Server::TamMsg(), 2, 0},
        {"previous", Server::TamMsg(), 1, 0},
        {"delete", Server::TamMsg(), 4, 0},
        {"delete all", Server::TamMsg(), 5, 0},
        {"delete all", Server::TamDeleteAllMsg(), 0, 0},
    };
    // The lock has to hold both when the system mailbox is already on screen and when a request
    // would first have to switch to it.
    for (DWORD shown : {0u, 1u}) {
        for (const OemRequest& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << " with mailbox " << shown << " shown");
            Show(shown);
            // With a row selected, play and delete have a target, so the lock is what stops them.
            m_host->selected = 1;
            // A refused request answers 0 like a successful one, so the proof lies in the mailbox
            // shown, the playback log and the folder size.
            EXPECT_EQ(Send(k.message, k.wParam, k.lParam), 0);
            Settle();
            EXPECT_EQ(m_host->current->GetMailboxId(), shown);
            EXPECT_TRUE(Played().empty());
            EXPECT_EQ(folderSize(*m_pSystem, CFolder::kInbox), 3u);
        }
    }
}

TEST_F(PlaybackTest, DeletingDuringARunGoesOnWithTheMessageThatMovedIntoTheRow)
{
    Show(0);
    Send(Server::TamMsg(), 0, 2);
    Settle();
    // a ends; the run goes on to b (after the prompt, when there is one).
    m_host->EndPlayback();
    Settle();
    if (promptBetweenMessages()) {
        // The prompt is a playback of its own and has to end before b starts.
        m_host->EndPlayback();
        Settle();
    }
    // The deletion below is meant to hit b while it plays, so the test stops here if the run is
    // elsewhere.
    ASSERT_EQ(Played().back(), FileOf(*b) + " spin");
    m_host->log.clear();
    Send(Server::TamMsg(), 4, 0);
    Settle();
    EXPECT_EQ(folderSize(*m_pSystem, CFolder::kInbox), 2u);
    // Removing b moves c from row 2 to row 1, the row the run is on. Stepping to the next row
    // would have skipped c. It starts at once, with no prompt in front.
    EXPECT_EQ(Played(), Files({c}));
    EXPECT_TRUE(m_server->IsPlayingAll());
}

TEST_F(PlaybackTest, DeleteAllLeavesReferencesAndMessagesWithoutSoundOrFax)
{
    AddMessage(*m_pSystem, Part::None);
    CIncoming* reference = AddMessage(*m_pSystem, Part::Sound);
    // The header now names mailbox 1 although the message sits in a folder of the system mailbox,
    // which makes it a reference to another mailbox's message.
    reference->GetHeader()->dwMailboxId = 1;
    // A fax in the conversation folder shows that deletion reaches beyond the inbox.
    AddMessage(*m_pSystem, Part::Fax, true, CFolder::kConversation);
    Show(0);
    m_device->ClearCalls();
    EXPECT_EQ(Send(Server::TamMsg(), 5, 0), 0);
    // The inbox held five messages: a, b, c, the one without sound and the reference. The first
    // three go and two stay.
    EXPECT_EQ(folderSize(*m_pSystem, CFolder::kInbox), 2u);
    EXPECT_EQ(folderSize(*m_pSystem, CFolder::kConversation), 0u);
    // Neither survivor counts as a playable message of this mailbox, so the total is 0 although
    // the inbox is not empty.
    EXPECT_EQ(m_server->GetTotalMessages(), 0);
    EXPECT_EQ(m_device->Calls("OsdDisplayString").front(), "OsdDisplayString(255,DELETING,774,2)");
    const Lines reports = m_device->Calls("OsdAppStatus");
    // This is the report that event 6 of NotifyToPM produces. It is looked for anywhere, since the
    // refreshed counts are reported through the same function.
    EXPECT_NE(std::find(reports.begin(), reports.end(), "OsdAppStatus(0,1,0)"), reports.end());
}

TEST_F(PlaybackTest, PausingTwiceResumes)
{
    Show(0);
    m_host->selected = 0;
    Send(Server::TamMsg(), 0, 0);
    // Cleared after play has begun, so the number shown at the start does not mix with what
    // pausing shows.
    m_device->ClearCalls();
    Send(Server::TamMsg(), 0, 1);
    EXPECT_TRUE(m_server->IsPaused());
    Send(Server::TamMsg(), 0, 1);
    EXPECT_FALSE(m_server->IsPaused());
    // Pausing replaces the number with a text, and resuming brings the number of the same message
    // back.
    EXPECT_EQ(m_device->Calls(),
              (Lines{"OsdDisplayString(255,PAUSED,774,2)", "OsdDisplayNumber(255,1,768,2)"}));
    // The panel receives the same request both times; there is no separate one for resuming.
    EXPECT_EQ(std::count(m_host->log.begin(), m_host->log.end(), "Pause"), 2);
}

TEST_F(PlaybackTest, CountsAreOfTheSystemMailboxsOwnPlayableMessages)
{
    b->SetRead(TRUE);
    AddMessage(*m_pSystem, Part::None);
    AddMessage(*m_pSystem, Part::Sound, true, CFolder::kConversation);
    CIncoming* reference = AddMessage(*m_pSystem, Part::Sound);
    reference->GetHeader()->dwMailboxId = 1;
    AddMessage(*m_pOther, Part::Sound);
    Show(1);
    m_device->ClearCalls();
    m_server->DisplayTotalVoiceMessage();
    // The total is a, b, c and the one in the conversation folder. The message without sound, the
    // reference and the one in the other mailbox are left out. Since b is read, three of the four
    // are new.
    EXPECT_EQ(m_server->GetTotalMessages(), 4);
    EXPECT_EQ(m_server->GetNewMessages(), 3);
    // The new count is reported first, with 0 as the middle value, and then the total, with 2.
    EXPECT_EQ(m_device->Calls(), (Lines{"OsdAppStatus(0,0,3)", "OsdAppStatus(0,2,4)"}));
    // Counting must not bring the system mailbox on screen.
    EXPECT_EQ(m_host->current, m_pOther);
}

TEST_F(PlaybackTest, TheShownMessageIsFoundAmongThePlayableRows)
{
    CIncoming* text = AddMessage(*m_pSystem, Part::None, true, CFolder::kInbox);
    Show(0);
    const auto rows = m_host->Rows();
    ASSERT_EQ(rows.size(), 4u);
    // Its number counts the playable rows up to it.
    CMessage* last = rows[3];
    // The message without sound has to lie above the last row, otherwise the count below would not
    // show that it is skipped.
    ASSERT_NE(last, text);
    EXPECT_TRUE(m_server->CheckSysMbxVoiceMsg(*last));
    // Row 3 is the fourth row, but one row above it has nothing to play, so the number is 3.
    EXPECT_EQ(m_server->GetPlayedCount(), 3);
    EXPECT_FALSE(m_server->CheckSysMbxVoiceMsg(*text));
    Show(1);
    // The message is playable, but its mailbox is not the one shown, so it is not found.
    EXPECT_FALSE(m_server->CheckSysMbxVoiceMsg(*a));
}

TEST_F(PlaybackTest, MalformedAnsweringMachineRequestsAnswerZeroAndChangeNothing)
{
    struct Case
    {
        const char* name;
        WPARAM code;
        LPARAM argument;
        BOOL advanced;
    };
    // The last two requests are well formed and work on the advanced skin; there it is the basic
    // skin that turns them down.
    const Case cases[] = {
        {"play with argument 3", 0, 3, TRUE},
        {"code 7", 7, 0, TRUE},
        {"code 9", 9, 0, TRUE},
        {"code 15", 15, 0, TRUE},
        {"code 1000", 1000, 0, TRUE},
        {"play all on the basic skin", 0, 2, FALSE},
        {"delete on the basic skin", 4, 0, FALSE},
    };
    Show(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m_host->log.clear();
        m_device->ClearCalls();
        m_host->advanced = k.advanced;
        EXPECT_EQ(Send(Server::TamMsg(), k.code, k.argument), 0);
        Settle();
        EXPECT_TRUE(m_host->log.empty());
        EXPECT_TRUE(m_device->Calls().empty());
        EXPECT_EQ(folderSize(*m_pSystem, CFolder::kInbox), 3u);
        EXPECT_FALSE(m_server->IsPlaying());
        EXPECT_EQ(m_server->GetDisplayMode(), 2);
    }
}

TEST_F(PlaybackTest, SpokenSummaryOfAFax)
{
    const auto queue = &OemServerFixture::PromptQueue;
    // String 900 in the current resources decides whether the day is spoken before the month.
    const bool dayFirst = CResourceModuleStack::Process().Current().HasString(900);
    // The day is prompt 121 plus the day, and the month is 110 plus a month counted from 0. So
    // date(24, 2) means 24 March and uses prompts 145 and 112.
    const auto date = [&](int day, int month) {
        return dayFirst ? queue({121 + day, 110 + month}) : queue({110 + month, 121 + day});
    };
    const auto at = [](int hour, int minute) {
        return QDateTime(QDate(2026, 3, 24), QTime(hour, minute)).toSecsSinceEpoch();
    };
    CIncoming* fax = AddMessage(*m_pSystem, Part::Fax, true, CFolder::kInbox, at(9, 5));
    fax->GetHeader()->originator.m_strAddress = "555-12";
    const int pages = dynamic_cast<CFax*>(fax->GetFirstComponent())->GetPageCount();
    // The page count is spoken for 0 to 59 pages, with prompt 200 plus the count: 3 pages would
    // give 277, 377, 203. Outside that range 277 stands alone.
    const std::string faxPrompts =
        pages >= 0 && pages <= 59 ? queue({277, 377, 200 + pages}) : queue({277});
    // Each digit is prompt 200 plus its value, and the dash in the number is skipped.
    const std::string caller = queue({108, 205, 205, 205, 201, 202});

    ASSERT_TRUE(
        kxhelpSetRegistryString(HKEY_CURRENT_USER, "Control Panel\\International", "iTime", "1"));
    // On the 24-hour clock 9:05 is hour prompt 209 followed by 164; a minute below ten does not
    // use the 200 range, where 5 would be 205.
    EXPECT_EQ(m_server->GetFaxAudioFilename(*fax),
              caller + "|" + faxPrompts + "|" + queue({107, 209, 164, 278}) + "|" + date(24, 2));

    // The 12-hour clock, a caller that is a mailbox.
    ASSERT_TRUE(
        kxhelpSetRegistryString(HKEY_CURRENT_USER, "Control Panel\\International", "iTime", "0"));
    // On the 12-hour clock 21:30 becomes hour 9 and minute 30, prompts 209 and 230, followed by
    // 106 for the second half of the day. The same server picks up the changed setting without
    // being made again.
    fax->GetIncomingRecord()->timeReceived = CTime(at(21, 30));
    fax->GetHeader()->originator.m_dwType = 1;
    fax->GetHeader()->originator.m_strAddress = "12";
    const LONG mailboxId = fax->GetHeader()->originator.GetMailboxId(m_app->GetStoreContext());
    // A negative id would put a minus sign into the digit loop below and yield a meaningless
    // prompt number.
    ASSERT_GE(mailboxId, 0);
    std::string mailboxDigits = queue({108, 280});
    // A mailbox is spoken by its id, digit by digit, and not by the address text. An id of 12, for
    // instance, would add prompts 201 and 202.
    for (char digit : std::to_string(mailboxId))
        mailboxDigits += "|" + prompt(200 + (digit - '0'));
    EXPECT_EQ(m_server->GetFaxAudioFilename(*fax), mailboxDigits + "|" + faxPrompts + "|" +
                                                       queue({107, 209, 230, 106, 278}) + "|" +
                                                       date(24, 2));

    // An unknown caller is not spoken.
    fax->GetHeader()->originator.m_strAddress.clear();
    fax->GetIncomingRecord()->timeReceived = CTime(at(0, 0));
    // Midnight is hour 12, so 212, with no minute prompt for a full hour and 105 for the first
    // half of the day. The text begins with the fax prompts, with no empty entry where the caller
    // would be.
    EXPECT_EQ(m_server->GetFaxAudioFilename(*fax),
              faxPrompts + "|" + queue({107, 212, 105, 278}) + "|" + date(24, 2));
}
