// Attaching a file to a message, and request-back messages on a real mailbox: their commands,
// the files they refuse, their preparation for the fax transport and their images.
#include "MailboxFixture.h"
#include "resources/module/StoreIds.h"
#include "store/CDocFile.h"
#include "store/CRequestBack.h"
#include "store/CTextMsg.h"

namespace {

// Sends attach, prepare and open commands to messages filed in a test mailbox, then checks the
// result codes, the child parts and the warnings they leave. The attach tests put a path in the
// host's m_openTarget, which stands in for the user's file choice. The last test takes one request
// through its states in order: empty, with text, prepared, active. The tests work through plain
// pointers, because the mailbox owns a message once it is added.
class RequestBackTest : public MailboxTest
{
protected:
    RequestBackTest() : m_box(MakeMailbox(3, "Ann"))
    {
        FOLDER_RECORD record;
        record.dwFolderType = CFolder::kFaxOnDemand;
        record.dwMailboxId = 3;
        record.strName = "Fax on Demand";
        m_box.AddFolder(std::make_unique<CFolder>(m_context, record));
        // Both placeholders receive the file's extension in upper case: blob.zq9 gives "no program
        // for ZQ9 (ZQ9)".
        m_host->m_Strings[IDS_NO_PROGRAM] = "no program for %s (%s)";
    }

    // The returned pointer is borrowed from m_box and must not be deleted. It is taken before
    // AddMessage, which receives the owning pointer by reference and takes the message over.
    CRequestBack* NewRequest()
    {
        MSG_HEADER header;
        header.dwMessageId = static_cast<DWORD>(m_host->m_pData->NextMessageId());
        header.dwFolderId = CFolder::kFaxOnDemand;
        header.dwMailboxId = 3;
        REQUESTBACK_RECORD record;
        record.dwNumber = 42;
        record.strName = "Price list";
        std::unique_ptr<CMessage> message =
            std::make_unique<CRequestBack>(m_context, header, record);
        auto* request = static_cast<CRequestBack*>(message.get());
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(m_box.AddMessage(message), 0);
        return request;
    }

    QString MakeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = DataPath(QString::fromLatin1(name));
        WriteFile(path, bytes);
        return path;
    }

    // Keeps two answers apart: QueryCommand must recognise the command, and the flag it fills in
    // says whether the command is available now.
    static BOOL Enabled(CMessage& message, UINT id)
    {
        BOOL enabled = FALSE;
        EXPECT_TRUE(message.QueryCommand(id, &enabled));
        return enabled;
    }

    CMailboxDoc& m_box;
};

} // namespace

