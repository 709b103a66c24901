// The store's questions through the windows: message boxes by the program's presenter, and a
// part saved through the save dialog that the store opens.
#include "WindowsFixture.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/StoreIds.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/FaxPages.h"
#include "windows/CWindowsStoreUser.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

// Each case queues the button to press, asks through the user and then checks both the flags the
// box was given and the answer that came back.
TEST_F(WindowsTest, StoreMessageBoxesGoThroughTheProgramsBoxes)
{
    CWindowsStoreUser user(WindowsAppOf(*m_app));
    CScriptedMessageBoxes boxes;
    struct Case
    {
        CStoreUser::Buttons buttons;
        CStoreUser::Icon icon;
        int pressed;
        UINT flags;
        CStoreUser::Answer answer;
    };
    using B = CStoreUser::Buttons;
    using I = CStoreUser::Icon;
    using A = CStoreUser::Answer;
    // Warning and Exclamation both come out as MB_ICONEXCLAMATION. Every row presses a different
    // button, so an answer that ignored the press would fail.
    const Case cases[] = {
        {B::Ok, I::Information, IDOK, MB_OK | MB_ICONINFORMATION, A::Ok},
        {B::OkCancel, I::Warning, IDCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION, A::Cancel},
        {B::YesNo, I::Exclamation, IDNO, MB_YESNO | MB_ICONEXCLAMATION, A::No},
        {B::YesNoCancel, I::Warning, IDYES, MB_YESNOCANCEL | MB_ICONEXCLAMATION, A::Yes},
    };
    for (const Case& c : cases) {
        boxes.Answer({c.pressed});
        EXPECT_EQ(user.MessageBox(nullptr, "Question", c.buttons, c.icon), c.answer);
        // back() on an empty list is undefined, so the test stops here if no box was shown.
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().nType, c.flags);
        EXPECT_EQ(boxes.Shown().back().strText, "Question");
    }
    // The answers are used in order: the first question gets IDYES and returns true, the second
    // gets IDNO and returns false.
    boxes.Answer({IDYES, IDNO});
    EXPECT_TRUE(user.AskYesNoText("Delete?"));
    EXPECT_FALSE(user.AskYesNoText("Delete?"));
}

TEST_F(WindowsTest, APartIsSavedWhereTheSaveDialogSays)
{
    CWindowsStoreUser user(WindowsAppOf(*m_app));
    m_app->SetStoreUser(&user);
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "Fax", 1000, false);
    CFax* fax = AddFax(doc, *message);
    ASSERT_TRUE(kx::test::writeFaxTiff(fax->m_strFaxFilename, 2));
    const QString target = m_dir.Path("Saved.tif");

    QString proposed;
    // OnCommand does not return until the save dialog closes, so a repeating timer of zero
    // interval looks for the dialog from inside its event loop. It stops itself before accepting,
    // so the dialog is answered once.
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            // The proposed name has to be read before selectFile replaces it with the target.
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(target);
            // accept is protected in QFileDialog but public in QDialog, hence the cast.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    timer->start();
    int result = -1;
    fax->OnCommand(ID_COMPONENT_SAVE_AS, &result);
    // The local user ends with this test, so the app gets the fixture's own back before the
    // checks.
    m_app->SetStoreUser(&m_user);
    EXPECT_EQ(proposed, "Fax1.tif");
    EXPECT_EQ(kx::test::tiffPageCount(target.toStdString()), 2);
}
