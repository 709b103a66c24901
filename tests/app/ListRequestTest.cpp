// The whole program in this process, as start-up wires it: the mailbox-list and document-list
// requests of this process's windows pass through the dialog server to the panel, which fills
// the caller's list.
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "servers/CDialogServer.h"
#include "tests/app/WholeProgramFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <array>

namespace {

class ListRequestTest : public WholeProgramFixture
{
protected:
    void SetUp() override
    {
        Start();
        m_server = FindWindow(CDialogServer::kWindowName);
        ASSERT_NE(m_server, HWND{});
    }

    template <std::size_t N> static void put(std::array<BYTE, N>& bytes, std::size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
    }

    HWND m_server{};
};

} // namespace

TEST_F(ListRequestTest, TheMailboxListFillsTheCallersComboBox)
{
    CWidgetWnd target;
    auto owned = std::make_unique<QComboBox>();
    QComboBox* combo = owned.get();
    ASSERT_TRUE(target.CreateVisible(std::move(owned), "mailboxes").ok());
    combo->addItem("stale");

    std::array<BYTE, 14> record{};
    put(record, 0, static_cast<DWORD>(HwndToParam(target.GetSafeHwnd())));
    put(record, 4, 0xFFFFFFFF); // the mailbox the panel shows
    put(record, 8, 0xFFFFFFF0); // no mailbox to leave out
    record[12] = 2;             // a combo box
    EXPECT_EQ(::SendMessage(m_server, WM_USER + 203, 0, reinterpret_cast<LPARAM>(record.data())),
              0);
    ASSERT_EQ(combo->count(), 1); // the first run's mailbox only
    EXPECT_NE(combo->itemText(0), "stale");
    EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(ListRequestTest, TheDocumentListEmptiesTheCallersListWithoutAPrintJob)
{
    CWidgetWnd target;
    auto owned = std::make_unique<QListWidget>();
    QListWidget* list = owned.get();
    ASSERT_TRUE(target.CreateVisible(std::move(owned), "documents").ok());
    list->addItem("kept");

    std::array<BYTE, 16> record{};
    put(record, 4, static_cast<DWORD>(HwndToParam(target.GetSafeHwnd())));
    put(record, 12, 4); // the document list
    EXPECT_EQ(::SendMessage(m_server, WM_USER + 204, 0, reinterpret_cast<LPARAM>(record.data())),
              0);
    EXPECT_EQ(list->count(), 0);
    // A request without a record changes nothing.
    list->addItem("kept");
    EXPECT_EQ(::SendMessage(m_server, WM_USER + 204, 0, 0), 0);
    EXPECT_EQ(list->count(), 1);
}
