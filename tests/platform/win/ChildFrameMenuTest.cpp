// A child window's private menu: the frame's menu bar with the child's pop-ups.
#include "platform/win/ui/CMenu.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CMenu> Popup(UINT nId)
{
    auto pMenu = std::make_unique<CMenu>();
    pMenu->AppendMenu(MF_STRING, nId, "Item");
    return pMenu;
}

std::unique_ptr<CMenu> Bar(const std::vector<std::string>& items)
{
    auto pMenu = std::make_unique<CMenu>();
    UINT nId = 100;
    for (const std::string& text : items) {
        if (text.front() == '!')
            pMenu->AppendMenu(MF_STRING, nId++, text.substr(1)); // a plain command
        else
            pMenu->AppendPopup(Popup(nId++), text);
    }
    return pMenu;
}

std::vector<std::string> Texts(const CMenu& menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        texts.push_back(menu.GetItem(i)->text);
    return texts;
}

TEST(ChildFrameMenu, ChildPopupsGoAfterTheFramesFirstItemAtTheirOwnPositions)
{
    struct Case
    {
        std::vector<std::string> editor;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"&Edit", "F&ormat"}, {"&Message", "&Edit", "F&ormat", "&View", "&Help"}},
        // A plain command leaves its position out; the pop-ups after it keep theirs.
        {{"!Go", "&Edit", "F&ormat"}, {"&Message", "&View", "&Edit", "F&ormat", "&Help"}},
        {{}, {"&Message", "&View", "&Help"}},
    };
    const auto viewer = Bar({"&Message", "&View", "&Help"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor.size());
        const auto editor = Bar(c.editor);
        const auto composed = ComposeChildFrameMenu(viewer.get(), *editor);
        ASSERT_NE(composed, nullptr);
        EXPECT_EQ(Texts(*composed), c.expected);
        // The result is a copy: the viewer's and the editor's menus stay as they were.
        EXPECT_EQ(Texts(*viewer), (std::vector<std::string>{"&Message", "&View", "&Help"}));
        EXPECT_EQ(editor->GetMenuItemCount(), static_cast<int>(c.editor.size()));
    }
}

TEST(ChildFrameMenu, NoFrameMenuGivesNoPrivateMenu)
{
    EXPECT_EQ(ComposeChildFrameMenu(nullptr, *Bar({"&Edit"})), nullptr);
}

} // namespace
