// The mailbox-properties sheet on a real mailbox, and the modem warning.
#include "MailboxSheetFixture.h"
#include "platform/faxutil/PrinterQueues.h"
#include "platform/media/QRVApp.h"
#include "platform/sound/SoundFileWriter.h"
#include "platform/tapi/CTapiLocation.h"
#include "resources/module/DialogIds.h"
#include "resources/module/MailboxSheetIds.h"
#include "resources/module/OptionsIds.h"
#include "settings/CModemWarningDlg.h"
#include "store/CMailboxIndex.h"
#include "store/MailboxPassword.h"
#include "tests/support/EditRecord.h"
#include "tests/support/FakeSoundDevice.h"

// Runs the whole properties sheet on mailbox 7, with its sender and greeting pages, and the modem
// warning as a dialog of its own. A script works on the sheet while it is modal; changes count
// once OK has accepted the pages, and the tests then look at the mailbox index or at the mailbox
// reopened by Reload(). A dialog opened from within a script blocks the click that opened it, so
// its answer has to be queued beforehand. The greeting tests create their sound files first,
// because OK refuses a greeting that is missing.
TEST_F(MailboxSheetTest, OkStoresTheSenderAndTheNameIntoTheMailboxFileAndItsIndex)
{
    const INT_PTR result = RunMailboxSheet([](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Text(IDC_SND_NUMBER), "7");
        EXPECT_EQ(sheet.Text(IDC_SND_MAILBOX_NAME), "Anna");
        EXPECT_EQ(sheet.Text(IDC_SND_NAME), "Anna Berg");
        EXPECT_EQ(sheet.Text(IDC_SND_EMAIL), "anna@example.org");
        // Revert is grey on a fresh sheet and must be checked before the first Type, which enables
        // it.
        EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
        EXPECT_TRUE(sheet.Control(ID_APPLY_NOW)->isHidden());
        sheet.Type(IDC_SND_MAILBOX_NAME, "Anna's box");
        // The ampersand has to come back as an ordinary character, not be taken for a keyboard
        // shortcut mark.
        sheet.Type(IDC_SND_COMPANY, "Berg & Co");
        EXPECT_TRUE(sheet.Enabled(IDC_MBX_REVERT));
        sheet.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Asked before Reload(), so the new name must have reached the index through OK itself and not
    // through reopening the mailbox.
    EXPECT_EQ(m_app->GetMailboxIndex()->GetMailboxName(7), "Anna's box");
    CMailboxDoc& doc = Reload();
    EXPECT_EQ(doc.GetRecordPtr()->strUserName, "Anna's box");
    EXPECT_EQ(doc.GetOwner().strCompany, "Berg & Co");
    // A field the user did not touch survives when the sender data is written back.
    EXPECT_EQ(doc.GetOwner().strEmail, "anna@example.org");
}

TEST_F(MailboxSheetTest, CancelLeavesTheMailboxAsItWas)
{
    RunMailboxSheet([](SheetDriver& sheet) {
        sheet.Type(IDC_SND_MAILBOX_NAME, "Other");
        sheet.Type(IDC_SND_NAME, "Somebody");
        sheet.Click(IDCANCEL);
    });
    EXPECT_EQ(m_app->GetMailboxIndex()->GetMailboxName(7), "Anna");
    EXPECT_EQ(m_doc->GetOwner().strName, "Anna Berg");
}

TEST_F(MailboxSheetTest, DefaultsComeFromTheOwnerRecordAndRevertRestoresTheMailbox)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> owner;
        // The address expected from the registry values of the row, with the line break as it is
        // stored.
        const char* address;
    };
    // Missing parts leave their separators behind: a street alone is followed by a line break and
    // a space, a city alone by a comma and two spaces. A ZIP code alone has nothing in front of
    // it.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"Street", "Main Street 4"}}, "Main Street 4\r\n "},
        {{{"Street", ""}, {"ZipCode", "62701"}}, "62701"},
        {{{"City", "Springfield"}, {"ZipCode", ""}}, "Springfield,  "},
        {{{"Street", "Main Street 4"},
          {"City", "Springfield"},
          {"State", "IL"},
          {"ZipCode", "62701"}},
         "Main Street 4\r\nSpringfield, IL 62701"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The registry keeps the values of the previous row, so all four parts are emptied before
        // the row sets its own.
        Owner({{"Street", ""}, {"City", ""}, {"State", ""}, {"ZipCode", ""}});
        Owner(c.owner);
        Owner({{"FirstName", "Carl"}, {"LastName", "Doe"}, {"EmailAddress", "carl@example.org"}});
        RunMailboxSheet([&](SheetDriver& sheet) {
            sheet.Click(IDC_MBX_DEFAULTS);
            // The edit field gives its line breaks as a single \n, so the expected text is
            // converted before comparing.
            EXPECT_EQ(sheet.Text(IDC_SND_ADDRESS),
                      QString::fromStdString(c.address).replace("\r\n", "\n").toStdString());
            EXPECT_NE(sheet.Text(IDC_SND_NAME).find("Carl"), std::string::npos);
            // Never the e-mail address, nor the mailbox's own name.
            EXPECT_EQ(sheet.Text(IDC_SND_EMAIL), "");
            EXPECT_EQ(sheet.Text(IDC_SND_MAILBOX_NAME), "Anna");
            EXPECT_TRUE(sheet.Enabled(IDC_MBX_REVERT));
            // The run ends without OK, which keeps "Anna Berg" in the mailbox for the next row.
            sheet.Click(IDC_MBX_REVERT);
            EXPECT_EQ(sheet.Text(IDC_SND_NAME), "Anna Berg");
            EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
        });
    }
}

