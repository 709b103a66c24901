// The prompt queue: composite prompts, the spoken time and date in both clock forms and word
// orders, the announcement of a message, and missing prompt files.
#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/CRegistry.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/CResourceModuleWriter.h"
#include "store/CAudio.h"
#include "store/CFax.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CStoreContext.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/EditRecord.h"
#include "uisupport/ErrorLog.h"

#include <QDateTime>
#include <QFile>

namespace {

// The queue that plays these prompts (a negative number: an audio file by index in extra).
std::string prompts(std::initializer_list<int> ids)
{
    // Names the files through the same lookup the handler's queue is compared against, so the
    // expectations follow the prompt directory in force when this runs.
    std::string queue;
    for (int id : ids) {
        if (!queue.empty())
            queue += '|';
        queue += kxhelpGetPromptFilename(id);
    }
    return queue;
}

// Puts together pieces that may already be queues of their own. Empty pieces are left out, because
// a doubled or trailing separator would never match the handler's queue.
std::string join(std::initializer_list<std::string> parts)
{
    std::string queue;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!queue.empty())
            queue += '|';
        queue += part;
    }
    return queue;
}

// The date and time are taken in the machine's own time zone, so the hour asked for is the hour
// spoken wherever the tests run.
CTime localTime(int year, int month, int day, int hour, int minute)
{
    return CTime(QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch());
}

// Each test starts with mailbox 1 active and reads the queue as one string of file names separated
// by bars. Nothing is played: the tests queue prompts, take the string and compare it.
class PromptQueueTest : public CallHandlerTest
{
protected:
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        ASSERT_TRUE(m_handler->SetActiveMailbox(1));
        m_mailbox = m_handler->GetActiveMailbox();
    }
    void TearDown() override
    {
        // The module stack belongs to the process, so a module left on it would change the word
        // order in later tests. This also covers a test that stopped at a failed assertion before
        // its own pop.
        while (m_pushed-- > 0)
            CResourceModuleStack::Process().FreeResourceLibrary();
        CallHandlerTest::TearDown();
    }
    // Empties the queue after reading it, so that each case sees only the prompts it queued
    // itself.
    std::string take()
    {
        std::string queue = m_handler->GetAudioQueue();
        m_handler->ClearAudioQueue();
        return queue;
    }
    // The 12- or 24-hour clock of the user's regional settings.
    static void setClock(const char* iTime)
    {
        // With a null pointer the value is stored as a number instead of a string, which lets a
        // test check what happens when the setting has the wrong type.
        auto hive = kx::CRegistry::open(kx::Hive::User);
        ASSERT_TRUE(hive.ok());
        if (iTime)
            ASSERT_TRUE(
                hive.value()->setString("Control Panel\\International", "iTime", iTime).ok());
        else
            ASSERT_TRUE(hive.value()->setDWord("Control Panel\\International", "iTime", 1).ok());
    }
    // A resource module over the shipped one that has these word-order strings.
    void pushOrderStrings(std::initializer_list<UINT> ids)
    {
        // The module stays on top until FreeResourceLibrary is called. m_pushed counts it for
        // TearDown, so a test that pops it early must lower the count as well.
        CResourceModuleWriter writer;
        for (UINT id : ids)
            ASSERT_TRUE(writer.Add(RT_STRING, static_cast<WORD>(id), "order"));
        ASSERT_TRUE(writer.Add(RT_STRING, 1603, "Unknown caller"));
        auto module = CResourceModule::FromData(writer.Build(), "order-module");
        ASSERT_TRUE(module.ok());
        CResourceModuleStack::Process().PushModule(module.value());
        ++m_pushed;
    }
    // An incoming message of mailbox 1 from sender, received at time, with a recording.
    std::unique_ptr<CIncoming> message(const std::string& sender, DWORD type, CTime time)
    {
        // The recording carries message id 77 like the header. Only its path is set and no file is
        // written, yet the tests expect that path in the queue.
        MSG_HEADER header;
        header.dwMessageId = 77;
        header.dwFolderId = 1;
        header.dwMailboxId = 1;
        header.originator.m_strAddress = sender;
        header.originator.m_dwType = type;
        auto incoming = std::make_unique<CIncoming>(m_mailbox->Context(), header,
                                                    INCOMING_RECORD{TRUE, "", "", time});
        auto audio = std::make_unique<CAudio>(COMPONENT_IDS{5, 77});
        audio->m_strWaveFilename = dataPath("message.wav");
        incoming->AddChild(std::move(audio));
        return incoming;
    }

    CMailboxDoc* m_mailbox = nullptr;
    // Modules pushed and not yet popped; it has to match the stack, or TearDown would pop too few
    // or too many.
    int m_pushed = 0;
};

} // namespace

