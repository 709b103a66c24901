// The phone-book layout's address list on the real list window and phone book: it follows the
// book's changes and the alphabet tabs, offers the selected person's other numbers and dials the
// one chosen.
#include "PanelCommandsFixture.h"
#include "app/main/AppInterfaces.h"
#include "panel/CPanelAddressList.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/PanelCommandIds.h"
#include "store/CMsgAddress.h"
#include "tests/support/PopupMenuUser.h"
#include "tests/support/WaitFor.h"
#include "tests/windows/DialogTestSupport.h"
#include "windows/AddressDialer.h"
#include "windows/CAddressTreeObject.h"
#include "windows/CAddressTreeWnd.h"
#include "windows/ListWindows.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace kx::test;
namespace L = AddrRecordLayout;

namespace {

class PanelAddressListTest : public PanelCommandsFixture
{
protected:
    void SetUp() override
    {
        PanelCommandsFixture::SetUp();
        m_adams = AddPhoneBookPerson(
            "Adams", {{"Work", "206", "5551000"}, {"Home", "206", "5552000"}}, "ann@example.org");
        m_baker = AddPhoneBookPerson("Baker", {});
        // A panel of its own, made with the list windows and the book's entries.
        CControlPanel::SetListWindowFactory(
            [this](const QString& strClass, const QRect& rect, HWND parent, UINT nID) {
                return CreateListWindow(m_app->GetMailboxes(), *m_app, *m_app,
                                        m_app->GetResources(), strClass, rect, parent, nID);
            });
        m_cmd.reset();
        ASSERT_TRUE(MakePanel());
        m_cmd = std::make_unique<CPanelCommands>(*m_panel, PanelAppOf(*m_app));
        m_cmd->SetCallControl(&m_calls);
        m_list = m_panel->GetAddressList().Window();
        ASSERT_NE(m_list, nullptr);
        Click(5083);
        ASSERT_EQ(m_panel->GetCurrentLayout(), 6200u);
    }
    void TearDown() override
    {
        CControlPanel::SetListWindowFactory({});
        PanelCommandsFixture::TearDown();
    }

    // The descriptions of the list's rows, top to bottom.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int row = 0; row < m_list->CountRows(); ++row) {
            const auto* item = reinterpret_cast<const CTreeObject*>(
                m_list->SendMessage(WM_TREEWND_GETITEM, TREEWND_ITEM_OBJECT, row));
            rows.push_back(item ? item->GetDescription() : "<none>");
        }
        return rows;
    }
    void Select(int row)
    {
        m_list->SendMessage(WM_TREEWND_MOVESEL, TREEWND_INDEX, row);
        m_list->UpdateSelection();
    }

    DWORD m_adams = 0;
    DWORD m_baker = 0;
    CAddressTreeWnd* m_list = nullptr;
};

} // namespace

TEST_F(PanelAddressListTest, TheListFollowsThePhoneBookAndTheAlphabetTabs)
{
    CAddressBook& book = CAddressBook::Process();
    const std::string adams = book.GetDisplayName(m_adams);
    const std::string baker = book.GetDisplayName(m_baker);
    EXPECT_EQ(Rows(), (std::vector<std::string>{adams, baker}));

    // Added, changed and deleted in the book: the list follows.
    const DWORD carter = AddPhoneBookPerson("Carter", {{"Work", "206", "5553000"}});
    EXPECT_EQ(Rows().size(), 3u);
    ADDR_RECORD record;
    record.SetDword(L::kEntryId, m_baker);
    ASSERT_TRUE(book.GetPerson(record).ok());
    SetRecordText(record, L::kNamePart1, L::kNameWidth, "Brown");
    ASSERT_TRUE(book.UpdatePerson(record).ok());
    const std::string brown = book.GetDisplayName(m_baker);
    ASSERT_NE(brown, baker);
    EXPECT_EQ(Rows(), (std::vector<std::string>{adams, brown, book.GetDisplayName(carter)}));
    Select(2);
    ASSERT_TRUE(book.DeleteEntry(carter).ok());
    EXPECT_EQ(Rows(), (std::vector<std::string>{adams, brown}));
    // The selection was on the row that went: it moves to the last row left.
    EXPECT_EQ(m_list->SendMessage(WM_TREEWND_GETSEL, 0, 0), 1);

    // Tab B shows Brown only; the last tab everybody.
    Click(5097);
    EXPECT_EQ(Rows(), std::vector<std::string>{brown});
    EXPECT_EQ(m_panel->GetAlphabetTab(), 1);
    Click(5122);
    EXPECT_EQ(Rows().size(), 2u);
    // A person added while a tab filters is filtered too.
    Click(5096);
    AddPhoneBookPerson("Bell", {});
    EXPECT_EQ(Rows(), std::vector<std::string>{adams});

    m_panel->GetWidget()->show();
    const QImage shot = m_panel->GetWidget()->grab().toImage();
    shot.save(QString::fromUtf8(::testing::TempDir().c_str()) + "panel-address-list.png");
}