TEST_F(MailboxSheetTest, TheModemWarningStartsClearedAndCountsOnlyAfterOk)
{
    // The box is ticked in both runs; only the button differs. Cancel must leave the flag FALSE in
    // spite of the tick.
    const std::vector<std::pair<int, BOOL>> runs = {{IDCANCEL, FALSE}, {IDOK, TRUE}};
    for (const auto& run : runs) {
        const int button = run.first;
        const BOOL dontWarn = run.second;
        CModemWarningDlg dlg;
        // Queued before DoModal, which does not return until the window is closed.
        WhenModal([&] {
            ASSERT_TRUE(kx::test::waitFor([] { return QApplication::activeModalWidget(); }));
            SheetDriver window(*QApplication::activeModalWidget());
            EXPECT_FALSE(window.Checked(IDC_MODEM_DONT_WARN));
            window.Click(IDC_MODEM_DONT_WARN);
            window.Click(button);
        });
        EXPECT_EQ(dlg.DoModal(), button);
        EXPECT_EQ(dlg.m_bDontWarnAgain, dontWarn);
    }
}

TEST_F(MailboxSheetTest, TheGreetingPageKeepsThePasswordHashedAndDefaultsClearIt)
{
    EditRecord(*m_doc, [&](MAILBOX_RECORD& r) {
        r.bPasswordLocal = TRUE;
        // The record holds a hash and not the password, so the test has to store one as well.
        r.strPassword = MakePasswordHash("1234");
    });
    const std::string greeting = m_doc->GetRecordPtr()->strMailboxDir + "hello.wav";
    // An empty file will do: OK further down accepts the page with it.
    QFile(QString::fromStdString(greeting)).open(QIODevice::WriteOnly);
    EditRecord(*m_doc, [&](MAILBOX_RECORD& r) { r.strGreetingFilename = greeting; });

    // A new password through the dialog: typed twice, kept as the store's hash.
    RunMailboxSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Greeting"));
        EXPECT_TRUE(sheet.Checked(IDC_GRT_PASSWORD_LOCAL));
        // Shown from the data folder, kept whole.
        EXPECT_EQ(sheet.Text(IDC_GRT_FILE), greeting.substr(m_app->GetDefaultDir().size()));
        // Has to be queued before the button is clicked, and waits for a window without a tab bar
        // so as not to type into the sheet.
        QTimer::singleShot(0, [] {
            ASSERT_TRUE(kx::test::waitFor([] {
                return QApplication::activeModalWidget() &&
                       !QApplication::activeModalWidget()->findChild<QTabBar*>();
            }));
            SheetDriver password(*QApplication::activeModalWidget());
            // One window asks for both entries, so the same driver serves the two rounds: the
            // password, then its repetition.
            for (int step = 0; step < 2; ++step) {
                password.Type(IDC_PASSWORD_EDIT, "5678");
                password.Click(IDOK);
            }
        });
        sheet.Click(IDC_GRT_CHANGE_PASSWORD);
        EXPECT_TRUE(sheet.Enabled(IDC_MBX_REVERT));
        sheet.Click(IDOK);
    });
    // The hash is compared through ComparePassword. Reload() comes first, so the m_doc in the next
    // lines is already the reopened mailbox.
    EXPECT_TRUE(ComparePassword(Reload().GetRecordPtr()->strPassword, "5678"));
    EXPECT_EQ(m_doc->GetRecordPtr()->strGreetingFilename, greeting);
    EXPECT_NE(m_doc->GetRecordPtr()->strPassword, "5678");

    // A missing greeting keeps the page; Defaults then OK clears the password and takes the
    // mailbox's own default greeting.
    QFile(QString::fromStdString(m_doc->GetRecordPtr()->strMailboxDir +
                                 "Default Mailbox Greeting.wav"))
        .open(QIODevice::WriteOnly);
    RunMailboxSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Greeting"));
        sheet.Type(IDC_GRT_FILE, greeting + ".gone");
        sheet.Click(IDOK);
        EXPECT_TRUE(sheet.IsOpen());
        // Defaults also replaces the missing path by the default greeting created above, which is
        // why the second OK goes through.
        sheet.Click(IDC_MBX_DEFAULTS);
        EXPECT_FALSE(sheet.Checked(IDC_GRT_PASSWORD_LOCAL));
        EXPECT_TRUE(sheet.Checked(IDC_GRT_PASSWORD_PHONE));
        sheet.Click(IDOK);
        EXPECT_FALSE(sheet.IsOpen());
    });
    ASSERT_FALSE(m_boxes.Shown().empty());
    EXPECT_EQ(m_boxes.Shown()[0].nTextId, static_cast<UINT>(IDS_GRT_FILE_MISSING));
    CMailboxDoc& doc = Reload();
    // A cleared password is stored as an empty text, not as the hash of one.
    EXPECT_EQ(doc.GetRecordPtr()->strPassword, "");
    EXPECT_FALSE(doc.GetRecordPtr()->bPasswordLocal);
    EXPECT_EQ(doc.GetRecordPtr()->strGreetingFilename,
              doc.GetRecordPtr()->strMailboxDir + "Default Mailbox Greeting.wav");
}