TEST_F(PromptQueueTest, CompositePromptsExpandByTheMailboxSettings)
{
    // Text to speech may be unavailable where the tests run. The settings menu then leaves out the
    // prompt for the switch (48 or 49), so the expected queue is chosen by this value.
    const bool speech = kxhelpIsTextToSpeechEnabled();
    const MAILBOX_RECORD* record = m_mailbox->GetRecordPtr();
    struct Case
    {
        const char* name;
        std::function<void()> setup;
        int id;
        int result;
        std::string expected;
    };
    // The cases run in order on one mailbox and build on each other. The code stored in the third
    // is still there in the fourth, which only flips the two switches and so turns 56 and 58 into
    // 55 and 57. The owner's name must fail before the next case creates its recording.
    const std::vector<Case> cases = {
        {"no prompt", [] {}, 0, 0, ""},
        {"the code menu without a code speaks only its choices",
         [&] { EditRecord(*m_mailbox, [](MAILBOX_RECORD& r) { r.strPassword.clear(); }); }, 60, 0,
         prompts({59})},
        {"the code menu tells both switches of a stored code",
         [&] {
             EditRecord(*m_mailbox, [](MAILBOX_RECORD& r) {
                 r.strPassword = "scrambled";
                 r.bPasswordLocal = TRUE;
                 r.bPasswordPhone = FALSE;
             });
         },
         60, 0, prompts({56, 58, 59})},
        {"the code menu with the other switch positions",
         [&] {
             EditRecord(*m_mailbox, [](MAILBOX_RECORD& r) {
                 r.bPasswordLocal = FALSE;
                 r.bPasswordPhone = TRUE;
             });
         },
         60, 0, prompts({55, 57, 59})},
        {"the main menu", [] {}, 500, 0, prompts({351})},
        {"the settings menu with text to speech off", [&] { m_mailbox->SetTextToSpeech(FALSE); },
         503, 0, speech ? prompts({40, 48, 350}) : prompts({40, 350})},
        {"the settings menu with text to speech on", [&] { m_mailbox->SetTextToSpeech(TRUE); }, 503,
         0, speech ? prompts({40, 49, 350}) : prompts({40, 350})},
        {"the owner's name without its recording fails", [] {}, 10010, -1, ""},
        {"the owner's name with its recording",
         [&] {
             // An empty file is enough, since the prompt is only queued by name and not played.
             QFile name(QString::fromStdString(record->strMailboxDir) + "YourName.wav");
             ASSERT_TRUE(name.open(QIODevice::WriteOnly));
         },
         10010, 0, record->strMailboxDir + "YourName.wav"},
        {"a plain prompt", [] {}, 182, 0, prompts({182})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_EQ(m_handler->QueuePrompt(c.id), c.result);
        EXPECT_EQ(take(), c.expected);
    }
    // The owner's name that could not be queued is reported by its result of -1 alone, not as an
    // error to the host.
    EXPECT_TRUE(m_host->m_errors.empty());
}

TEST_F(PromptQueueTest, AMissingPromptIsSkippedWithOneLineInTheErrorLog)
{
    // 353 has no recording; the menu choices that follow it still play.
    EXPECT_EQ(m_handler->QueuePrompt(353), 0);
    // The missing file does not make the call fail or leave a gap in the queue: only 350, which
    // follows 353, is left.
    EXPECT_EQ(take(), prompts({350}));
    ASSERT_EQ(m_host->m_errors.size(), 1u);
    EXPECT_NE(m_host->m_errors[0].find("353"), std::string::npos);
    QFile log(QString::fromStdString(GetErrorLogPath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is counted line by line, so a prompt reported twice would fail here even if the host
    // was told only once.
    const QList<QByteArray> lines = log.readAll().split('\n');
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QByteArray& line) { return line.contains("353"); }),
              1);
}

