// The local-settings page on real mailboxes: New, Properties and Delete through the mailbox
// manager, the mode and greetings stored on OK, and the mailbox files that must survive.
#include "SettingsFixture.h"
#include "SheetDriver.h"
#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "resources/module/MailboxSheetIds.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/StoreIds.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/MailboxPassword.h"
#include "store/StoreText.h"

#include <QDir>
#include <QListWidget>

namespace {

const std::string kConfig = "Default";

class LocalSettingsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Opening for writing is enough to create these files. They stay empty, and the page still
        // accepts one of them as a greeting when OK is pressed.
        for (const char* name : {"ModRing.wav", "On-Hold Music.wav",
                                 "Answering Machine Greeting.wav", "Default System Greeting.wav"}) {
            QFile file(QString::fromStdString(DataPath(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        kxhelpSetConfigLineString(kConfig, 1, "LocalPhoneNumber", "555 0100");
        // The system mailbox, as start-up makes it.
        if (!Known(0))
            MakeMailbox(0, "System");
    }

    // Two steps: CreateMailbox for the id, then AddMailbox with the finished record. Name and
    // password are filled in between, so they are there when the mailbox is added. The password
    // goes in as a hash together with its flag; an empty one leaves both fields as they were.
    void MakeMailbox(DWORD id, const char* name, const std::string& password = {})
    {
        MAILBOX_RECORD record;
        record.idMailbox = id;
        ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
        record.strUserName = name;
        if (!password.empty()) {
            record.strPassword = MakePasswordHash(password);
            record.bPasswordLocal = TRUE;
        }
        ASSERT_EQ(m_app->AddMailbox(record), 0);
    }
    CMailboxIndex& Index() { return *m_app->GetMailboxIndex(); }
    bool Known(DWORD id) { return Index().FindEntry(id) != nullptr; }
    bool DirExists(DWORD id)
    {
        return QDir(QString::fromStdString(m_app->GetMailboxPath(id))).exists();
    }

    // Runs the options sheet on its local-settings page.
    void OnLocalSettings(const std::function<void(SheetDriver&)>& script)
    {
        // Returns once the sheet has closed, so checks placed after this helper see what was
        // stored. If the page cannot be shown, the script is not run at all.
        RunOptionsSheet(m_host, SettingsAppOf(*m_app), [&](SheetDriver& sheet) {
            ASSERT_TRUE(sheet.Page("Mailboxes"));
            script(sheet);
        });
    }
    static QListWidget* List(SheetDriver& sheet)
    {
        return qobject_cast<QListWidget*>(sheet.Control(IDC_LOC_MAILBOXES));
    }
    // Finds the row by the id kept in its user data, not by position or text. An id that is not
    // listed leaves the selection where it was, and the next click would then act on that other
    // mailbox.
    static void SelectMailbox(SheetDriver& sheet, DWORD id)
    {
        QListWidget* list = List(sheet);
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toULongLong() == id)
                list->setCurrentRow(row);
    }
    // Answers the next modal window other than `current` (the mailbox sheet, the password
    // dialog) once it is up.
    static void WhenNextModal(QWidget* current, std::function<void(QWidget&)> answer)
    {
        // Has to be called before the click that opens the window, because that click blocks in
        // the window's own event loop, where this timer then fires. `current` is excluded since
        // the options sheet is itself modal and would otherwise be taken for the answer. Both
        // captures are copies, as the lambda outlives this call.
        QTimer::singleShot(0, [current, answer] {
            QWidget* window = nullptr;
            ASSERT_TRUE(kx::test::waitFor([&] {
                window = QApplication::activeModalWidget();
                return window && window != current;
            }));
            answer(*window);
        });
    }
    static void Press(QWidget& window, int id)
    {
        auto* button =
            qobject_cast<QAbstractButton*>(CDialogControls::FindControl(&window, WORD(id)));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : m_boxes.Shown())
            texts.push_back(box.strText);
        return texts;
    }
};

} // namespace

TEST_F(LocalSettingsTest, NewThenCancelRemovesTheMailboxAndNewThenOkKeepsItWithItsName)
{
    MakeMailbox(1, "Anna");
    const WORD before = Index().GetCount();
    // Read before the sheet opens. With mailboxes 0 and 1 present it is 2; the cancelled New must
    // give that id back, so that "Bert" receives it.
    const DWORD next = Index().GetFreeMailboxId();
    OnLocalSettings([&](SheetDriver& sheet) {
        const int lines = List(sheet)->count();
        WhenNextModal(QApplication::activeModalWidget(),
                      [](QWidget& mailboxSheet) { Press(mailboxSheet, IDCANCEL); });
        sheet.Click(IDC_LOC_NEW);
        // The mailbox sheet has been cancelled by the time the click returns, so the list must
        // already be back to its old length.
        EXPECT_EQ(List(sheet)->count(), lines);

        WhenNextModal(QApplication::activeModalWidget(), [](QWidget& mailboxSheet) {
            SheetDriver driver(mailboxSheet);
            driver.Type(IDC_SND_MAILBOX_NAME, "Bert");
            driver.Click(IDOK);
        });
        sheet.Click(IDC_LOC_NEW);
        EXPECT_EQ(List(sheet)->count(), lines + 1);
        EXPECT_TRUE(List(sheet)->currentItem()->text().contains("Bert"));
    });
    // The cancelled one went with its directory; the kept one took the same smallest free id.
    EXPECT_EQ(Index().GetCount(), before + 1);
    EXPECT_EQ(Index().GetMailboxName(next), "Bert");
    EXPECT_TRUE(DirExists(next));
}

