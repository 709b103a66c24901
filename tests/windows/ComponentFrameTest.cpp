// The viewer's frame with a small document kind of its own in both templates: opening parts,
// their numbers, the stored window position, the close veto chain and dropped files.
#include "WindowsFixture.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "store/CDocFile.h"
#include "store/CFolder.h"
#include "store/CMailboxData.h"
#include "store/CTextMsg.h"
#include "tests/support/WaitFor.h"
#include "windows/CComponentFrame.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>

namespace {

// A document kind for the tests: any existing file opens; closing can be refused.
class CTestDocument : public CComponentDocument
{
public:
    // Only existence counts and the content is never read, so a one-byte file can stand for a TIF
    // or an RTF.
    BOOL OnOpenDocument(const std::string& path) override
    {
        return QFile::exists(QString::fromStdString(path)) ? TRUE : FALSE;
    }
    BOOL QuerySave() override { return s_bRefuse ? FALSE : TRUE; }
    void SetReadOnly(BOOL bReadOnly) override { m_bReadOnly = bReadOnly; }

    // Static because the template creates the documents out of the test's reach. A test that sets
    // it must put it back, or documents in later tests would refuse to close.
    static inline bool s_bRefuse = false;
    // Starts as neither TRUE nor FALSE, so a document that was never told its mode can be
    // distinguished from one that was.
    BOOL m_bReadOnly = -1;
};

// A view that shows a label and tells the frame from its destructor that the document has closed,
// which is how the frame comes to drop it from its open documents.
class CTestView : public CView
{
public:
    // Binds to the caller's pointer itself, not to a copy, so the view sees the value the pointer
    // has when the view is destroyed.
    explicit CTestView(CComponentFrame*& frame) : m_frame(frame) {}
    ~CTestView() override
    {
        // Null means there is no frame to tell. While the pointer is set, the frame must still be
        // able to take the call.
        if (m_frame)
            m_frame->OnDocumentClosed(GetDocument());
    }
    QWidget* CreateWidget(QWidget* parent) override { return new QLabel("page", parent); }

private:
    CComponentFrame*& m_frame;
};

// Replaces the first link of the close chain with a switch, so a test can refuse there without
// touching a real info bar.
class CVetoFrame : public CComponentFrame
{
public:
    using CComponentFrame::CComponentFrame;
    bool m_bSaveInfoBar = true;

protected:
    BOOL SaveInfoBar() override { return m_bSaveInfoBar ? TRUE : FALSE; }
};

class ComponentFrameTest : public WindowsTest
{
protected:
    // Gives the same factory for both template slots, so every part opens as a CTestDocument with
    // a CTestView. The factories capture the fixture, and the views bind to its m_pFrame, so the
    // fixture has to outlive them.
    CComponentFrame::Templates Templates()
    {
        auto make = [this](WORD id) {
            return std::make_unique<CDocTemplate>(
                id, [] { return std::make_unique<CTestDocument>(); },
                [this](CDocument&) { return std::make_unique<CTestView>(m_pFrame); });
        };
        return {make, make};
    }
    // Creates a file that CTestDocument will accept and returns its path. The QFile closes when
    // the function returns, so the byte is written out before the path is used.
    std::string File(CMailboxDoc& doc, const char* ext)
    {
        const std::string path = doc.GetUniqueFilename(ext).value_or("");
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    // Takes the next component id from the mailbox data and pairs it with the message's own id, so
    // the new part belongs to that message.
    COMPONENT_IDS Ids(CMessage& message)
    {
        COMPONENT_IDS ids;
        ids.dwComponentId = static_cast<DWORD>(m_app->GetMailboxData()->NextComponentId());
        ids.dwMessageId = message.GetHeader()->dwMessageId;
        return ids;
    }

    // Not owned here: each test ends the frame through DestroyWindow or WM_CLOSE and then clears
    // the pointer. It must keep its value until the window is gone, because the views read it
    // while they are destroyed.
    CComponentFrame* m_pFrame = nullptr;
};

} // namespace

TEST_F(ComponentFrameTest, OpenPartsAreNumberedAndASecondOpenActivatesTheFirst)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "Parts", 1000, false);
    DOC_RECORD docRecord;
    docRecord.strFaxFilename = File(doc, "TIF");
    auto document = std::make_unique<CDocFile>(Ids(*message), docRecord);
    // The raw pointer is taken before the move, as AddChild receives the ownership.
    CDocFile* docFile = document.get();
    message->AddChild(std::move(document));
    // Placed between the document and the fax on purpose, to show that numbering skips it.
    CAudio* sound = AddSound(doc, *message);
    CFax* fax = AddFax(doc, *message);
    File(doc, "TIF");
    // The fax part already names its file, but opening it needs that file on disk.
    QFile::copy(QString::fromStdString(docRecord.strFaxFilename),
                QString::fromStdString(fax->m_strFaxFilename));
    TEXT_RECORD textRecord;
    textRecord.strRtfFilename = File(doc, "RTF");
    textRecord.strTifFilename = File(doc, "TIF");
    auto text = std::make_unique<CTextMsg>(Ids(*message), textRecord);
    CTextMsg* pText = text.get();
    message->AddChild(std::move(text));
    (void)sound;

    m_pFrame = new CComponentFrame(*message, Templates(), *m_app, *m_app);
    ASSERT_TRUE(m_pFrame->Load());
    CDocument* first = m_pFrame->OpenDocFile(*docFile);
    CDocument* second = m_pFrame->OpenFax(*fax);
    CDocument* third = m_pFrame->OpenTextImage(*pText);
    ASSERT_TRUE(first && second && third);
    // The sound part between them is not counted.
    EXPECT_EQ(static_cast<CTestDocument*>(first)->GetComponentNumber(), 1);
    EXPECT_EQ(static_cast<CTestDocument*>(second)->GetComponentNumber(), 2);
    EXPECT_EQ(static_cast<CTestDocument*>(third)->GetComponentNumber(), 3);
    EXPECT_EQ(m_pFrame->GetMDIClient()->subWindowList().size(), 3);

    // The same file again brings its window forward and opens nothing new.
    EXPECT_EQ(m_pFrame->OpenFax(*fax), second);
    EXPECT_EQ(m_pFrame->GetOpenDocuments().size(), 3u);
    // Opening the text image had made the third window active, so finding the second here proves
    // the switch.
    EXPECT_EQ(m_pFrame->MDIGetActive()->GetActiveView()->GetDocument(), second);

    // Text opens read-only outside Drafts and Fax on Demand.
    CDocument* rich = m_pFrame->OpenText(*pText);
    ASSERT_NE(rich, nullptr);
    // The message came in through Receive, so it is not a draft.
    EXPECT_EQ(static_cast<CTestDocument*>(rich)->m_bReadOnly, TRUE);

    // Closing a part closes its documents, and the frame forgets them.
    m_pFrame->CloseComponent(pText);
    // Four documents were open: the document, the fax, and the text part twice, as image and as
    // rich text. Closing the text part takes both of its documents and leaves 2.
    EXPECT_EQ(m_pFrame->GetOpenDocuments().size(), 2u);
    // The two that remain, the document part and the fax, both belong to the fax template.
    EXPECT_EQ(m_pFrame->GetFaxTemplate()->GetDocuments().size(), 2u);
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
}

