// An MDI frame with two kinds of child: commands, their updates and menu help reach the active
// child's view first, and the menu bar and the title follow the active child.
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CDocTemplate.h"
#include "platform/win/ui/CDocument.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "platform/win/ui/CMDIFrameWnd.h"
#include "platform/win/ui/CMenu.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr UINT kFrameCommand = 500;
constexpr UINT kPageCommand = 700;

std::unique_ptr<CMenu> Bar(const std::vector<std::pair<std::string, UINT>>& popups)
{
    auto bar = std::make_unique<CMenu>();
    for (const auto& [text, nID] : popups) {
        auto popup = std::make_unique<CMenu>();
        popup->AppendMenu(MF_STRING, nID, "Item");
        bar->AppendPopup(std::move(popup), text);
    }
    return bar;
}

std::vector<std::string> MenuBarTexts(const CMDIFrameWnd& frame)
{
    std::vector<std::string> texts;
    for (QAction* action : frame.GetMainWindow()->menuBar()->actions())
        texts.push_back(action->text().toStdString());
    return texts;
}

struct Record
{
    std::vector<std::string> commands;
    bool bPageEnabled = true;
};

class CTestView : public CView
{
public:
    CTestView(Record& record, std::string name) : m_record(record), m_name(std::move(name)) {}
    QWidget* CreateWidget(QWidget* parent) override
    {
        return new QLabel(QString::fromStdString(m_name), parent);
    }
    // Only the view of paged documents knows the page command.
    BOOL OnCommand(UINT nID) override
    {
        if (nID != kPageCommand || m_name != "pages")
            return FALSE;
        m_record.commands.push_back(m_name + " page");
        return TRUE;
    }
    BOOL OnUpdateCommand(CCmdUI& update) override
    {
        if (update.m_nID != kPageCommand || m_name != "pages")
            return FALSE;
        update.Enable(m_record.bPageEnabled);
        return TRUE;
    }

private:
    Record& m_record;
    std::string m_name;
};

// A child that composes its private menu from the frame's menu and a "&Page" pop-up.
class CPageChild : public CMDIChildWnd
{
public:
    explicit CPageChild(Record& record) : m_record(record) {}
    BOOL OnMenuHelp(UINT nID) override
    {
        m_record.commands.push_back("help " + std::to_string(nID));
        return TRUE;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CREATE)
            SetPrivateMenu(
                ComposeChildFrameMenu(GetMDIFrame()->GetMenu(), *Bar({{"&Page", kPageCommand}})));
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }

private:
    Record& m_record;
};

class CTestFrame : public CMDIFrameWnd
{
public:
    explicit CTestFrame(Record& record)
    {
        AddCommandRange(
            kFrameCommand, kFrameCommand,
            [&record](UINT) {
                record.commands.push_back("frame");
                return TRUE;
            },
            nullptr);
    }
};

bool Enabled(CFrameWnd& frame, UINT nID)
{
    CCmdUI update(nID);
    frame.RouteUpdate(update);
    return update.IsEnabled() != FALSE;
}

} // namespace

TEST(MdiFrame, TheActiveChildTakesCommandsAndShowsItsMenu)
{
    Record record;
    CTestFrame frame(record);
    ASSERT_TRUE(frame.LoadFrame(9999, "Frame"));
    frame.SetMenu(Bar({{"&Message", kFrameCommand}, {"&View", 501}}));
    CDocTemplate pages(
        9998, [] { return std::make_unique<CDocument>(); },
        [&record](CDocument&) { return std::make_unique<CTestView>(record, "pages"); },
        [&record] { return std::make_unique<CPageChild>(record); });
    CDocTemplate plain(
        9997, [] { return std::make_unique<CDocument>(); },
        [&record](CDocument&) { return std::make_unique<CTestView>(record, "plain"); });
    const std::vector<std::string> own{"&Message", "&View"};
    const std::vector<std::string> composed{"&Message", "&Page", "&View"};

    CDocument* paged = pages.OpenDocumentFile(frame, "a", TRUE);
    ASSERT_NE(paged, nullptr);
    EXPECT_EQ(MenuBarTexts(frame), composed);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(kPageCommand, 0), 0);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(kFrameCommand, 0), 0);
    EXPECT_TRUE(frame.OnMenuHelp(kPageCommand));
    EXPECT_EQ(record.commands, (std::vector<std::string>{"pages page", "frame", "help 700"}));
    record.bPageEnabled = false;
    EXPECT_FALSE(Enabled(frame, kPageCommand));
    record.bPageEnabled = true;
    EXPECT_TRUE(Enabled(frame, kPageCommand));

    // A child without a menu of its own shows the frame's, and the page command is nobody's.
    CDocument* other = plain.OpenDocumentFile(frame, "b", TRUE);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(MenuBarTexts(frame), own);
    EXPECT_FALSE(Enabled(frame, kPageCommand));
    EXPECT_FALSE(frame.OnMenuHelp(kPageCommand));

    paged->GetFirstView()->GetParentFrame()->MDIActivate();
    EXPECT_EQ(MenuBarTexts(frame), composed);

    // The child's menu goes with it; the last one closing gives the frame its own menu back.
    paged->OnCloseDocument();
    EXPECT_EQ(MenuBarTexts(frame), own);
    EXPECT_EQ(frame.GetShownMenu(), frame.GetMenu());
    record.commands.clear();
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(kPageCommand, 0), 0);
    EXPECT_TRUE(record.commands.empty());
    other->OnCloseDocument();
    EXPECT_EQ(frame.GetShownMenu(), frame.GetMenu());
    EXPECT_TRUE(frame.GetChildren().empty());
}