TEST_F(PromptQueueTest, TheTimeIsSpokenInTheUsersClockForm)
{
    struct Case
    {
        const char* clock; // iTime; null: a value that is no string
        bool suffixFirst;
        int hour, minute;
        std::string expected;
    };
    // Hours and minutes are spoken as 200 plus the number, so 14:30 is 214 and 230 on the 24-hour
    // clock. On the 12-hour clock it is 202 and 230 with 106 after it, while midnight becomes 212
    // with 105. A full hour has no minute prompt, and five minutes past uses 164 instead of 205.
    // String 917 moves the suffix to the front; the 24-hour clock has no suffix, so there it
    // changes nothing. A clock value that is no string gives the 12-hour form.
    const std::vector<Case> cases = {
        {"0", false, 0, 0, prompts({212, 600, 601, 105})},
        {"0", false, 9, 5, prompts({209, 600, 164, 601, 105})},
        {"0", false, 12, 0, prompts({212, 600, 601, 106})},
        {"0", false, 14, 30, prompts({202, 600, 230, 601, 106})},
        {"0", true, 14, 30, prompts({106, 202, 600, 230, 601})},
        {nullptr, false, 9, 5, prompts({209, 600, 164, 601, 105})},
        {"1", false, 0, 0, prompts({200, 600, 601})},
        {"1", false, 9, 5, prompts({209, 600, 164, 601})},
        {"1", false, 12, 0, prompts({212, 600, 601})},
        {"1", true, 14, 30, prompts({214, 600, 230, 601})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock ? c.clock : "dword") + " " + std::to_string(c.hour) + ":" +
                     std::to_string(c.minute) + (c.suffixFirst ? " suffix first" : ""));
        setClock(c.clock);
        if (c.suffixFirst)
            pushOrderStrings({917});
        EXPECT_EQ(m_handler->QueueTimePrompts(localTime(2026, 3, 7, c.hour, c.minute)), 0);
        EXPECT_EQ(take(), c.expected);
        // Popped at once, so that the next case starts from the shipped word order; the count goes
        // down with it to keep TearDown from popping again.
        if (c.suffixFirst) {
            CResourceModuleStack::Process().FreeResourceLibrary();
            --m_pushed;
        }
    }
}

TEST_F(PromptQueueTest, TheDateIsSpokenMonthFirstUnlessTheLanguageSaysDayFirst)
{
    // A month is 109 plus its number and a day 121 plus its number: January 31 gives 110 and 152.
    // December 1 gives 121 and 122, the neighbouring ends of the two ranges, where a slip by one
    // in either would show.
    EXPECT_EQ(m_handler->QueueDatePrompts(localTime(2026, 1, 31, 8, 0)), 0);
    EXPECT_EQ(take(), prompts({110, 152}));
    m_handler->QueueDatePrompts(localTime(2026, 12, 1, 8, 0));
    EXPECT_EQ(take(), prompts({121, 122}));
    pushOrderStrings({900});
    m_handler->QueueDatePrompts(localTime(2026, 12, 1, 8, 0));
    EXPECT_EQ(take(), prompts({122, 121}));
}

