// The message-information window beside a real mailbox window: its layout by the kind of
// message, the delivery-state texts, the thumbnail and its close box.
#include "WindowsFixture.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "resources/module/WindowsIds.h"
#include "store/CFolder.h"
#include "store/CRequestBack.h"
#include "tests/support/FaxPages.h"
#include "tests/support/WaitFor.h"
#include "windows/CMailboxFrame.h"
#include "windows/CMessageInfoWnd.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace {

// Drives the message-information window through a mailbox frame and checks which layout, field
// texts and thumbnail it shows. Each test first fills a mailbox with messages, then opens the
// frame and its information window through OpenInfo, and mostly selects messages in the frame so
// that the window follows the selection. The frame pointer that OpenInfo stores is shared by the
// later steps, so selecting, measuring a layout or asking whether the window is on has to come
// after it.
class MessageInfoWndTest : public WindowsTest
{
protected:
    // Shows the window by sending the frame the view command, as the menu would, rather than by
    // creating it directly. That keeps the frame's own on/off state in step with the window.
    CMessageInfoWnd& OpenInfo(CMailboxDoc& doc)
    {
        m_pFrame = CMailboxFrame::Open(doc, *m_app, *m_app, m_app->GetResources());
        EXPECT_NE(m_pFrame, nullptr);
        m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_VIEW_INFO_WINDOW), 0), 0);
        return *m_pFrame->GetInfoWindow();
    }
    std::string Text(CMessageInfoWnd& info, int id)
    {
        auto* edit = qobject_cast<QLineEdit*>(info.GetDlgItem(id));
        return edit ? edit->text().toStdString() : std::string("<none>");
    }
    // Works out the expected size from the dialog template itself. The template is measured in
    // dialog units, so the information window converts it to pixels, which needs the frame from
    // OpenInfo.
    QSize LayoutSize(WORD id)
    {
        CDialogTemplateReader layout(id);
        QRect rect(QPoint(0, 0), layout.GetSize());
        m_pFrame->GetInfoWindow()->MapDialogRect(rect);
        return rect.size();
    }

    CMailboxFrame* m_pFrame = nullptr;
};

} // namespace

TEST_F(MessageInfoWndTest, LayoutFollowsTheKindOfMessage)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* incoming = Receive(doc, "Figures", 1000, true);
    COutgoing* fax = Outgoing(doc, CFolder::kOutbox, "Contract", 2000);
    COutgoing* pager = Outgoing(doc, CFolder::kOutbox, "Page", 3000);
    // The two outgoing messages are built the same way; the type of the first recipient is what
    // makes this one use the pager layout instead of the fax layout.
    pager->GetRecipients().front()->m_dwType = CMsgAddress::kTypePager;
    MSG_HEADER header;
    header.dwMessageId = NextMessageId();
    header.dwFolderId = CFolder::kOutbox;
    header.dwMailboxId = 12;
    std::unique_ptr<CMessage> request =
        std::make_unique<CRequestBack>(m_app->GetStoreContext(), header, REQUESTBACK_RECORD{});
    // The plain pointer is taken before AddMessage gets the unique_ptr, because the table below
    // still has to name the message afterwards.
    CMessage* other = request.get();
    ASSERT_EQ(doc.AddMessage(request), 0);

    CMessageInfoWnd& info = OpenInfo(doc);
    ASSERT_TRUE(m_pFrame->IsInfoWindowOn());
    EXPECT_TRUE(info.IsWindowVisible());

    struct Case
    {
        // Null stands for no message: the loop then selects a folder instead.
        CMessage* message;
        WORD layout;
        int field;
        std::string text;
    };
    // The order of the rows matters. The last one follows the pager message, so it shows that the
    // pager layout is taken down again and not merely that an empty window starts out empty.
    const Case cases[] = {
        {nullptr, IDD_INFO_EMPTY, IDC_INFO_SUBJECT, "<none>"},
        {incoming, IDD_INFO_INCOMING, IDC_INFO_SUBJECT, "Figures"},
        {incoming, IDD_INFO_INCOMING, IDC_INFO_CALLER_NUMBER, "5551234"},
        {fax, IDD_INFO_OUTGOING, IDC_INFO_SUBJECT, "Contract"},
        {pager, IDD_INFO_PAGER, IDC_INFO_PAGER_TEXT, "note"},
        // Another kind shows nothing of the message shown before it.
        {other, IDD_INFO_EMPTY, IDC_INFO_SUBJECT, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        if (c.message) {
            ASSERT_TRUE(m_pFrame->SelectMessage(c.message));
        } else {
            ASSERT_TRUE(m_pFrame->SelectFolder(doc.GetFolder(CFolder::kSentMail)));
        }
        EXPECT_EQ(info.GetLayoutId(), c.layout);
        // The widget must be resized with each change of layout, so the size is compared as well
        // as the id.
        EXPECT_EQ(info.GetWidget()->size(), LayoutSize(c.layout));
        EXPECT_EQ(Text(info, c.field), c.text);
    }
}