TEST_F(LocalSettingsTest, DeleteRefusesTheFirstMailboxAWrongPasswordAndAMailboxInUse)
{
    MakeMailbox(1, "Anna", "1234");
    MakeMailbox(2, "Bert");
    OnLocalSettings([&](SheetDriver& sheet) {
        // Mailbox 0 cannot be deleted; a message naming its number is all that happens.
        SelectMailbox(sheet, 0);
        sheet.Click(IDC_LOC_DELETE);
        // The password dialog is cancelled.
        SelectMailbox(sheet, 1);
        WhenNextModal(QApplication::activeModalWidget(),
                      [](QWidget& password) { Press(password, IDCANCEL); });
        sheet.Click(IDC_LOC_DELETE);
        // Another holder has it open.
        CMailboxDoc* held = m_app->OpenMailbox(2, FALSE);
        ASSERT_NE(held, nullptr);
        SelectMailbox(sheet, 2);
        sheet.Click(IDC_LOC_DELETE);
        m_app->CloseMailbox(2);
        EXPECT_EQ(List(sheet)->count(), 3);
    });
    EXPECT_TRUE(Known(0) && Known(1) && Known(2));
    EXPECT_TRUE(DirExists(1) && DirExists(2));
    const std::vector<std::string> texts = Texts();
    // One box for mailbox 0, one for mailbox 1 ahead of its password dialog, and two for mailbox
    // 2, the last being the refusal because it is in use.
    ASSERT_EQ(texts.size(), 4u); // 6422; 9615; 9615 and the mailbox in use
    EXPECT_NE(texts[0].find('0'), std::string::npos);
    EXPECT_EQ(texts[3], FormatStoreString(m_app->GetStoreContext(), IDS_MAILBOX_IN_USE,
                                          {FormatArg("Bert")}, 256));
}

TEST_F(LocalSettingsTest, AMailboxThatCannotBeOpenedLeavesTheIndexButKeepsItsFiles)
{
    MakeMailbox(1, "Anna");
    MakeMailbox(2, "Bert");
    const QString dir = QString::fromStdString(m_app->GetMailboxPath(2));
    {
        // The block closes the file, so the message is on disk before the mailbox is deleted.
        QFile message(dir + "/message.wav");
        ASSERT_TRUE(message.open(QIODevice::WriteOnly));
        message.write("a message the user still wants");
    }
    // Its record file is gone: the mailbox cannot be opened.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Index().GetMailboxFilename(2))));
    // Yes to deleting it, No to making it a new empty record.
    m_boxes.Answer({IDYES, IDNO});
    OnLocalSettings([&](SheetDriver& sheet) {
        SelectMailbox(sheet, 2);
        sheet.Click(IDC_LOC_DELETE);
        EXPECT_EQ(List(sheet)->count(), 2);
        EXPECT_FALSE(Known(2));
        // A new mailbox takes the free id again, without touching the files.
        WhenNextModal(QApplication::activeModalWidget(),
                      [](QWidget& mailboxSheet) { SheetDriver(mailboxSheet).Click(IDOK); });
        sheet.Click(IDC_LOC_NEW);
    });
    EXPECT_TRUE(Known(2));
    // The new mailbox has id 2 again and so the same directory path as the old one. The old files
    // are therefore looked for under that path with ".removed" added.
    QFile kept(dir + ".removed/message.wav");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "a message the user still wants");
}

TEST_F(LocalSettingsTest, OkStoresTheModeTheGreetingsAndWhetherOneMailboxIsLeft)
{
    MakeMailbox(1, "Anna");
    OnLocalSettings([&](SheetDriver& sheet) {
        // Choosing voice mail switches which greeting can be edited: this mode's field is enabled
        // and the other one disabled. OK later stores the choice as OperationMode 1.
        sheet.Click(IDC_LOC_VOICE_MAIL);
        EXPECT_TRUE(sheet.Enabled(IDC_LOC_GREETING));
        EXPECT_FALSE(sheet.Enabled(IDC_LOC_TAM_GREETING));
        // A greeting file that does not exist makes OK fail with a message and keeps the sheet
        // open, so the path can be corrected and OK pressed again.
        sheet.Type(IDC_LOC_GREETING, DataPath("missing.wav"));
        sheet.Click(IDOK);
        ASSERT_TRUE(sheet.IsOpen());
        sheet.Type(IDC_LOC_GREETING, DataPath("ModRing.wav"));
        SelectMailbox(sheet, 1);
        sheet.Click(IDC_LOC_DELETE);
        // Only mailbox 0 is left, and as it cannot be deleted the button goes grey. The same state
        // is stored as SingleMailbox 1.
        EXPECT_FALSE(sheet.Enabled(IDC_LOC_DELETE));
        sheet.Click(IDOK);
    });
    ASSERT_FALSE(m_boxes.Shown().empty());
    // Only the first box is compared, because deleting the mailbox comes after the refused OK and
    // may add boxes of its own.
    EXPECT_EQ(m_boxes.Shown()[0].strText,
              CResourceModuleStack::Process().Current().LoadString(IDS_LOC_GREETING_MISSING));
    // Neither stored value can be -1, so a setting that was not written does not pass for a 1.
    int value = -1;
    kxhelpGetConfigInt(kConfig, "OperationMode", -1, value);
    EXPECT_EQ(value, 1);
    kxhelpGetConfigInt(kConfig, "SingleMailbox", -1, value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(kxhelpGetConfigLineString(kConfig, 1, "Greeting", ""), DataPath("ModRing.wav"));
}