TEST_F(PromptQueueTest, AMessageIsAnnouncedBySenderTimeAndPartsForEachLanguage)
{
    setClock("1");
    const CTime time = localTime(2026, 3, 7, 14, 30);
    // The time and date of the message as most cases expect them: 107 leads in the time 14:30, and
    // 278 stands between it and the date, March 7, as 112 and 128. It holds for the 24-hour clock
    // set above.
    const std::string when = prompts({107, 214, 600, 230, 601, 278, 112, 128});
    const std::string audio = dataPath("message.wav");
    struct Case
    {
        const char* name;
        WORD language;
        std::string sender;
        DWORD type;
        std::function<void()> setup;
        BOOL first;
        std::string expected;
    };
    // The first message opens with 100 and a later one with 101; prompt 4 closes it, or 375 when
    // the closing prompt is off. A sender is led in by 108 and spoken digit by digit, with 280
    // before the digits if it is another mailbox. Order matters: the module with string 901 stays
    // on the stack for the cases after it, so language 1042 is shown to keep the time first even
    // then. The last case has a sender that could be spoken, so its silence comes from the
    // settings.
    const std::vector<Case> cases = {
        {"a caller's number is spoken digit by digit, the dash skipped", 1033, "555-01", 4, [] {},
         TRUE, join({prompts({100, 108, 205, 205, 205, 200, 201}), when, audio, prompts({4})})},
        {"the unknown caller is not spoken", 1033, "Unknown caller", 4, [] {}, FALSE,
         join({prompts({101}), when, audio, prompts({4})})},
        {"a sender without readable characters is not spoken", 1033, "  ", 4, [] {}, FALSE,
         join({prompts({101}), when, audio, prompts({4})})},
        {"another mailbox is spoken by its number", 1033,
         FormatMailboxAddress(m_app->GetStoreContext(), 12), 1, [] {}, FALSE,
         join({prompts({101, 108, 280, 201, 202}), when, audio, prompts({4})})},
        {"the date before the time where the language says so", 1033, "", 4,
         [&] { pushOrderStrings({901}); }, FALSE,
         join({prompts({101, 278, 112, 128, 107, 214, 600, 230, 601}), audio, prompts({4})})},
        {"time then date without the word 'on'", 1042, "", 4, [] {}, FALSE,
         join({prompts({101, 107, 214, 600, 230, 601, 112, 128}), audio, prompts({4})})},
        {"without announcements and with the short end", 2052, "7", 4,
         [&] {
             m_mailbox->SetAnnounceSender(FALSE);
             m_mailbox->SetAnnounceTime(FALSE);
             m_mailbox->SetClosingPrompt(FALSE);
         },
         FALSE, join({prompts({101}), audio, prompts({375})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        m_host->m_language = c.language;
        auto incoming = message(c.sender, c.type, time);
        EXPECT_EQ(m_handler->QueueMessageStamp(*incoming, c.first), 0);
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(PromptQueueTest, InJapaneseTheFaxPagesComeBeforeTheTime)
{
    setClock("1");
    m_host->m_language = 1041;
    auto incoming = message("", 4, localTime(2026, 3, 7, 14, 30));
    auto fax = std::make_unique<CFax>(COMPONENT_IDS{6, 77});
    // The message takes over the fax below, so a plain pointer is kept to ask for its pages; it is
    // good only as long as the message lives.
    CFax* part = fax.get();
    incoming->AddChild(std::move(fax));
    const int pages = part->GetPageCount();
    m_handler->QueueMessageStamp(*incoming, TRUE);
    // The page count is asked of the part, not assumed. From 0 to 59 it is spoken as 377 and 200
    // plus the count, so two pages would give 277, 377, 202; outside that range only 277 is
    // expected.
    const std::string faxPrompts =
        pages >= 0 && pages <= 59 ? prompts({277, 377, 200 + pages}) : prompts({277});
    EXPECT_EQ(take(),
              join({prompts({100}), faxPrompts, prompts({107, 214, 600, 230, 601, 112, 128}),
                    dataPath("message.wav"), prompts({4})}));
}

TEST_F(PromptQueueTest, SomeMenuPromptsAreFollowedByTheMenuChoices)
{
    QTemporaryDir promptDir;
    ASSERT_TRUE(promptDir.isValid());
    // The files are created after this, because their names are looked up through the variable.
    // Prompt 353, which has no shipped recording, can then be queued like the others, and the
    // expected names point to the temporary directory too.
    qputenv("KEXORA_PROMPT_DIR", promptDir.path().toUtf8());
    for (int id : {350, 353, 354, 356, 369, 404, 502}) {
        QFile file(QString::fromStdString(kxhelpGetPromptFilename(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (int id : {353, 356, 369, 404, 502}) {
        SCOPED_TRACE(id);
        m_handler->QueuePrompt(id);
        EXPECT_EQ(take(), prompts({id, 350}));
    }
    // The counterexample: 354 also has its file, and so does 350, yet the menu choices do not
    // follow it.
    m_handler->QueuePrompt(354);
    EXPECT_EQ(take(), prompts({354}));
    // The environment belongs to the whole process, so the shipped prompts are put back for the
    // tests that run after this one.
    qputenv("KEXORA_PROMPT_DIR", KX_PROMPT_DIR);
}

TEST_F(PromptQueueTest, TheHoldMusicComesWithTheCourtesyMessageWhereTheLineSaysSo)
{
    const std::string music = dataPath("music.wav");
    const std::string courtesy = dataPath("courtesy.wav");
    for (const std::string& file : {music, courtesy}) {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "HoldFilename", music));
    ASSERT_TRUE(kxhelpSetConfigLineString("", 1, "HoldCourtesyFilename", courtesy));
    struct Case
    {
        int when;
        int play;
        bool musicThere;
        std::string expected;
    };
    // The courtesy message goes before the music for 1, after it for 2 and is left out for 0. It
    // never plays alone: with playing switched off or the music file gone, the queue stays empty.
    // The case without music has to be last, as it deletes the file the others need.
    const std::vector<Case> cases = {
        {1, 1, true, courtesy + "|" + music},
        {2, 1, true, music + "|" + courtesy},
        {0, 1, true, music},
        {1, 0, true, ""},
        {2, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.when) + " " + std::to_string(c.play) +
                     (c.musicThere ? "" : " without music"));
        ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "HoldCourtesyWhen", c.when));
        ASSERT_TRUE(kxhelpSetConfigLineInt("", 1, "HoldPlayAudio", c.play));
        if (!c.musicThere)
            QFile::remove(QString::fromStdString(music));
        m_handler->QueueHoldAudio();
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(PromptQueueTest, TheLanguageIsTheShippedModulesOwn)
{
    // Nothing has set the host's language or pushed a module here, so this is the value other
    // tests start from.
    EXPECT_EQ(m_host->GetLanguageId(), 1033);
}
