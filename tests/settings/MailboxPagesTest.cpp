// The message-handling and fax pages of the mailbox sheet, on a real mailbox.
#include "MailboxSheetFixture.h"
#include "platform/faxutil/PrinterQueues.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/FaxPrinterIds.h"
#include "resources/module/MailboxSheetIds.h"
#include "store/CMsgAddress.h"
#include "store/CStoreContext.h"
#include "tests/support/EditRecord.h"

#include <QComboBox>
#include <array>

namespace {

// Drives the Messages and Fax pages of the sheet for mailbox 7 and checks what they show, refuse
// and store. A test puts its starting values into the open record with EditRecord, runs a script
// on one page through RunOnPage, then reads the outcome. After Cancel it looks at m_doc as it
// stands; after OK it calls Reload(), which reopens the mailbox and points m_doc at the new
// document. Ok() gives a message id and whether the sheet closed, so 0 with true means the page
// was accepted. The Messages tests also work on a fixed printer list.
class MessagePageTest : public MailboxSheetTest
{
protected:
    void SetUp() override
    {
        MailboxSheetTest::SetUp();
        // Two of the four queues are fax queues. "Front desk" gives itself away only by its second
        // string, written in capitals, so the page must compare that string without regard to case
        // to leave it out.
        kx::InstallPrinterQueueSource([] {
            return std::vector<kx::PrinterQueue>{{"Office", "HP LaserJet 4"},
                                                 {"Kexora Fax", "Kexora Fax"},
                                                 {"Front desk", "KEXORA FAX"},
                                                 {"Lab", "Canon iR"}};
        });
    }
    void TearDown() override
    {
        // An empty source takes the place of the fixed list, so that the list does not reach into
        // the tests that run afterwards.
        kx::InstallPrinterQueueSource({});
        MailboxSheetTest::TearDown();
    }
    // Returns the entries of the drop-down list, not the text shown in the field, which may name a
    // printer that is not among them.
    static QStringList Items(SheetDriver& sheet, int id)
    {
        QStringList items;
        auto* combo = qobject_cast<QComboBox*>(sheet.Control(id));
        // If the control is no combo box the cast gives null, the loop does not run, and the empty
        // list fails the caller's comparison instead of crashing.
        for (int i = 0; combo && i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // The assertion leaves this helper only; the calling script goes on. A text that is not in the
    // list gives index -1, which clears the selection, so a wrong name shows up in the caller's
    // later checks.
    static void Select(SheetDriver& sheet, int id, const QString& text)
    {
        auto* combo = qobject_cast<QComboBox*>(sheet.Control(id));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText(text));
    }
    // Builds the address from the id alone and does not look here whether such a mailbox exists.
    // The forwarding test uses this to get an address for mailbox 12, which it has not created.
    CForwardAddress ToMailbox(DWORD id, const std::string& name) const
    {
        CForwardAddress address;
        address.m_dwType = CMsgAddress::kTypeMailbox;
        address.m_strAddress = FormatMailboxAddress(m_app->GetStoreContext(), id);
        address.m_strName = name;
        return address;
    }
};

using FaxPageTest = MailboxSheetTest;

} // namespace

TEST_F(MessagePageTest, ShowsTheMailboxValuesListsNoFaxPrinterAndStoresOnOk)
{
    AddMailbox(8, "Bert");
    EditRecord(*m_doc, [&](MAILBOX_RECORD& record) {
        record.bAutoForward = TRUE;
        record.addrForward = ToMailbox(8, "Bert");
        record.bDeleteAfterForward = TRUE;
        record.bAutoPrint = TRUE;
        record.strPrinter = "Gone printer";
        // Both reserved texts are filled so that the check after OK can tell emptied from never
        // set.
        record.strReserved1 = "before";
        record.strReserved2 = "after";
        record.bLimitMessageLength = TRUE;
        record.wMaxMessageLength = 300;
    });
    // The recording quality is set on the document and not through the record, so it is also read
    // back on its own at the end.
    m_doc->SetRecordQuality("GSM 6.10, 8.000 kHz, Mono");

    RunOnPage("Messages", [&](SheetDriver& sheet) {
        // "Kexora Fax" and "Front desk" are left out, and the stored printer is not added to the
        // list although the field shows it.
        EXPECT_EQ(Items(sheet, IDC_MSG_PRINTER), (QStringList{"Office", "Lab"}));
        // A printer that is gone stays as it was stored.
        EXPECT_EQ(sheet.Text(IDC_MSG_PRINTER), "Gone printer");
        EXPECT_EQ(sheet.Text(IDC_MSG_FORWARD_NAME), "Bert");
        EXPECT_TRUE(sheet.Checked(IDC_MSG_FORWARD));
        EXPECT_TRUE(sheet.Checked(IDC_MSG_DELETE_AFTER_FORWARD));
        EXPECT_TRUE(sheet.Checked(IDC_MSG_PRINT));
        EXPECT_FALSE(sheet.Checked(IDC_MSG_DELETE_AFTER_PRINT));
        EXPECT_EQ(sheet.Text(IDC_MSG_QUALITY), "GSM 6.10, 8.000 kHz, Mono");
        EXPECT_EQ(sheet.Text(IDC_MSG_LIMIT_LENGTH), "300");
        // Another printer alone is no change; the switches are.
        Select(sheet, IDC_MSG_PRINTER, "Lab");
        // This has to be checked before the clicks below, because they enable Revert and would
        // hide a change wrongly reported for the printer.
        EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
        // A click toggles: deleting after printing goes from off to on, and forwarding in the next
        // line from on to off.
        sheet.Click(IDC_MSG_DELETE_AFTER_PRINT);
        sheet.Click(IDC_MSG_FORWARD);
        EXPECT_TRUE(sheet.Enabled(IDC_MBX_REVERT));
        // With forwarding off, the controls that depend on it are greyed, but their values stay
        // and are stored.
        EXPECT_FALSE(sheet.Enabled(IDC_MSG_FORWARD_CHOOSE));
        EXPECT_FALSE(sheet.Enabled(IDC_MSG_DELETE_AFTER_FORWARD));
        Select(sheet, IDC_MSG_QUALITY, "CCITT A-Law, 8.000 kHz, 8 Bit, Mono");
        sheet.Click(IDC_MSG_LIMIT);
        EXPECT_FALSE(sheet.Enabled(IDC_MSG_LIMIT_LENGTH));
        sheet.Click(IDOK);
    });
    // The reference points into the document that Reload() has just opened, so it must not be used
    // after another Reload().
    const MAILBOX_RECORD& stored = *Reload().GetRecordPtr();
    EXPECT_FALSE(stored.bAutoForward);
    // The address outlives the switch: forwarding is off now, yet Bert is still there when the
    // user turns it on again.
    EXPECT_EQ(stored.addrForward.m_strName, "Bert");
    EXPECT_TRUE(stored.bAutoPrint);
    // "Lab" did not enable Revert, but OK stores the printer shown all the same.
    EXPECT_EQ(stored.strPrinter, "Lab");
    EXPECT_TRUE(stored.bDeleteAfterPrint);
    EXPECT_FALSE(stored.bLimitMessageLength);
    // The greyed length field still gives its number, so 300 is stored beside a limit that is off.
    EXPECT_EQ(stored.wMaxMessageLength, 300);
    EXPECT_EQ(stored.strReserved1, "");
    EXPECT_EQ(stored.strReserved2, "");
    EXPECT_EQ(m_doc->GetRecordQuality(), "CCITT A-Law, 8.000 kHz, 8 Bit, Mono");
}

TEST_F(MessagePageTest, AnUnshownPageStoresWhatItLoadedAndCancelStoresNothing)
{
    EditRecord(*m_doc, [&](MAILBOX_RECORD& record) {
        record.bAutoPrint = TRUE;
        record.strPrinter = "Office";
        // 42 differs from the 180 that Defaults puts in, so a page that stored defaults in place
        // of loaded values would be noticed.
        record.wMaxMessageLength = 42;
        record.strReserved1 = "before";
    });

    RunOnPage("Messages", [&](SheetDriver& sheet) {
        sheet.Click(IDC_MSG_PRINT);
        sheet.Type(IDC_MSG_LIMIT_LENGTH, "500");
        sheet.Click(IDCANCEL);
    });
    // Read without Reload(), since Cancel must leave even the open document untouched, not just
    // its file.
    EXPECT_TRUE(m_doc->GetRecordPtr()->bAutoPrint);
    EXPECT_EQ(m_doc->GetRecordPtr()->wMaxMessageLength, 42);
    EXPECT_EQ(m_doc->GetRecordPtr()->strReserved1, "before");

    // OK from the first page: the length outside the limits is not checked, only kept.
    RunMailboxSheet([](SheetDriver& sheet) { sheet.Click(IDOK); });
    const MAILBOX_RECORD& stored = *Reload().GetRecordPtr();
    EXPECT_TRUE(stored.bAutoPrint);
    EXPECT_EQ(stored.strPrinter, "Office");
    EXPECT_EQ(stored.wMaxMessageLength, 42);
    // OK empties the reserved text even though the Messages page was not opened.
    EXPECT_EQ(stored.strReserved1, "");
}

TEST_F(MessagePageTest, DefaultsThenRevertRestoresTheMailbox)
{
    // Defaults takes the printer from the system's default printer. It is set to "Office" so that
    // it differs from the stored "Lab".
    ASSERT_TRUE(kxhelpSetDefaultPrinter("Office"));
    EditRecord(*m_doc, [&](MAILBOX_RECORD& r) {
        r.bAutoPrint = TRUE;
        r.strPrinter = "Lab";
        r.wMaxMessageLength = 42;
    });
    RunOnPage("Messages", [&](SheetDriver& sheet) {
        sheet.Click(IDC_MBX_DEFAULTS);
        EXPECT_FALSE(sheet.Checked(IDC_MSG_PRINT));
        EXPECT_EQ(sheet.Text(IDC_MSG_PRINTER), "Office");
        EXPECT_EQ(sheet.Text(IDC_MSG_LIMIT_LENGTH), "180");
        EXPECT_TRUE(sheet.Checked(IDC_MSG_LIMIT));
        // Revert goes back to the values of the mailbox, here 42 and "Lab", and then greys itself
        // because the page matches them again.
        sheet.Click(IDC_MBX_REVERT);
        EXPECT_TRUE(sheet.Checked(IDC_MSG_PRINT));
        EXPECT_EQ(sheet.Text(IDC_MSG_PRINTER), "Lab");
        EXPECT_EQ(sheet.Text(IDC_MSG_LIMIT_LENGTH), "42");
        EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
    });

    // The fax printer as the default printer is no printer for new messages.
    ASSERT_TRUE(kxhelpSetDefaultPrinter("Kexora Fax"));
    // With no printer stored the page falls back on the default printer, which is now the fax
    // printer, and so shows none. Automatic printing is still on from the first half, and OK
    // refuses the page.
    EditRecord(*m_doc, [](MAILBOX_RECORD& r) { r.strPrinter.clear(); });
    RunOnPage("Messages", [&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Text(IDC_MSG_PRINTER), "");
        // The id is cast to UINT so that both pairs have the same type.
        EXPECT_EQ(Ok(sheet), std::make_pair(UINT(IDS_MSG_NO_PRINTER), false));
    });
}

