// The fax printer's jobs as Outbox faxes: the driver callback's requests with a scripted
// recipient choice, and kexora-print of a PDF to the running system.
#include "calls/CFaxDriverCallback.h"
#include "calls/CFaxRecipientChooser.h"
#include "platform/faxutil/FaxUtil.h"
#include "platform/imaging/CFaxImage.h"
#include "platform/imaging/CFaxTiffWriter.h"
#include "store/CDocFile.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/COutgoing.h"
#include "tests/calls/CallFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

namespace {

using namespace std::chrono_literals;
using namespace kx;

// Chooses one fax recipient in mailbox 1, or cancels; notes what it was shown.
class ScriptedChooser : public CFaxRecipientChooser
{
public:
    bool m_bChoose = true;
    int m_nAsked = 0;
    DWORD m_dwShownMailbox = 0;
    std::string m_strCoverPage;
    BOOL m_bUseCoverPage = FALSE;
    // Kept as a copy, so a test can still check it after Choose has returned.
    Document m_document;

    BOOL Choose(std::uintptr_t, const Document& document, DWORD mailboxId,
                const std::string& coverPage, BOOL useCoverPage, Choice& choice) override
    {
        // Everything shown is noted before the decision, so a cancelled choice is counted and
        // recorded too; on a cancel, choice is left untouched.
        ++m_nAsked;
        m_document = document;
        m_dwShownMailbox = mailboxId;
        m_strCoverPage = coverPage;
        m_bUseCoverPage = useCoverPage;
        if (!m_bChoose)
            return FALSE;
        // Mailbox 1 is chosen whatever mailboxId was shown, because it is the mailbox whose Outbox
        // the fixture reads.
        choice.mailboxId = 1;
        auto address = std::make_unique<CMsgAddress>();
        address->m_strName = "Bureau";
        address->m_strAddress = "5550150";
        address->m_dwType = CMsgAddress::kTypeFax;
        choice.recipients.push_back(std::move(address));
        choice.strNote = "See the figures";
        return TRUE;
    }
};

// Plays the printer driver's part: each test sends requests through request(), which carries one
// job's context from call to call, and then reads the result from mailbox 1's Outbox or the
// panel's log.
class FaxPrinterCallbackTest : public CallHandlerTest
{
protected:
    void SetUp() override
    {
        CallHandlerTest::SetUp();
        // Install is static, so what it is given outlasts a single test unless TearDown takes it
        // back; m_chooser is a member of the fixture and would otherwise be left dangling.
        CFaxDriverCallback::Install(m_host.get(), &m_panel, &m_chooser);
        m_pMailbox = m_app->OpenMailbox(1, FALSE); // held open for the test's looks
        // A fatal failure here makes GoogleTest skip the test body, so outbox() can use m_pMailbox
        // without a check.
        ASSERT_NE(m_pMailbox, nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the mailbox and the callback are released while the base
        // fixture's application and host still exist.
        m_app->CloseMailbox(1);
        CFaxDriverCallback::Install(nullptr, nullptr, nullptr);
        CallHandlerTest::TearDown();
    }
    // Sends one driver request and returns its answer. The callback may change pContext in the
    // block, so it is copied back: Begin fills it, the following requests pass it on, and End sets
    // it to null. Requests sent between a Begin and its End therefore belong to the same job.
    int request(DWORD code, void* data = nullptr)
    {
        FAX_DRIVER_REQUEST block{code, m_pContext, data};
        const int answer = CFaxDriverCallback::Callback(&block);
        m_pContext = block.pContext;
        return answer;
    }
    // Null before Begin and after End, so check it before following the pointer.
    FAX_JOB_CONTEXT* context() const { return static_cast<FAX_JOB_CONTEXT*>(m_pContext); }
    // The pointers are borrowed from the folder, not owned, and an entry that is not a COutgoing
    // appears as null.
    std::vector<COutgoing*> outbox()
    {
        std::vector<COutgoing*> messages;
        CFolder* folder = m_pMailbox->GetFolder(CFolder::kOutbox);
        // GetNextMessage moves pos on, which is why the loop has no step of its own.
        for (auto pos = folder->GetFirstMessagePosition(); pos != CFolder::kEnd;)
            messages.push_back(dynamic_cast<COutgoing*>(folder->GetNextMessage(pos)));
        return messages;
    }
    // The document name is fixed as "Report"; the tests look for it in the message's subject and
    // in the panel's error text.
    FAX_JOB_FILES jobFiles(const QString& fax, const QString& text)
    {
        FAX_JOB_FILES files{};
        CopyToField(files.szDocumentName, "Report");
        CopyToField(files.szTextFile, text.toStdString());
        CopyToField(files.szFaxFile, fax.toStdString());
        return files;
    }

    ScriptedChooser m_chooser;
    void* m_pContext = nullptr;
    CMailboxDoc* m_pMailbox = nullptr;
};

} // namespace

TEST_F(FaxPrinterCallbackTest, AChosenJobBecomesAnOutboxFaxAndACancelledOneMakesNothing)
{
    const QString fax = m_dir.Path("job.tif");
    ASSERT_TRUE(
        CFaxTiffWriter::Write(fax, {CFaxImage::Blank(FaxResolution::Fine, 400)}, FaxCompression::G4)
            .ok());
    const QString text = m_dir.Path("job.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Report\n");
    file.close();

    // Ended before its recipients were chosen: the context goes, no list touched.
    EXPECT_EQ(request(kFaxJobBegin), kFaxAnswerBegun);
    // The context is dereferenced next, so a null one has to stop the test here.
    ASSERT_NE(context(), nullptr);
    // -1 stands for no mailbox chosen yet.
    EXPECT_EQ(context()->idMailbox, -1);
    EXPECT_EQ(request(kFaxJobEnd), kFaxAnswerEnded);
    EXPECT_EQ(context(), nullptr);

    // Cancelled: the job's files make no message.
    EXPECT_EQ(request(kFaxJobBegin), kFaxAnswerBegun);
    m_chooser.m_bChoose = false;
    FAX_RECIPIENT_REQUEST parent{};
    EXPECT_EQ(request(kFaxJobRecipients, &parent), kFaxAnswerCancelled);
    FAX_JOB_FILES files = jobFiles(fax, text);
    // The job was not ended by the cancel, so this goes to the same context, which still has no
    // mailbox to put a message in. The choices below continue that job as well.
    EXPECT_EQ(request(kFaxJobFiles, &files), kFaxAnswerNoMailbox);
    EXPECT_TRUE(outbox().empty());

    // Chosen twice (the second choice replaces the first), then made; the chooser names the
    // printed document.
    m_chooser.m_bChoose = true;
    CopyToField(parent.szDocumentName, "Report");
    parent.dwPages = 3;
    EXPECT_EQ(request(kFaxJobRecipients, &parent), kFaxAnswerRecipientsChosen);
    EXPECT_EQ(request(kFaxJobRecipients, &parent), kFaxAnswerRecipientsChosen);
    // The mailbox offered to the chooser is the one the panel is showing.
    EXPECT_EQ(m_chooser.m_dwShownMailbox, m_panel.m_dwShownMailbox);
    EXPECT_EQ(m_chooser.m_document.strTitle, "Report");
    EXPECT_EQ(m_chooser.m_document.dwPages, 3u);
    // Two choices of one recipient each leave 1, not 2, which shows that the list was replaced
    // rather than appended to.
    ASSERT_EQ(context()->pRecipients->size(), 1u);
    EXPECT_EQ(request(kFaxJobFiles, &files), kFaxAnswerMessageMade);
    EXPECT_EQ(context()->pRecipients, nullptr) << "the recipients moved into the message";
    EXPECT_EQ(request(kFaxJobEnd), kFaxAnswerEnded);

    const std::vector<COutgoing*> messages = outbox();
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(messages.size(), 1u);
    const COutgoing& message = *messages.front();
    EXPECT_EQ(message.GetSubject(), "Report");
    EXPECT_EQ(message.m_OutgoingRec.strText, "See the figures");
    ASSERT_EQ(message.GetRecipients().size(), 1u);
    EXPECT_EQ(message.GetRecipients().front()->m_strAddress, "5550150");
    EXPECT_EQ(message.GetRecipients().front()->m_wStatus, COutgoing::kStatusQueued);
    ASSERT_EQ(message.GetChildList().size(), 1u);
    const auto* part = dynamic_cast<const CDocFile*>(message.GetChildList().front().get());
    ASSERT_NE(part, nullptr);
    DOC_RECORD record;
    part->GetDocRecordCopy(record);
    EXPECT_NE(record.strFaxFilename, fax.toStdString()) << "a copy in the mailbox";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(record.strFaxFilename)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(record.strDocFilename2)));
}