// GoogleTest skips names that start with DISABLED_ unless told to run them. This one saves a
// picture of each page for a person to look at.
TEST_F(MailboxSheetTest, DISABLED_SaveScreenshots)
{
    ASSERT_TRUE(m_app->StartTelephony());
    kx::InstallPrinterQueueSource([] {
        return std::vector<kx::PrinterQueue>{{"Office", "HP"}, {"Kexora Fax", "Kexora Fax"}};
    });
    CTapiLocation location;
    location.SetPermanentLocationId(1);
    location.SetCountryCode(44);
    // The location must be saved before its id can be made the current one.
    ASSERT_TRUE(location.Save().ok());
    ASSERT_TRUE(CTapiLocation::SetCurrentLocationId(1).ok());
    EditRecord(*m_doc, [&](MAILBOX_RECORD& r) {
        r.bAutoPrint = TRUE;
        r.strPrinter = "Office";
        r.strPagerText = "0815";
        r.strPagerNumber = "+44  (020) 794-6000";
        r.bPagerNotifyVoice = TRUE;
    });
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\FaxAnnotation", "Annotation",
                                             std::array<BYTE, 4>{1, 0, 0, 0}));
    const QByteArray out = qgetenv("KX_SCREENSHOT_DIR");
    // Without the environment variable the pictures go to the working directory.
    const QString dir = QString::fromUtf8(out.isEmpty() ? "." : out);
    RunMailboxSheet([&](SheetDriver& sheet) {
        const QStringList captions = sheet.Captions();
        for (int i = 0; i < captions.size(); ++i) {
            ASSERT_TRUE(sheet.Page(captions[i]));
            // Lets the page just selected lay itself out and paint before it is captured.
            QApplication::processEvents();
            EXPECT_TRUE(QApplication::activeModalWidget()->grab().save(
                dir + QStringLiteral("/mailbox-%1.png").arg(i)));
        }
    });
    // This fixture sets up no printer list, so the test takes back the one it installed.
    kx::InstallPrinterQueueSource({});
}

TEST_F(MailboxSheetTest, LeavingTheGreetingPageStopsThePlayingGreetingBeforeItsCheck)
{
    kx::test::FakeSoundDevice sound;
    ASSERT_TRUE(m_app->StartTelephony());
    // The sound device is a local object. It is taken away again in the last line, before it goes
    // out of scope.
    m_app->GetMediaApp()->SetSoundDevice(&sound);
    const std::string greeting = m_doc->GetRecordPtr()->strMailboxDir + "hello.wav";
    {
        auto writer = kx::sound::SoundFileWriter::create(greeting, kx::sound::RecordFormat::Pcm16);
        ASSERT_TRUE(writer.ok());
        // This greeting is really played, so it needs samples: 8000 of them, all 1000. The block
        // ends the writer before the page opens the file.
        ASSERT_TRUE(writer.value()->write(std::vector<std::int16_t>(8000, 1000)).ok());
        ASSERT_TRUE(writer.value()->commit().ok());
    }
    EditRecord(*m_doc, [&](MAILBOX_RECORD& r) { r.strGreetingFilename = greeting; });
    RunMailboxSheet([&](SheetDriver& sheet) {
        ASSERT_TRUE(sheet.Page("Greeting"));
        // The button's caption is kept because it changes during playback; its return shows that
        // the page knows the sound has stopped.
        const std::string play = sheet.Text(IDC_GRT_PLAY);
        sheet.Click(IDC_GRT_PLAY);
        // An assertion, since the rest of the script means nothing unless the greeting is playing.
        ASSERT_NE(sound.playing, nullptr);
        EXPECT_NE(sheet.Text(IDC_GRT_PLAY), play);
        // The file goes missing while it plays: OK stops it, then refuses the page.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(greeting)));
        sheet.Click(IDOK);
        EXPECT_TRUE(sheet.IsOpen());
        EXPECT_EQ(sound.playing, nullptr);
        EXPECT_EQ(sheet.Text(IDC_GRT_PLAY), play);
    });
    // Exactly one message: stopping the sound reports nothing of its own about the missing file.
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_GRT_FILE_MISSING});
    m_app->GetMediaApp()->SetSoundDevice(nullptr);
}