TEST_F(MessagePageTest, TheLengthLimitIsCheckedOnlyWhileItCounts)
{
    struct Case
    {
        bool limit;
        const char* length;
        // The message expected from OK; 0 stands for a page that is accepted and a sheet that
        // closes.
        UINT message;
    };
    // With the limit on, 10 to 600 are accepted, both ends included. With it off the number need
    // only fit the 16-bit field of the record: 65535 passes, while 65536 would wrap to 0 and is
    // refused, as is -1.
    const Case cases[] = {
        {true, "9", IDS_MSG_LENGTH_RANGE},
        {true, "10", 0},
        {true, "600", 0},
        {true, "601", IDS_MSG_LENGTH_RANGE},
        {false, "9", 0},
        {false, "601", 0},
        {false, "65535", 0},
        {false, "65536", IDS_MSG_LENGTH_RANGE},
        {false, "-1", IDS_MSG_LENGTH_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + (c.limit ? " limited" : " not limited"));
        RunOnPage("Messages", [&](SheetDriver& sheet) {
            // Both controls are set in each row, since an accepted row leaves its own values in
            // the mailbox for the next one.
            sheet.Check(IDC_MSG_LIMIT, c.limit);
            sheet.Type(IDC_MSG_LIMIT_LENGTH, c.length);
            EXPECT_EQ(Ok(sheet), std::make_pair(c.message, c.message == 0));
            // A disabled field cannot take the focus.
            if (c.message != 0 && c.limit) {
                EXPECT_EQ(sheet.FocusId(), IDC_MSG_LIMIT_LENGTH);
            }
        });
        if (c.message == 0) {
            // Accepted numbers arrive unchanged, also those outside 10 to 600 that were typed with
            // the limit off.
            EXPECT_EQ(Reload().GetRecordPtr()->wMaxMessageLength, std::stoi(c.length));
        }
    }
}