namespace {

// A view that maximizes its window on its first update, as the fax and text views do.
class CMaximizingView : public CTestView
{
public:
    using CTestView::CTestView;
    void OnInitialUpdate() override { GetParentFrame()->GetSubWindow()->showMaximized(); }
};

std::string Title(const CFrameWnd& frame)
{
    return frame.GetMainWindow()->windowTitle().toStdString();
}

bool MakeActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

TEST(MdiFrame, TheTitleNamesTheMaximizedActiveChildWhateverTheOrderOfShowingAndActivation)
{
    enum class Before
    {
        ShownAndActive,
        ShownBehindAnother,
        Hidden
    };
    struct Case
    {
        const char* name;
        Before before;
        bool bAwayAndBack; // another window active for a while once the child is open
    };
    for (const Case& test :
         {Case{"shown and active", Before::ShownAndActive, false},
          Case{"behind another window", Before::ShownBehindAnother, false},
          Case{"hidden while the child opens", Before::Hidden, false},
          Case{"active, then away and back", Before::ShownAndActive, true},
          Case{"behind, then away and back", Before::ShownBehindAnother, true}}) {
        SCOPED_TRACE(test.name);
        Record record;
        QWidget other;
        other.resize(120, 80);
        CTestFrame frame(record);
        ASSERT_TRUE(frame.LoadFrame(9999, "Frame"));
        frame.SetMenu(Bar({{"&Message", kFrameCommand}}));
        if (test.before == Before::ShownAndActive) {
            ASSERT_TRUE(MakeActive(*frame.GetMainWindow()));
        }
        if (test.before == Before::ShownBehindAnother) {
            frame.GetMainWindow()->show();
            ASSERT_TRUE(MakeActive(other));
        }
        CDocTemplate pages(
            9998, [] { return std::make_unique<CDocument>(); },
            [&record](CDocument&) { return std::make_unique<CMaximizingView>(record, "pages"); },
            [&record] { return std::make_unique<CPageChild>(record); });
        CDocument* fax = pages.OpenDocumentFile(frame, "a.tif", TRUE);
        ASSERT_NE(fax, nullptr);
        fax->SetTitle("Fax 1 - Page 1 of 3");
        EXPECT_EQ(Title(frame), "Frame - [Fax 1 - Page 1 of 3]");
        ASSERT_TRUE(MakeActive(*frame.GetMainWindow()));
        if (test.bAwayAndBack) {
            ASSERT_TRUE(MakeActive(other));
            EXPECT_EQ(Title(frame), "Frame - [Fax 1 - Page 1 of 3]");
            ASSERT_TRUE(MakeActive(*frame.GetMainWindow()));
        }
        EXPECT_EQ(Title(frame), "Frame - [Fax 1 - Page 1 of 3]");
        fax->SetTitle("Fax 1 - Page 2 of 3");
        EXPECT_EQ(Title(frame), "Frame - [Fax 1 - Page 2 of 3]");
        frame.SetWindowText("Renamed");
        EXPECT_EQ(Title(frame), "Renamed - [Fax 1 - Page 2 of 3]");
        EXPECT_EQ(frame.GetWindowText(), "Renamed - [Fax 1 - Page 2 of 3]");

        // Restored, the child has a title bar of its own: the frame shows its own title alone.
        QMdiSubWindow* window = fax->GetFirstView()->GetParentFrame()->GetSubWindow();
        window->showNormal();
        EXPECT_EQ(Title(frame), "Renamed");
        window->showMaximized();
        EXPECT_EQ(Title(frame), "Renamed - [Fax 1 - Page 2 of 3]");

        // A second child takes over the maximized place and the title; the first one has it
        // again once it is the active child and maximized, and the frame's own title stands
        // when both have gone.
        CDocument* second = pages.OpenDocumentFile(frame, "b.tif", TRUE);
        ASSERT_NE(second, nullptr);
        second->SetTitle("Fax 2 - Page 1 of 1");
        EXPECT_EQ(Title(frame), "Renamed - [Fax 2 - Page 1 of 1]");
        second->OnCloseDocument();
        fax->GetFirstView()->GetParentFrame()->MDIActivate();
        window->showMaximized();
        EXPECT_EQ(Title(frame), "Renamed - [Fax 1 - Page 2 of 3]");
        fax->OnCloseDocument();
        EXPECT_EQ(Title(frame), "Renamed");
    }
}