TEST_F(PanelAddressListTest, TheNumbersMenuChoosesTheNumberThatTheDialKeyDials)
{
    kx::test::PopupMenuUser user;
    std::vector<UINT>& items = user.items;
    UINT& pick = user.pick;
    Select(0);
    // Ann's first number shows; the menu offers her mail address and her other number.
    EXPECT_EQ(Text(5093), "Work");
    EXPECT_NE(Text(5126).find("5551000"), std::string::npos);
    pick = 22223;
    Click(5094);
    EXPECT_EQ(items, (std::vector<UINT>{22230, 22223}));
    EXPECT_EQ(Text(5093), "Home");
    const std::string home = Text(5126);
    EXPECT_NE(home.find("5552000"), std::string::npos);

    Click(5125);
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial " + home});
    EXPECT_EQ(m_panel->GetCurrentLayout(), 6000u);
    // A double click on the chosen entry's row dials the same way.
    Click(5083);
    m_calls.log.clear();
    const TREE_PAINT_INFO& rows = m_list->GetPaintInfo();
    const int row = static_cast<int>(m_list->SendMessage(WM_TREEWND_GETSEL, 0, 0));
    const int top = m_list->GetClientRect().height() % rows.nRowHeight / 2;
    QTest::mouseDClick(
        m_list->GetWidget(), Qt::LeftButton, {},
        QPoint(20, top + (row - rows.nFirstVisible) * rows.nRowHeight + rows.nRowHeight / 2));
    ASSERT_TRUE(waitFor([&] { return !m_calls.log.empty(); }));
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial " + home});

    // Bob has no number: nothing to choose, nothing to dial.
    Click(5083);
    Select(1);
    m_calls.log.clear();
    items.clear();
    Click(5094);
    Click(5125);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(m_boxes.ShownIds(),
              (std::vector<UINT>{IDS_PANEL_NO_OTHER_NUMBER, IDS_PANEL_NOT_DIALABLE}));
    EXPECT_TRUE(m_calls.log.empty());
}

TEST_F(PanelAddressListTest, APersonPickedInTheMessageWindowsIsDialledByThePanel)
{
    CMsgAddress address;
    address.m_strAddress = "5554000";
    address.m_dwType = CMsgAddress::kTypeVoice;
    EXPECT_TRUE(DialAddress(address));
    EXPECT_EQ(m_calls.log, std::vector<std::string>{"Dial 5554000"});
    m_cmd.reset();
    EXPECT_FALSE(DialAddress(address));
}

TEST_F(PanelFixture, ASkinWithoutTabLettersFiltersAToZAndTheLastTabNothing)
{
    // A skin without strings 3000-3076: the resource module has none either.
    InstallSkin("Bare", "STRINGTABLE\nBEGIN\n    2107 \"Bare\"\nEND\n", {});
    const CPanelApp app = PanelAppOf(*m_app);
    EXPECT_EQ(CPanelAddressList::FirstLetter(app, 0), "A");
    EXPECT_EQ(CPanelAddressList::LastLetter(app, 25), "Z");
    EXPECT_EQ(CPanelAddressList::FirstLetter(app, 26), "");
    EXPECT_EQ(CPanelAddressList::LastLetter(app, 26), "");
    CAddressTreeObject entry(1, "Zed", "Zed");
    entry.ApplyFilter(CPanelAddressList::FirstLetter(app, 0),
                      CPanelAddressList::LastLetter(app, 0));
    EXPECT_FALSE(entry.m_bShown);
    entry.ApplyFilter(CPanelAddressList::FirstLetter(app, 26),
                      CPanelAddressList::LastLetter(app, 26));
    EXPECT_TRUE(entry.m_bShown);
}