TEST_F(MessagePageTest, ForwardingNeedsAnAddressThatExistsAndDoesNotComeBack)
{
    AddMailbox(8, "Bert");
    AddMailbox(9, "Cleo");
    // Cleo forwards to this mailbox: forwarding to Cleo would go round in a loop.
    {
        CMailboxDoc* cleo = CMailboxDoc::OpenMailbox(m_app->GetStoreContext(), 9, FALSE);
        ASSERT_NE(cleo, nullptr);
        EditRecord(*cleo, [&](MAILBOX_RECORD& r) {
            r.bAutoForward = TRUE;
            r.addrForward = ToMailbox(7, "Anna");
        });
        // The address must be in Cleo's mailbox before the sheet looks for a loop, so the change
        // is marked, saved, and the mailbox closed again.
        cleo->SetModifiedFlag(TRUE);
        ASSERT_TRUE(cleo->SaveModified());
        CMailboxDoc::CloseMailbox(m_app->GetStoreContext(), 9);
    }
    struct Case
    {
        const char* name;
        CForwardAddress address;
        UINT message;
    };
    // An empty address and one of a mailbox that does not exist get the same message. The loop
    // goes 7 to 9 and back to 7, and mailbox 7 forwarding to itself counts as a loop too.
    const Case cases[] = {
        {"no address", CForwardAddress(), IDS_MSG_NO_FORWARD_ADDRESS},
        {"a deleted mailbox", ToMailbox(12, "Gone"), IDS_MSG_NO_FORWARD_ADDRESS},
        {"a loop", ToMailbox(9, "Cleo"), IDS_MSG_FORWARD_LOOP},
        {"itself", ToMailbox(7, "Anna"), IDS_MSG_FORWARD_LOOP},
        {"another mailbox", ToMailbox(8, "Bert"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forwarding is switched on again for each row, because a refused row ends by storing it
        // as off.
        EditRecord(*m_doc, [&](MAILBOX_RECORD& r) {
            r.bAutoForward = TRUE;
            r.addrForward = c.address;
        });
        RunOnPage("Messages", [&](SheetDriver& sheet) {
            EXPECT_EQ(Ok(sheet), std::make_pair(c.message, c.message == 0));
            // This leaves the script alone, not the test: the sheet has closed, so there is
            // nothing more to click.
            if (c.message == 0)
                return;
            EXPECT_EQ(sheet.FocusId(), IDC_MSG_FORWARD_CHOOSE);
            // Not forwarding, the address is not checked.
            sheet.Check(IDC_MSG_FORWARD, false);
            // The refused sheet is still open and can take a second OK. Ok() compares the number
            // of boxes before and after its click, so the earlier message is not reported again.
            EXPECT_EQ(Ok(sheet), std::make_pair(0u, true));
        });
    }
}

TEST_F(FaxPageTest, ShowsOneRetryLessThanTheMailboxHoldsAndStoresItBack)
{
    EditRecord(*m_doc, [&](MAILBOX_RECORD& record) {
        record.wFaxRetries = 3;
        record.wFaxRetryInterval = 7;
        record.bStoreSentMail = FALSE;
    });
    RunOnPage("Fax", [&](SheetDriver& sheet) {
        EXPECT_EQ(sheet.Text(IDC_FAX_RETRIES), "2");
        EXPECT_EQ(sheet.Text(IDC_FAX_INTERVAL), "7");
        EXPECT_EQ(sheet.Text(IDC_FAX_COVER_PAGE), m_strCoverPage);
        EXPECT_FALSE(sheet.Checked(IDC_FAX_STORE_SENT));
        // OK with nothing changed: the 2 shown must go back as 3. If the one were taken off on
        // loading but not added on storing, the count would shrink with each visit.
        sheet.Click(IDOK);
    });
    EXPECT_EQ(Reload().GetRecordPtr()->wFaxRetries, 3);

    // Defaults show three retries, stored as four; Revert brings back what the mailbox holds.
    const std::string other = m_strCoverPage + ".other.kxp";
    // The temporary QFile closes at the end of the statement and leaves an empty file behind,
    // which is enough for a path that exists.
    QFile(QString::fromStdString(other)).open(QIODevice::WriteOnly);
    m_doc->SetDefaultCoverPage(other);
    RunOnPage("Fax", [&](SheetDriver& sheet) {
        sheet.Click(IDC_MBX_DEFAULTS);
        EXPECT_EQ(sheet.Text(IDC_FAX_RETRIES), "3");
        // Defaults takes the installation's cover page, not the one the mailbox was just given.
        EXPECT_EQ(sheet.Text(IDC_FAX_COVER_PAGE), m_strCoverPage);
        sheet.Click(IDC_MBX_REVERT);
        EXPECT_EQ(sheet.Text(IDC_FAX_RETRIES), "2");
        EXPECT_EQ(sheet.Text(IDC_FAX_COVER_PAGE), other);
        EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
        // Revert has undone the defaults, so they are put in again for OK to store.
        sheet.Click(IDC_MBX_DEFAULTS);
        sheet.Click(IDOK);
    });
    CMailboxDoc& doc = Reload();
    EXPECT_EQ(doc.GetRecordPtr()->wFaxRetries, 4);
    EXPECT_EQ(doc.GetRecordPtr()->wFaxRetryInterval, 5);
    EXPECT_TRUE(doc.GetRecordPtr()->bStoreSentMail);
    EXPECT_EQ(doc.GetDefaultCoverPage(), m_strCoverPage);
}

TEST_F(FaxPageTest, RetriesAndIntervalAreCheckedOnlyWhileRetrying)
{
    struct Case
    {
        bool retry;
        const char* retries;
        const char* interval;
        UINT message;
        // The field that gets the focus after a refusal; 0 in the accepted rows, where it is not
        // looked at.
        int focus;
    };
    // While retrying, 1 to 100 retries and 1 to 1440 for the interval are accepted. Otherwise only
    // the 16-bit fields count: 65535 retries would be stored as 65536, which does not fit, whereas
    // an interval fails from 65536 on.
    const Case cases[] = {
        {true, "0", "5", IDS_FAX_RETRIES_RANGE, IDC_FAX_RETRIES},
        {true, "1", "1", 0, 0},
        {true, "100", "1440", 0, 0},
        {true, "101", "5", IDS_FAX_RETRIES_RANGE, IDC_FAX_RETRIES},
        {true, "5", "0", IDS_FAX_INTERVAL_RANGE, IDC_FAX_INTERVAL},
        {true, "5", "1441", IDS_FAX_INTERVAL_RANGE, IDC_FAX_INTERVAL},
        {false, "0", "0", 0, 0},
        {false, "101", "1441", 0, 0},
        {false, "65535", "5", IDS_FAX_RETRIES_RANGE, IDC_FAX_RETRIES},
        {false, "5", "65536", IDS_FAX_INTERVAL_RANGE, IDC_FAX_INTERVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.retries) + "/" + c.interval + (c.retry ? " retrying" : ""));
        RunOnPage("Fax", [&](SheetDriver& sheet) {
            sheet.Check(IDC_FAX_RETRY, c.retry);
            sheet.Type(IDC_FAX_RETRIES, c.retries);
            sheet.Type(IDC_FAX_INTERVAL, c.interval);
            EXPECT_EQ(Ok(sheet), std::make_pair(c.message, c.message == 0));
            if (c.message != 0 && c.retry) {
                EXPECT_EQ(sheet.FocusId(), c.focus);
            }
        });
        if (c.message != 0)
            continue;
        // Stored as they stand, the retries plus one.
        const MAILBOX_RECORD& stored = *Reload().GetRecordPtr();
        // The one is added with retrying off as well: "0" is stored as 1 and "101" as 102.
        EXPECT_EQ(stored.wFaxRetries, std::stoi(c.retries) + 1);
        EXPECT_EQ(stored.wFaxRetryInterval, std::stoi(c.interval));
    }
}

TEST_F(FaxPageTest, TheCoverPageMustBeAnExistingFile)
{
    // No path at all and a path to a file that was not created are refused alike.
    for (const std::string& path : {std::string(), m_strCoverPage + ".gone"}) {
        SCOPED_TRACE(path);
        RunOnPage("Fax", [&](SheetDriver& sheet) {
            sheet.Type(IDC_FAX_COVER_PAGE, path);
            EXPECT_EQ(Ok(sheet), std::make_pair(UINT(IDS_FAX_COVER_MISSING), false));
            EXPECT_EQ(sheet.FocusId(), IDC_FAX_COVER_PAGE);
        });
    }
    // Neither refused path has reached the mailbox.
    EXPECT_EQ(Reload().GetDefaultCoverPage(), m_strCoverPage);
}

TEST_F(MessagePageTest, TheForwardAddressComesFromTheRecipientDialogOnlyAfterOk)
{
    AddMailbox(8, "Bert");
    EditRecord(*m_doc, [&](MAILBOX_RECORD& r) {
        r.bAutoForward = TRUE;
        r.addrForward = ToMailbox(8, "Bert");
    });
    // Answers the recipient dialog with the button once it is up over the sheet.
    const auto answerDialog = [](int button) {
        // The timer is started before the click that opens the dialog, since that click does not
        // return until the dialog has closed. It then fires from the dialog's own event loop.
        QTimer::singleShot(0, [button] {
            // The sheet is a modal window too, but it has a tab bar. Waiting for one without a tab
            // bar keeps the click from hitting the sheet.
            ASSERT_TRUE(kx::test::waitFor([] {
                return QApplication::activeModalWidget() &&
                       !QApplication::activeModalWidget()->findChild<QTabBar*>();
            }));
            SheetDriver dialog(*QApplication::activeModalWidget());
            dialog.Click(button);
        });
    };
    RunOnPage("Messages", [&](SheetDriver& sheet) {
        answerDialog(IDCANCEL);
        sheet.Click(IDC_MSG_FORWARD_CHOOSE);
        // A cancelled dialog leaves the page unchanged.
        EXPECT_FALSE(sheet.Enabled(IDC_MBX_REVERT));
        EXPECT_EQ(sheet.Text(IDC_MSG_FORWARD_NAME), "Bert");
        // OK right away keeps the mailbox's address, now as a change of the page.
        answerDialog(IDOK);
        sheet.Click(IDC_MSG_FORWARD_CHOOSE);
        EXPECT_TRUE(sheet.Enabled(IDC_MBX_REVERT));
        EXPECT_EQ(sheet.Text(IDC_MSG_FORWARD_NAME), "Bert");
        EXPECT_EQ(Ok(sheet), std::make_pair(0u, true));
    });
    // Reading the id back from the address shows that it still leads to mailbox 8, which the name
    // alone would not prove.
    EXPECT_EQ(Reload().GetRecordPtr()->addrForward.GetMailboxId(m_app->GetStoreContext()), 8);
}

TEST_F(FaxPageTest, EditingACoverPageThatCannotBeOpenedSaysWhy)
{
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\FaxAnnotation", "Annotation",
                                             std::array<BYTE, 4>{1, 0, 0, 0}));
    // A cover page of a kind the desktop has no program for.
    {
        QFile cover(QString::fromStdString(m_strCoverPage));
        ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
        // The length is given because the data contains a zero byte, at which a plain C string
        // would end. The block closes the file before the page tries to open it.
        cover.write(QByteArray("KXCP\0\1\2\3", 8));
    }
    const std::string gone = m_strCoverPage + ".gone";
    RunOnPage("Fax", [&](SheetDriver& sheet) {
        EXPECT_TRUE(sheet.Enabled(IDC_FAX_COVER_EDIT));
        EXPECT_FALSE(sheet.Control(IDC_FAX_COVER_EDIT)->isHidden());
        // Two attempts in one run: first the existing file of an unknown kind, then a path without
        // a file. Each adds one message, in this order.
        sheet.Click(IDC_FAX_COVER_EDIT);
        sheet.Type(IDC_FAX_COVER_PAGE, gone);
        sheet.Click(IDC_FAX_COVER_EDIT);
    });
    // Builds the expected text from the same resource with the path put in, so the test also
    // covers which file the message names.
    const auto text = [](UINT id, const std::string& path) {
        return CResourceModuleStack::Process().Current().FormatString(id, {path}).value();
    };
    // Must hold before the two entries are read by index.
    ASSERT_EQ(m_boxes.Shown().size(), 2u);
    EXPECT_EQ(m_boxes.Shown()[0].strText, text(IDS_PRINT_NO_ASSOCIATION, m_strCoverPage));
    EXPECT_EQ(m_boxes.Shown()[1].strText, text(IDS_PRINT_FAILED, gone));
}