TEST_F(FaxPrinterCallbackTest, AJobWhosePagesAreMissingIsRefusedAndLeavesNoOutboxEntry)
{
    EXPECT_EQ(request(kFaxJobBegin), kFaxAnswerBegun);
    FAX_RECIPIENT_REQUEST parent{};
    EXPECT_EQ(request(kFaxJobRecipients, &parent), kFaxAnswerRecipientsChosen);
    FAX_JOB_FILES files = jobFiles(m_dir.Path("gone.tif"), m_dir.Path("gone.txt"));
    EXPECT_EQ(request(kFaxJobFiles, &files), CFaxDriverCallback::kAnswerFilesMissing);
    // A repeated request in the same job must not succeed either; which refusal it gets is left
    // open.
    EXPECT_NE(request(kFaxJobFiles, &files), kFaxAnswerMessageMade);
    EXPECT_EQ(request(kFaxJobEnd), kFaxAnswerEnded);
    EXPECT_TRUE(outbox().empty());
    // The name in the error comes from the files request, as the recipients request above left its
    // document name empty.
    EXPECT_TRUE(m_panel.has("error The document Report printed to the Kexora fax printer could "
                            "not be made into a fax: its pages are missing. Print it again."));
    // No fax image may stay behind in mailbox 1's directory after the refusal.
    const QStringList left = QDir(m_dir.Path("data/00000001.mbx")).entryList({"*.TIF"});
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// A mailbox set up where the shipped cover pages were (a build tree since removed, another
// prefix) keeps its cover page by name; one that is found nowhere is reported, not dropped
// unnoticed.
TEST_F(FaxPrinterCallbackTest, AStoredCoverPageFollowsTheShippedOnesAndOneFoundNowhereIsReported)
{
    // The cover pages where this program finds them now.
    const std::string shipped =
        DefaultCoverPagePath(m_app->GetSettings(), "Default Cover Page.kxp");
    // Opening a file for writing does not create its directory, so that is made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(shipped)).path()));
    QFile page(QString::fromStdString(shipped));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    const std::string gone = m_dir.Path("gone/share/kexora-program/coverpages/").toStdString();
    struct Case
    {
        // The stored path, the path the chooser should be offered, and whether it should be ticked
        // for use. Both stored paths lie in a directory that is never created. "Default Cover
        // Page.kxp" exists among the shipped pages, so the shipped path is offered with TRUE;
        // "Letterhead.kxp" does not, so its stored path is offered unchanged with FALSE.
        std::string stored;
        std::string offered;
        BOOL used;
    } cases[] = {
        {gone + "Default Cover Page.kxp", shipped, TRUE},
        {gone + "Letterhead.kxp", gone + "Letterhead.kxp", FALSE},
    };
    FAX_RECIPIENT_REQUEST parent{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Cleared so that an error logged for one case cannot count for the next.
        m_panel.m_log.clear();
        m_pMailbox->SetDefaultCoverPage(c.stored);
        EXPECT_EQ(request(kFaxJobBegin), kFaxAnswerBegun);
        EXPECT_EQ(request(kFaxJobRecipients, &parent), kFaxAnswerRecipientsChosen);
        EXPECT_EQ(request(kFaxJobEnd), kFaxAnswerEnded);
        EXPECT_EQ(m_chooser.m_strCoverPage, c.offered);
        EXPECT_EQ(m_chooser.m_bUseCoverPage, c.used);
        // Checks both directions: the error must appear for the page found nowhere and must be
        // absent for the one that was found.
        EXPECT_EQ(m_panel.has("error The cover page " + c.stored +
                              " cannot be found. Choose a cover page in the Recipients dialog, or "
                              "the fax goes without one."),
                  !c.used);
    }
}

TEST_F(FaxPrinterCallbackTest, KexoraPrintOfAPdfLeavesAnOutboxFaxToTheChosenRecipient)
{
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    m_app->GetFaxPrinter().SetFaxDriverCallback(&CFaxDriverCallback::Callback);
    ASSERT_TRUE(m_app->GetFaxPrinter().RegisterFaxDriverClient());
    const QString pdf = m_dir.Path("letter.pdf");
    {
        // The inner scope destroys the painter and then the writer, so the PDF is complete before
        // it is printed.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.fillRect(QRect(200, 200, 2000, 400), Qt::black);
    }
    auto print = [&](const QString& file) {
        QProcess intake;
        intake.start(KX_PRINT_PROGRAM, {"--title", "Letter", file});
        // On a timeout the expectation fails but the lambda still returns, and QProcess's
        // destructor kills the program.
        EXPECT_TRUE(kx::test::waitFor([&] { return intake.state() == QProcess::NotRunning; }, 60s));
        return intake.exitCode();
    };
    EXPECT_EQ(print(pdf), 0);
    // The program's exit does not promise that the message is already in the Outbox, so the test
    // waits for it; the wait is fatal because front() follows.
    ASSERT_TRUE(kx::test::waitFor([&] { return outbox().size() == 1; }, 30s));
    EXPECT_EQ(outbox().front()->GetSubject(), "Letter");
    EXPECT_EQ(outbox().front()->GetRecipients().front()->m_strName, "Bureau");

    EXPECT_NE(print(m_dir.Path("missing.pdf")), 0);
    // Expected to run its full 500 ms: a single look straight after the exit could miss a message
    // that arrives late.
    EXPECT_FALSE(kx::test::waitFor([&] { return outbox().size() > 1; }, 500ms));
}