TEST(ComponentFramePosition, AStoredPositionIsKeptInsideTheWorkArea)
{
    // The work area where a desktop's bar takes the top 30 pixels of a 640x480 screen.
    const QRect area(0, 30, 640, 450);
    struct Case
    {
        const char* stored;
        std::optional<QRect> placed;
    };
    // The area spans x from 0 to 640 and y from 30 to 480. A window that fits is only moved: for
    // "600 400 300 200" the left becomes 640 - 300 = 340 and the top 480 - 200 = 280, and a top of
    // 0 is lowered to 30. One that is too large is cut first, so 700x500 becomes 640x450 at the
    // area's corner. Text that does not give four numbers, or gives a width of 0, yields no
    // position.
    const Case cases[] = {
        {"100 50 300 200", QRect(100, 50, 300, 200)},
        {"600 400 300 200", QRect(340, 280, 300, 200)},
        {"100 0 300 200", QRect(100, 30, 300, 200)},
        {"-50 20 700 500", QRect(0, 30, 640, 450)},
        {"0 0 640 480", QRect(0, 30, 640, 450)},
        {"", std::nullopt},
        {"12 x 3 4", std::nullopt},
        {"1 2 0 5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(CComponentFrame::FitStoredPosition(c.stored, area), c.placed);
    }
}

TEST_F(ComponentFrameTest, CloseVetoChainAndTheMessageToldAtTheEnd)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    CIncoming* message = Receive(doc, "Fax", 1000, false);
    CFax* fax = AddFax(doc, *message);
    // Opening for writing creates the file, and an empty one is enough for CTestDocument.
    QFile file(QString::fromStdString(fax->m_strFaxFilename));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Read before the frame exists: Load adds one lock, and closing must give back exactly that
    // one.
    const int locks = doc.m_iLockCount;

    auto* frame = new CVetoFrame(*message, Templates(), *m_app, *m_app);
    m_pFrame = frame;
    ASSERT_TRUE(frame->Load());
    EXPECT_EQ(doc.m_iLockCount, locks + 1);
    ASSERT_NE(frame->OpenFax(*fax), nullptr);
    // Kept because the frame must not be used after it has closed; the handle can still be looked
    // up.
    const HWND hWnd = frame->GetSafeHwnd();

    struct Case
    {
        bool bSaveInfoBar;
        bool bRefuseSave;
        bool bCloses;
    };
    // The closing case has to come last, since the frame is gone after it. First the info bar
    // refuses although the document would agree, then the info bar agrees and the document
    // refuses, and at last both agree.
    for (const Case& c :
         {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        SCOPED_TRACE(std::to_string(c.bSaveInfoBar) + std::to_string(c.bRefuseSave));
        frame->m_bSaveInfoBar = c.bSaveInfoBar;
        CTestDocument::s_bRefuse = c.bRefuseSave;
        ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        // The message is sent, not posted, so the close has been refused or carried out by now.
        EXPECT_EQ(CWnd::FromHandle(hWnd) != nullptr, !c.bCloses);
    }
    CTestDocument::s_bRefuse = false;
    m_pFrame = nullptr;
    EXPECT_EQ(doc.m_iLockCount, locks);
    // The frame has stored its window position by the time it is gone.
    ASSERT_NE(m_app->GetProfileString("MessageManager", "WindowPos", ""), "");
}

TEST_F(ComponentFrameTest, FilesDropOnlyOnDraftsAndFaxOnDemand)
{
    CMailboxDoc& doc = MakeMailbox(12, "Anna");
    const std::string dropped = File(doc, "WAV");
    struct Case
    {
        DWORD folder;
        bool bAccepts;
    };
    for (const Case& c : {Case{CFolder::kInbox, false}, Case{CFolder::kDrafts, true}}) {
        SCOPED_TRACE(c.folder);
        // The cast brings both branches to the common base type, since Receive returns a CIncoming
        // pointer.
        CMessage* message = c.folder == CFolder::kInbox
                                ? static_cast<CMessage*>(Receive(doc, "in", 1000, false))
                                : Outgoing(doc, c.folder, "draft", 1000);
        m_pFrame = new CComponentFrame(*message, Templates(), *m_app, *m_app);
        ASSERT_TRUE(m_pFrame->Load());
        QWidget* window = m_pFrame->GetWidget();
        EXPECT_EQ(window->acceptDrops(), c.bAccepts);
        // Counted before the drop, so parts the message already has do not matter.
        const std::size_t parts = message->GetChildList().size();
        // One of the two paths does not exist. In Drafts the drop still succeeds and adds one
        // part, not two; in the Inbox it returns FALSE and adds none.
        EXPECT_EQ(m_pFrame->OnDropFiles({dropped, "/no/such/file.tif"}) != FALSE, c.bAccepts);
        EXPECT_EQ(message->GetChildList().size(), parts + (c.bAccepts ? 1 : 0));
        // Each round builds its own frame and ends it before the next message gets one.
        m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
    }
}