TEST_F(RequestBackTest, AttachingAFileToADraftAddsItAsAPart)
{
    std::unique_ptr<CMessage> owned = NewOutgoing(m_box, CFolder::kDrafts);
    CMessage* draft = owned.get();
    ASSERT_EQ(m_box.AddMessage(owned), 0);
    EXPECT_TRUE(Enabled(*draft, ID_MESSAGE_ATTACH_FILE));
    EXPECT_FALSE(Enabled(*draft, ID_REQUEST_ATTACH_FILE));
    CIncoming* received = Receive(m_box, true, false);
    EXPECT_FALSE(Enabled(*received, ID_MESSAGE_ATTACH_FILE));

    struct Case
    {
        const char* name;
        // nullopt is a cancelled choice and an empty string a choice without a path; both must
        // give 1 and add nothing.
        std::optional<std::string> chosen;
        int result;
        std::size_t parts;
    };
    const std::string notes = MakeFile("notes.txt", "Meeting at ten.\n").toStdString();
    // The cases share one draft, so parts is a running total. The accepted file comes last, which
    // lets the earlier rows expect 0.
    const Case cases[] = {
        {"cancelled", std::nullopt, 1, 0},
        {"no path", std::string(), 1, 0},
        {"a file that is not there is refused", DataPath("absent.txt").toStdString(), -1, 0},
        {"an existing file is attached", notes, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host->m_openTarget = c.chosen;
        // No case expects 99, so a command that leaves the result unset fails the comparison.
        int result = 99;
        ASSERT_TRUE(draft->OnCommand(nullptr, ID_MESSAGE_ATTACH_FILE, &result));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(draft->GetChildList().size(), c.parts);
    }
    auto* document = dynamic_cast<CDocFile*>(draft->GetFirstComponent());
    ASSERT_NE(document, nullptr);
    DOC_RECORD record;
    document->GetDocRecordCopy(record);
    EXPECT_EQ(record.strDocFilename, notes);
}

TEST_F(RequestBackTest, RequestBackRefusesSoundsAndFilesWithoutAProgram)
{
    CRequestBack* request = NewRequest();
    EXPECT_TRUE(Enabled(*request, ID_REQUEST_ATTACH_FILE));
    EXPECT_FALSE(Enabled(*request, ID_MESSAGE_ATTACH_FILE));
    // Content and extension both say sound here, so this case does not show which of the two the
    // refusal rests on.
    const QByteArray riff = QByteArray("RIFF") + DW(36) + "WAVEfmt ";
    struct Case
    {
        const char* name;
        QString path;
        int result;
    };
    const Case cases[] = {
        {"a sound file", MakeFile("hello.WAV", riff), -1},
        {"a file no program opens", MakeFile("blob.zq9", QByteArray("\x01\x02\x03\xff\xfe", 5)),
         -1},
        {"a text file", MakeFile("terms.txt", "Terms and conditions.\n"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host->m_openTarget = c.path.toStdString();
        int result = 99;
        ASSERT_TRUE(request->OnCommand(nullptr, ID_REQUEST_ATTACH_FILE, &result));
        EXPECT_EQ(result, c.result);
    }
    // The two refusals report differently: the sound through a warning id, the missing program
    // through a formatted text. Comparing whole lists also proves that the accepted text file
    // warns about nothing.
    EXPECT_EQ(m_host->m_Warnings, std::vector<UINT>{IDS_NO_SOUND_ON_REQUEST});
    ASSERT_EQ(m_host->m_WarningTexts.size(), 1u);
    EXPECT_EQ(m_host->m_WarningTexts[0], "no program for ZQ9 (ZQ9)");
    EXPECT_EQ(request->GetChildList().size(), 1u);
}

TEST_F(RequestBackTest, PreparedForFaxItTurnsActiveAndNeverOpensAViewer)
{
    CRequestBack* request = NewRequest();
    EXPECT_EQ(request->GetDescription(), "0042 - Price list");
    // Nothing to send yet: not prepared, and nothing to prepare.
    EXPECT_FALSE(request->IsPrepared());
    // The image follows the state: 5 while unprepared, 11 once prepared, 10 when prepared and
    // active.
    EXPECT_EQ(request->m_iImage, 5);
    EXPECT_FALSE(Enabled(*request, ID_REQUEST_PREPARE));
    EXPECT_TRUE(Enabled(*request, ID_REQUEST_1));
    EXPECT_FALSE(Enabled(*request, ID_REQUEST_3));
    EXPECT_TRUE(Enabled(*request, ID_REQUEST_4));
    EXPECT_FALSE(request->PrepareForTransmission(nullptr));

    // A typed text: it goes by fax once rendered.
    int result = -1;
    ASSERT_TRUE(request->OnCommand(nullptr, ID_REQUEST_NEW_TEXT_PART, &result));
    ASSERT_EQ(result, 0);
    auto* text = request->FindFirstComponent<CTextMsg>();
    ASSERT_NE(text, nullptr);
    TEXT_RECORD record;
    text->GetTextRecordCopy(record);
    // The command has already chosen the file name for the new part. Writing to that file directly
    // tells the request nothing, so Refresh comes before its state is read.
    WriteFile(QString::fromStdString(record.strRtfFilename),
              "{\\rtf1\\ansi Prices valid until June.\\par}");
    request->Refresh();
    EXPECT_FALSE(request->IsPrepared());
    EXPECT_TRUE(Enabled(*request, ID_REQUEST_PREPARE));

    // The clock is set before preparing, so that timePrepared can be compared exactly.
    m_clock.m_now = CTime(1'750'000'000);
    EXPECT_TRUE(request->PrepareForTransmission(nullptr));
    EXPECT_TRUE(request->IsPrepared());
    EXPECT_EQ(request->GetRecord()->timePrepared, *m_clock.m_now);
    EXPECT_EQ(request->m_iImage, 11);
    EXPECT_FALSE(Enabled(*request, ID_REQUEST_PREPARE));
    // GetRecord gives access to the live record, and the image is checked only after Refresh has
    // taken the changed flag into account.
    request->GetRecord()->bActive = TRUE;
    request->Refresh();
    EXPECT_EQ(request->m_iImage, 10);

    // Its own commands have no action, and opening it opens no window.
    EXPECT_FALSE(request->OnCommand(nullptr, ID_REQUEST_PREPARE, &result));
    // result still held 0 from adding the text part, so -1 shows that OnCommand writes it even
    // when it returns false.
    EXPECT_EQ(result, -1);
    ASSERT_TRUE(request->OnCommand(nullptr, ID_MESSAGE_OPEN, &result));
    EXPECT_TRUE(request->Compose(nullptr));
    EXPECT_TRUE(m_services.m_Viewers.empty());
    EXPECT_EQ(request->m_Header.originator.m_strName, "Ann");
}