TEST_F(MessageInfoWndTest, DeliveryStateTexts)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    COutgoing* message = Outgoing(doc, CFolder::kOutbox, "Contract", 2000);
    auto copy = std::make_unique<CMsgAddress>();
    copy->m_strName = "Carl Copy";
    copy->m_dwType = CMsgAddress::kTypeFax;
    message->AddCopyRecipient(std::move(copy));
    // This copy has an address but no name, so it must be missing from the list: three addresses
    // on the message give two entries.
    auto unnamed = std::make_unique<CMsgAddress>();
    unnamed->m_strAddress = "5550000";
    message->AddCopyRecipient(std::move(unnamed));
    CMsgAddress& address = *message->GetRecipients().front();
    // With a send time set, an empty time field in the cases below can come only from the delivery
    // state, not from a missing time.
    address.SetSendTime(CTime(1766000000));

    CMessageInfoWnd& info = OpenInfo(doc);
    ASSERT_TRUE(m_pFrame->SelectMessage(message));
    auto* combo = qobject_cast<QComboBox*>(info.GetDlgItem(IDC_INFO_ADDRESSES));
    ASSERT_NE(combo, nullptr);
    // Only addresses with a name, recipients before copies.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Bob Fax");
    EXPECT_EQ(combo->itemText(1), "Carl Copy");

    struct Case
    {
        WORD status;
        WORD retries;
        const char* text;
        // Whether the send time is expected to be shown. States 2, 3 and 4 leave the field empty,
        // while an unknown state such as 9 has no text but still shows the time.
        bool bTime;
    };
    const Case cases[] = {
        {1, 0, "Waiting to be sent", true},
        {1, 2, "Waiting for another attempt", true},
        {0, 0, "Waiting to be sent", true},
        {3, 0, "Delivered", false},
        {4, 1, "Failed", false},
        {2, 0, "Sending", false},
        {7, 3, "No number to dial", true},
        {9, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.retries));
        // The address is a reference into the message already on display, so nothing is selected
        // anew; the direct ShowMessage call has to read the state again for the same message.
        address.m_wStatus = c.status;
        address.m_wRetries = c.retries;
        info.ShowMessage(message);
        EXPECT_EQ(Text(info, IDC_INFO_STATUS), c.text);
        EXPECT_EQ(Text(info, IDC_INFO_RETRIES), std::to_string(c.retries));
        EXPECT_EQ(Text(info, IDC_INFO_SEND_TIME).empty(), !c.bTime);
    }
}

TEST_F(MessageInfoWndTest, ThumbnailSkipsCoverPagesAndIsBuiltOncePerFile)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* first = Receive(doc, "With cover", 2000, false);
    CFax* cover = AddFax(doc, *first, true);
    CFax* page = AddFax(doc, *first);
    // Both files are readable faxes and the cover was added first, so the preview can land on the
    // second one only because covers are passed over.
    ASSERT_TRUE(kx::test::writeFaxTiff(cover->m_strFaxFilename, 1));
    ASSERT_TRUE(kx::test::writeFaxTiff(page->m_strFaxFilename, 2));
    CIncoming* damaged = Receive(doc, "Damaged", 1000, false);
    CFax* bad = AddFax(doc, *damaged);
    QFile file(QString::fromStdString(bad->m_strFaxFilename));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists and can be opened but holds plain text, which tests a failed decode rather
    // than a missing file. Closing it writes the text out before the window reads it.
    file.write("this is no fax");
    file.close();

    CMessageInfoWnd& info = OpenInfo(doc);
    ASSERT_TRUE(m_pFrame->SelectMessage(first));
    EXPECT_EQ(info.GetPreviewFile(), page->m_strFaxFilename);
    EXPECT_FALSE(info.GetPreview().isNull());
    // Counting the builds shows whether the thumbnail was kept; an equal picture alone could also
    // come from a needless rebuild.
    EXPECT_EQ(info.GetPreviewBuildCount(), 1);
    // The same message again, or a refill, keeps the thumbnail.
    info.ShowMessage(first);
    m_pFrame->FillMessageTree();
    EXPECT_EQ(info.GetPreviewBuildCount(), 1);

    // A file that is no fax shows no thumbnail, not the one before.
    ASSERT_TRUE(m_pFrame->SelectMessage(damaged));
    EXPECT_EQ(info.GetPreviewFile(), bad->m_strFaxFilename);
    EXPECT_TRUE(info.GetPreview().isNull());
    // The failed attempt counts as well: one build for the first message and one for the damaged
    // file. The preview file name also moves on although there is no picture.
    EXPECT_EQ(info.GetPreviewBuildCount(), 2);
}

TEST_F(MessageInfoWndTest, CloseBoxSwitchesTheWindowOffInTheMailboxWindow)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    Receive(doc, "Figures", 1000, true);
    CMessageInfoWnd& info = OpenInfo(doc);
    ASSERT_TRUE(info.IsWindowVisible());
    info.GetWidget()->close();
    // The frame's state is polled instead of read at once, so the test also holds when the frame
    // learns of the close from a later event.
    ASSERT_TRUE(kx::test::waitFor([&] { return !m_pFrame->IsInfoWindowOn(); }));
    EXPECT_FALSE(info.IsWindowVisible());
    // Runs the menu update by hand to see that the check mark of the view command follows the
    // closed window.
    CCmdUI update(ID_VIEW_INFO_WINDOW);
    m_pFrame->RouteUpdate(update);
    EXPECT_EQ(update.GetCheck(), 0);
}
