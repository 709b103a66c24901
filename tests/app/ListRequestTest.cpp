// The whole program in this process, as start-up wires it: the mailbox-list and document-list
// requests of this process's windows pass through the dialog server to the panel, which fills
// the caller's list.
#include "app/CKexApp.h"
#include "app/main/CKexAppParts.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "servers/CDialogServer.h"
#include "uisupport/CScriptedMessageBoxes.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace {

class ListRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("KEXORA_DATA_DIR", m_dir.filePath("data").toUtf8());
        qputenv("KEXORA_CONFIG_DIR", m_dir.filePath("config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath("run").toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("run")));
        m_app.SetParts(&m_parts);
        ASSERT_TRUE(m_app.InitInstance().ok());
        m_app.SetSetupWizard({});
        m_server = FindWindow(CDialogServer::kWindowName);
        ASSERT_NE(m_server, HWND{});
    }
    void TearDown() override { m_app.ExitInstance(); }

    template <std::size_t N> static void put(std::array<BYTE, N>& bytes, std::size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
    }

    QTemporaryDir m_dir;
    CScriptedMessageBoxes m_boxes;
    CKexApp m_app;
    CKexAppParts m_parts{m_app};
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
