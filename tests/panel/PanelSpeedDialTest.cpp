/*
 * Checks the ways to a number that do not need dialling keys: the speed dial menu, the tray icon,
 * the alphabet tabs and the phone book dialog. People are put into the address book by
 * addSpeedDial, a PopupMenuUser picks from the menus, and the fixture's m_calls logs what is
 * dialled. The chosen person is then read back as the panel's redial address. A menu has to be
 * opened before its command ids mean anything, since the ids are places in the list that the last
 * menu left.
 */
#include "PanelCommandsFixture.h"
#include "panel/CPanelSpeedDial.h"
#include "panel/CSkinBracket.h"
#include "platform/addrbook/AddrRecord.h"
#include "platform/addrbook/CAddressBook.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/PanelCommandIds.h"
#include "tests/support/PopupMenuUser.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kx::test;
namespace L = AddrRecordLayout;

namespace {

// Adds a person with a first name and, if number is not null, one phone entry called "Work", then
// marks the person for speed dial. Returns the id of the entry in the address book.
DWORD addSpeedDial(const char* first, const char* number)
{
    ADDR_RECORD record;
    // The id starts as the mark for a new person and is read back after the add, when it names the
    // stored entry. SetSpeedDial needs that real id.
    record.SetDword(L::kEntryId, L::kNewPerson);
    SetRecordText(record, L::kNamePart1, L::kNameWidth, first);
    if (number) {
        // Field offsets count from the start of an entry; added to kPhoneEntries alone they reach
        // the first one.
        SetRecordText(record, L::kPhoneEntries + L::kPhoneNumber, L::kPhoneNumberWidth, number);
        SetRecordText(record, L::kPhoneEntries + L::kPhoneText, L::kPhoneTextWidth, "Work");
    }
    CAddressBook& book = CAddressBook::Process();
    EXPECT_TRUE(book.AddToPhoneBook({}, record).ok());
    const DWORD id = record.GetDword(L::kEntryId);
    EXPECT_TRUE(book.SetSpeedDial(id, TRUE).ok());
    return id;
}

} // namespace

TEST_F(PanelCommandsFixture, SpeedDialMenuDialsThePersonChosen)
{
    kx::test::PopupMenuUser user;
    Click(5067);
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_NO_SPEED_DIAL});
    // With nobody to list, the key explains itself in a box and opens no menu.
    EXPECT_EQ(user.shown, 0);
    // The tray's left click shows the (empty) menu without a word.
    SendMessage(m_panel->GetSafeHwnd(), WM_USER + 205, 100, WM_LBUTTONUP);
    EXPECT_EQ(user.shown, 0);

    addSpeedDial("Anna", "5551234");
    addSpeedDial("Bert", nullptr);
    // 2024 is the first entry, so 2025 chooses the second one, Bert.
    user.pick = 2025;
    Click(5067);
    EXPECT_EQ(user.items, (std::vector<UINT>{2024, 2025}));
    EXPECT_EQ(m_cmd->SpeedDial().GetSpeedDialIds().size(), 2u);
    // Bert's record has no number entry: he is dialled as a number typed by the user.
    ASSERT_NE(m_panel->GetRedialAddress(), nullptr);
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strName, "Bert");
    EXPECT_EQ(m_panel->GetRedialAddress()->m_dwKind, 0x80000000u);

    m_calls.log.clear();
    // Sent without a new menu: the id is looked up in the list of the last one, where 2024 - 2024
    // = 0 is Anna.
    Command(2024);
    EXPECT_EQ(m_calls.log.size(), 1u);
    EXPECT_EQ(m_panel->GetRedialAddress()->m_strName, "Anna");
    EXPECT_NE(m_panel->GetRedialAddress()->m_dwKind, 0x80000000u);
    // An id past the last menu's entries does nothing.
    m_calls.log.clear();
    // 2030 would be index 6 in a list of two.
    Command(2030);
    EXPECT_TRUE(m_calls.log.empty());

    // During a ring the list is refused.
    CScriptedMessageBoxes boxes;
    // From here on the calls report a ring, and the same key that worked above must refuse.
    m_calls.recentRing = TRUE;
    user.shown = 0;
    Click(5067);
    EXPECT_EQ(boxes.ShownIds(), std::vector<UINT>{IDS_PANEL_DIAL_DURING_RING});
    EXPECT_EQ(user.shown, 0);
}

TEST_F(PanelCommandsFixture, TrayIconClicks)
{
    kx::test::PopupMenuUser user;
    // A tray icon reports the mouse this way: its own id in the first parameter and the mouse
    // message in the second.
    EXPECT_EQ(SendMessage(m_panel->GetSafeHwnd(), WM_USER + 205, 100, WM_RBUTTONUP), 1);
    EXPECT_EQ(user.items, (std::vector<UINT>{ID_PANEL_SHOW, ID_PANEL_CLOSE}));
    EXPECT_EQ(SendMessage(m_panel->GetSafeHwnd(), WM_USER + 205, 100, WM_LBUTTONDBLCLK), 1);
    EXPECT_TRUE(m_panel->GetWidget()->isVisible());
}

TEST_F(PanelCommandsFixture, AlphabetTabsTakeTheSkinsLetters)
{
    std::string first0, last0, first26, last26;
    {
        // Lives for this block only, so that Current gives the skin's module while the strings are
        // read; the copies outlast it.
        CSkinBracket skin(m_app->GetResources(), m_app->GetSettings());
        const CResourceModule& module = CResourceModuleStack::Process().Current();
        // The strings are numbered by tab: 3000 plus the tab for the first letter, 3050 plus the
        // tab for the last. Tab 26 therefore reads 3026 and 3076. A skin without them leaves tab 0
        // at "A" and tab 26 empty.
        first0 = module.LoadString(3000).value_or("A");
        last0 = module.LoadString(3050).value_or("A");
        first26 = module.LoadString(3026).value_or("");
        last26 = module.LoadString(3076).value_or("");
    }
    Command(5096);
    EXPECT_EQ(m_panel->GetAlphabetTab(), 0);
    EXPECT_EQ(m_cmd->SpeedDial().GetFirstLetter(), first0);
    EXPECT_EQ(m_cmd->SpeedDial().GetLastLetter(), last0);
    // 5096 is tab 0, so 5122 is tab 26.
    Click(5122);
    EXPECT_EQ(m_panel->GetAlphabetTab(), 26);
    EXPECT_EQ(m_cmd->SpeedDial().GetFirstLetter(), first26);
    EXPECT_EQ(m_cmd->SpeedDial().GetLastLetter(), last26);
}

TEST_F(PanelCommandsFixture, PhoneBookKeyOpensThePhoneBookAndCancelDialsNothing)
{
    m_panel->ShowWindow(SW_SHOW);
    bool bShown = false;
    // The click below does not return while the dialog is open. The closing step is therefore
    // queued first and runs from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = nullptr;
        ASSERT_TRUE(
            waitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }));
        bShown = true;
        // Without a Cancel button the dialog is closed as a window, so that the click returns in
        // either case.
        if (auto* cancel =
                qobject_cast<QAbstractButton*>(CDialogControls::FindControl(dialog, IDCANCEL)))
            cancel->click();
        else
            dialog->close();
    });
    Click(5069);
    EXPECT_TRUE(bShown);
    EXPECT_TRUE(m_calls.log.empty());
}
