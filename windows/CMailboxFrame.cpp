/*
 * Runs a mailbox's top-level window, from building its panes, bars and information window to
 * handing the layout back to the document. Open() brings up the window already registered for the
 * mailbox or creates one, which deletes itself once its native window is gone. Commands go by id
 * range to the document, the selected folder, the selected message or its component. While a
 * folder, message or component command runs, the message pane is locked, and a refill that falls
 * due meanwhile waits for the last unlock.
 */
#include "windows/CMailboxFrame.h"

#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMenu.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CFolder.h"
#include "store/CIncoming.h"
#include "store/CMailboxDoc.h"
#include "store/CMessage.h"
#include "store/CMsgComponent.h"
#include "store/CStoreContext.h"
#include "store/CStoreUser.h"
#include "uisupport/CContextHelp.h"
#include "windows/CMessageInfoWnd.h"
#include "windows/CTreeCtrlView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The help topic of the window, and those of its menu commands.
constexpr DWORD kMailboxHelpContext = 45;
// Command ids and help topics alternate, closed by a pair of zeros.
constexpr DWORD kMailboxHelpIds[] = {45000, 281,   45001, 282,   45107, 283,   45205, 284,   45008,
                                     285,   45202, 286,   45203, 287,   45204, 288,   45207, 289,
                                     45208, 291,   45206, 290,   40113, 292,   59392, 293,   59393,
                                     294,   57666, 295,   57667, 296,   0,     0};

// These four ranges do not overlap, so an id in them has one receiver: 45150 goes to the folder,
// 45250 to the message.
constexpr UINT kFirstMailboxCommand = 45000;
constexpr UINT kLastMailboxCommand = 45099;
constexpr UINT kFirstFolderCommand = 45100;
constexpr UINT kLastFolderCommand = 45199;
constexpr UINT kFirstMessageCommand = 45200;
constexpr UINT kLastMessageCommand = 45299;
constexpr UINT kFirstComponentCommand = 45500;
constexpr UINT kLastComponentCommand = 45999;
// Byte offsets into the stored placement: the show state at 8, and the normal rectangle as four
// 32-bit values at 28, 32, 36 and 40.
constexpr std::size_t kPlacementShow = 8;
constexpr std::size_t kPlacementNormal = 28;
// A stored pane width beyond this is no width a screen shows: the default layout is taken.
constexpr int kLargestPaneWidth = 32767;

const std::vector<UINT> kToolBarButtons = {
    ID_MESSAGE_ADDRESS_TOO, ID_MAILBOX_NEW_MESSAGE, ID_MESSAGE_DELETE, ID_MESSAGE_FORWARD,
    ID_MESSAGE_REPLY,       ID_MESSAGE_SCHEDULE,    ID_MESSAGE_SEND};
const std::vector<UINT> kIndicators = {ID_SEPARATOR, IDS_INDICATOR_CAPS, IDS_INDICATOR_NUM,
                                       IDS_INDICATOR_SCRL};

// The open frames by mailbox id. The map owns none of them, so an entry must be gone before its
// frame is.
std::map<DWORD, CMailboxFrame*>& openFrames()
{
    static std::map<DWORD, CMailboxFrame*> s_frames;
    return s_frames;
}

std::int32_t readInt(const CMailboxDoc::WindowPlacement& placement, std::size_t at)
{
    std::int32_t value = 0;
    // Copying the bytes works at any alignment; the caller must keep all four bytes from the
    // offset on inside the placement.
    std::memcpy(&value, placement.data() + at, sizeof value);
    return value;
}

void writeInt(CMailboxDoc::WindowPlacement& placement, std::size_t at, std::int32_t value)
{
    std::memcpy(placement.data() + at, &value, sizeof value);
}

// Only one window at a time stands in as the main window through activation.
bool s_bActivating = false;

} // namespace

CMailboxFrame::CMailboxFrame(CMailboxDoc& doc, CAppLine& line, const CAppImageLists& images,
                             const CResourceModuleStack& resources)
    : m_doc(doc), m_images(images), m_resources(resources),
      m_pInfoWnd(new CMessageInfoWnd(line, resources))
{
}

CMailboxFrame::~CMailboxFrame()
{
    auto& frames = openFrames();
    auto it = frames.find(m_doc.GetMailboxId());
    // Open() registers a frame before creating it, so this also clears the entry of one whose
    // creation failed. The comparison spares a newer frame that has registered for the same
    // mailbox since OnDestroy() removed this one.
    if (it != frames.end() && it->second == this)
        frames.erase(it);
}

CMailboxFrame* CMailboxFrame::Find(DWORD mailboxId)
{
    auto& frames = openFrames();
    auto it = frames.find(mailboxId);
    return it == frames.end() ? nullptr : it->second;
}

std::vector<CMailboxFrame*> CMailboxFrame::OpenFrames()
{
    // The result is a copy in order of mailbox id, so a frame closed during a walk over it does
    // not break the loop. The pointer to the closed frame is stale from then on.
    std::vector<CMailboxFrame*> frames;
    for (const auto& [id, frame] : openFrames())
        frames.push_back(frame);
    return frames;
}

CMailboxFrame* CMailboxFrame::Open(CMailboxDoc& doc, CAppLine& line, const CAppImageLists& images,
                                   const CResourceModuleStack& resources, int nCmdShow)
{
    if (CMailboxFrame* open = Find(doc.GetMailboxId())) {
        open->ShowWindow(SW_SHOW);
        open->GetWidget()->raise();
        open->GetWidget()->activateWindow();
        return open;
    }
    auto frame = std::make_unique<CMailboxFrame>(doc, line, images, resources);
    // The document hands over the layout values it keeps.
    frame->m_bInfoWindow = doc.IsInfoWindowShown();
    frame->m_bToolBar = doc.IsToolBarShown();
    frame->m_bStatusBar = doc.IsStatusBarShown();
    frame->m_infoWindowPos = QPoint(doc.GetInfoWindowX(), doc.GetInfoWindowY());
    frame->m_folderPane = {doc.GetFolderPaneSize().cx, doc.GetFolderPaneSize().cy};
    frame->m_messagePane = {doc.GetMessagePaneSize().cx, doc.GetMessagePaneSize().cy};
    // The frame can be found from here on, even while it is being created. The values above must
    // be in place too, because OnCreate() shows the bars and moves the information window by them.
    openFrames()[doc.GetMailboxId()] = frame.get();
    if (!frame->LoadFrame(IDR_MAILBOX_FRAME))
        return nullptr;
    CMailboxFrame* pFrame = frame.release(); // owns itself from here (PostNcDestroy)
    pFrame->SetFont(LOGFONT::FromBytes(doc.GetFont()));
    // Called twice on purpose: this pass gives the window its place before it appears, and the one
    // after ShowWindow() divides the panes by the width the splitter has by then.
    pFrame->ApplyLayout();
    const std::int32_t show = readInt(doc.GetPlacement(), kPlacementShow);
    // Only a stored maximized state overrides the caller's show command; a window stored in
    // another state opens as the caller asks.
    pFrame->ShowWindow(show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : nCmdShow);
    const bool bDefaultPanes = pFrame->ApplyLayout();
    pFrame->FillFolderTree();
    // The names can be measured only after the tree is filled. Pane widths that came from the
    // document are left as they were.
    if (bDefaultPanes)
        pFrame->FitFolderPane();
    return pFrame;
}

BOOL CMailboxFrame::OnCreateClient(QMainWindow& window)
{
    m_pSplitter = new QSplitter(Qt::Horizontal, &window);
    // A pane cannot be dragged shut. A width of zero would be stored at closing and then refused
    // by ApplyLayout(), which would bring back the default split.
    m_pSplitter->setChildrenCollapsible(false);
    m_pFolderView = new CTreeCtrlView(m_pSplitter);
    m_pMessageView = new CTreeCtrlView(m_pSplitter);
    m_pSplitter->addWidget(m_pFolderView);
    m_pSplitter->addWidget(m_pMessageView);
    // Both panes report to the same OnNotify(). These handlers and the text callback below capture
    // this frame, so OnDestroy() has to clear them before the frame is deleted.
    m_pFolderView->SetNotifyHandler([this](NMTREEVIEW& nm) { return OnNotify(nm); });
    m_pMessageView->SetNotifyHandler([this](NMTREEVIEW& nm) { return OnNotify(nm); });
    // The panes as a screen reader names them.
    const auto name = [this](CTreeCtrlView& view, UINT id) {
        if (QTreeWidget* tree = view.GetTreeCtrl().GetWidget())
            tree->setAccessibleName(
                QString::fromStdString(m_resources.Current().LoadString(id).value_or("")));
    };
    name(*m_pFolderView, IDS_FOLDER_PANE_NAME);
    name(*m_pMessageView, IDS_MESSAGE_PANE_NAME);
    // A large folder formats the texts of the rows shown, not of all its messages. While a
    // refill waits for the pane to be unlocked, the rows may name messages that are gone: they
    // show no text until then.
    m_pMessageView->GetTreeCtrl().SetTextCallback([this](void* data) -> std::optional<std::string> {
        if (m_bDeferredRefill)
            return std::nullopt;
        // The item data is cast without a check: what fills the message tree must store a
        // CTreeObject pointer that outlives its row or is covered by the deferred refill.
        return static_cast<const CTreeObject*>(data)->GetDescription();
    });
    window.setCentralWidget(m_pSplitter);
    // F1 asks the window for its help.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    QObject::connect(help, &QShortcut::activated, help, [this] {
        HELPINFO info;
        info.iContextType = HELPINFO_WINDOW;
        // SendMessage() returns only after the request is handled, so passing the address of a
        // local is enough.
        SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    });
    AddRoutes();
    return TRUE;
}

// Places the window and divides the panes by the values held in the members. The result is true
// when the default split was used, which tells Open() to fit the folder pane to its names.
bool CMailboxFrame::ApplyLayout()
{
    QMainWindow* window = GetMainWindow();
    const CMailboxDoc::WindowPlacement& placement = m_doc.GetPlacement();
    const std::int32_t left = readInt(placement, kPlacementNormal);
    const std::int32_t top = readInt(placement, kPlacementNormal + 4);
    const std::int32_t right = readInt(placement, kPlacementNormal + 8);
    const std::int32_t bottom = readInt(placement, kPlacementNormal + 12);
    // The stored right and bottom edges lie just outside the rectangle, while QRect takes the
    // corner inside it: left 100 and right 900 give a corner at 899 and a width of 800.
    const QRect normal(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // A stored rectangle that lies off every screen or is no rectangle is not used, nor the one
    // a new document starts with; a stored one is kept inside the work area.
    if (!m_doc.HasDefaultPlacement() && normal.width() >= 200 && normal.height() >= 150 &&
        (!screen || screen->virtualGeometry().intersects(normal)))
        window->setGeometry(screen ? KeptInside(normal, WorkArea()) : normal);
    else if (!window->isVisible())
        PlaceFirstWindow(screen != nullptr);

    const int width = m_pSplitter->width();
    // Only the first value of a pair, the width, is tested; the second is the pane's minimum
    // width. One unusable width discards both, since the panes share one total.
    auto valid = [](const PanePair& pane) {
        return pane.first > 0 && pane.first <= kLargestPaneWidth;
    };
    if (!valid(m_folderPane) || !valid(m_messagePane)) {
        // A splitter 800 wide is divided into 200 and 600.
        m_pSplitter->setSizes({width / 4, width * 3 / 4});
        return true;
    }
    // QSplitter fits the sizes to the space it has, so widths stored for a larger window keep
    // roughly their proportion.
    m_pSplitter->setSizes({m_folderPane.first, m_messagePane.first});
    return false;
}

void CMailboxFrame::PlaceFirstWindow(bool bOnScreen)
{
    QMainWindow* window = GetMainWindow();
    QSize size = kFirstWindowSize;
    // Without a screen there is no work area to fit into, so the window gets its size and no
    // position.
    if (!bOnScreen) {
        window->resize(size);
        return;
    }
    // Large enough to work in; with the information window beside it, the two stand centred in
    // the work area, and the information window covers none of the mailbox window.
    const QRect area = WorkArea();
    const QRect desk = window->screen() ? window->screen()->availableGeometry() : area;
    // The information window's width with the borders it gets, as many as the frame's.
    const QWidget* info = m_pInfoWnd->GetWidget();
    // The desk less the work area is the allowance for borders: an information window of 300, a
    // desk of 1920 and a work area of 1904 give 316.
    const int infoWidth = info ? info->width() + desk.width() - area.width() : 0;
    size = size.boundedTo(area.size());
    // The frame gives up width to the information window, but not below kSmallestFirstWidth,
    // unless the work area itself is narrower than that.
    size.setWidth(std::max(std::min(size.width(), area.width() - infoWidth),
                           std::min(kSmallestFirstWidth, area.width())));
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    // Half of what the two windows leave free becomes the left margin: 1904 less 1000 less 316 is
    // 588, so the margin is 294. If they do not fit together, the margin is 0.
    placed.moveLeft(area.left() + std::max(0, (area.width() - size.width() - infoWidth) / 2));
    window->setGeometry(KeptInside(placed, area));
}

// Widens the folder pane until its longest name fits, up to half of the splitter. A pane that is
// already wide enough is not made narrower.
void CMailboxFrame::FitFolderPane()
{
    const QTreeWidget* tree = GetFolderTree()->GetWidget();
    const QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    // The widest name with its indentation, icon and margins, the tree's frame and the view's
    // inset.
    int widest = 0;
    // The iterator also visits collapsed branches, so a name that appears only when a folder is
    // opened counts as well. It needs a non-const tree, though nothing is changed here.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        // Top-level items are indented too, so the depth starts at 1. On the third level, with an
        // indentation of 20, an icon of 16 and a text of 100, the row needs 176.
        int depth = 1;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        const int text = QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0));
        widest = std::max(widest, depth * tree->indentation() + tree->iconSize().width() + text);
    }
    const int needed = widest + 2 * tree->frameWidth() + 16;
    // With a total of 800, a need of 300 gives 300 and 500; a need of 450 is cut to 400, which
    // leaves the messages their half.
    if (needed > sizes[0])
        m_pSplitter->setSizes({std::min(needed, total / 2), total - std::min(needed, total / 2)});
}

// Reads the layout from the live windows into the members, so it must run while the splitter and
// the bars still exist.
void CMailboxFrame::StoreLayout()
{
    const QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() == 2) {
        m_folderPane = {sizes[0], m_pFolderView->minimumWidth()};
        m_messagePane = {sizes[1], m_pMessageView->minimumWidth()};
    }
    // A hidden information window is not asked: the position kept when it was hidden stays in
    // force.
    if (m_pInfoWnd->IsWindow() && m_pInfoWnd->IsWindowVisible())
        m_infoWindowPos = m_pInfoWnd->GetWidget()->pos();
    m_bToolBar = m_wndToolBar.IsVisible();
    m_bStatusBar = m_wndStatusBar.IsVisible();
}

int CMailboxFrame::OnCreate()
{
    // The frame keeps the mailbox open for as long as it exists. The flag set next tells
    // OnDestroy() that there is a hold to give back, so a creation that fails here is not followed
    // by a close.
    if (!CMailboxDoc::OpenMailbox(m_doc.Context(), m_doc.GetMailboxId(), TRUE))
        return -1;
    m_bMailboxHeld = true;
    // The menu bar has no room for the fax-on-demand pop-ups.
    if (CMenu* menu = GetMenu()) {
        for (UINT nFirst : {UINT(ID_MAILBOX_FAX_ON_DEMAND_1), UINT(ID_MAILBOX_FAX_ON_DEMAND_2)}) {
            for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
                const CMenu* popup = menu->GetSubMenu(i);
                // The pop-up is known by its first command, so its place in the menu does not
                // matter. Deleting it shifts the items after it, so the search stops here and
                // starts afresh for the second id.
                if (popup && popup->GetMenuItemID(0) == nFirst) {
                    menu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
                    break;
                }
            }
        }
    }
    QMainWindow* window = GetMainWindow();
    // Tool-bar buttons go out as WM_COMMAND and so reach the handlers set up in AddRoutes().
    auto send = [this](UINT nID) { SendMessage(WM_COMMAND, MAKEWPARAM(WORD(nID), 0), 0); };
    if (!m_wndToolBar.Create(*window, IDB_MAILBOX_TOOLBAR, kToolBarButtons, send))
        return -1;
    if (!m_wndStatusBar.Create(*window, kIndicators, IDS_IDLE_MESSAGE))
        return -1;
    UpdateTitle();
    UpdateToolTips();
    m_wndToolBar.Show(m_bToolBar);
    m_wndStatusBar.Show(m_bStatusBar);
    m_pInfoWnd->Create(*this);
    // It starts hidden whatever m_bInfoWindow says; UpdateInfoWindow() decides later whether it is
    // shown.
    m_pInfoWnd->ShowWindow(SW_HIDE);
    m_pInfoWnd->GetWidget()->move(m_infoWindowPos);
    FillMessageTree();
    return 0;
}

void CMailboxFrame::OnClose()
{
    // Taken while everything is still on the screen. OnDestroy() takes it again, which covers a
    // frame destroyed without a close request.
    StoreLayout();
    DestroyWindow();
}

// The order matters: the panes are silenced first, the layout is read while its windows exist, and
// the mailbox is released last, after the document has received its values.
void CMailboxFrame::OnDestroy()
{
    // The panes go with the widget, later than this object: they tell it nothing more.
    if (IsDragging())
        EndDrag(QPoint(-100000, -100000), false);
    m_pFolderView->SetNotifyHandler(nullptr);
    m_pMessageView->SetNotifyHandler(nullptr);
    m_pMessageView->GetTreeCtrl().SetTextCallback(nullptr);
    // The document takes the layout values back.
    StoreLayout();
    m_doc.SetInfoWindowShown(m_bInfoWindow);
    m_doc.SetToolBarShown(m_bToolBar);
    m_doc.SetStatusBarShown(m_bStatusBar);
    m_doc.SetInfoWindowPos(m_infoWindowPos.x(), m_infoWindowPos.y());
    m_doc.SetFolderPaneSize({m_folderPane.first, m_folderPane.second});
    m_doc.SetMessagePaneSize({m_messagePane.first, m_messagePane.second});
    // Without a font set through SetFont() the document keeps the font bytes it has.
    if (m_font)
        m_doc.SetFont(m_font->ToBytes());
    if (QMainWindow* window = GetMainWindow()) {
        // Qt keeps the normal rectangle up to date only around a change of state: a window
        // the user made larger without maximising it has its current rectangle as the normal one.
        const QRect normal = window->isMaximized() && window->normalGeometry().isValid()
                                 ? window->normalGeometry()
                                 : window->geometry();
        // Starting from the stored placement keeps the bytes that are not written below.
        CMailboxDoc::WindowPlacement placement = m_doc.GetPlacement();
        writeInt(placement, kPlacementShow,
                 window->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        writeInt(placement, kPlacementNormal, normal.left());
        writeInt(placement, kPlacementNormal + 4, normal.top());
        // Back to edges outside the rectangle, as ApplyLayout() expects them: a right() of 899 is
        // stored as 900.
        writeInt(placement, kPlacementNormal + 8, normal.right() + 1);
        writeInt(placement, kPlacementNormal + 12, normal.bottom() + 1);
        m_doc.SetPlacement(placement);
    }
    // The layout belongs to the document, so closing the window marks it changed even when no
    // message was touched.
    m_doc.SetModifiedFlag(TRUE);
    // Not left to the destructor, because an Open() for this mailbox must not find a frame that is
    // being destroyed.
    openFrames().erase(m_doc.GetMailboxId());
    // The document already has the value; clearing it keeps a late UpdateInfoWindow() from showing
    // the window again.
    m_bInfoWindow = FALSE;
    m_pInfoWnd->DestroyWindow();
    m_mainWindow.GiveBack(GetSafeHwnd());
    if (m_bMailboxHeld) {
        m_bMailboxHeld = false;
        CMailboxDoc::CloseMailbox(m_doc.Context(), m_doc.GetMailboxId());
    }
}

void CMailboxFrame::PostNcDestroy()
{
    // The counterpart of release() in Open(). No member may be used after this line.
    delete this;
}

void CMailboxFrame::OnActivate(BOOL bActive)
{
    // Changing the main window or the focus can itself cause activation messages. Those arriving
    // meanwhile are dropped, for every mailbox window, since the flag is shared.
    if (s_bActivating)
        return;
    s_bActivating = true;
    if (bActive) {
        // While active the window stands in as the main window, so that message boxes of other
        // parts are owned by it.
        m_mainWindow.Take(GetSafeHwnd());
        (m_nFocusPane == 0 ? m_pFolderView : m_pMessageView)->GetTreeCtrl().SetFocus();
    } else {
        // A drag that loses the window ends as a refused drop.
        if (IsDragging())
            EndDrag(QPoint(-100000, -100000), false);
        m_mainWindow.GiveBack(GetSafeHwnd());
    }
    s_bActivating = false;
}

void CMailboxFrame::UpdateTitle()
{
    // The title names the mailbox as its owner label does: "number - name", the number with the
    // mailbox numbers' digits.
    SetWindowText(FormatOwnerMailboxLabel(m_doc.Context(), m_doc.GetMailboxId()));
}

void CMailboxFrame::UpdateToolTips()
{
    m_wndToolBar.SetToolTips(kxhelpAreToolTipsEnabled());
}

// The font set by SetFont() comes first, then the one the message pane uses, then a default
// LOGFONT, so the result is TRUE in each case.
BOOL CMailboxFrame::GetFont(LOGFONT& lf) const
{
    if (m_font) {
        lf = *m_font;
        return TRUE;
    }
    if (CTreeCtrl* tree = GetMessageTree()) {
        lf = LogFontFromQFont(tree->GetWidget()->font());
        return TRUE;
    }
    lf = LOGFONT();
    return TRUE;
}

BOOL CMailboxFrame::SetFont(const LOGFONT& lf)
{
    const auto font = QFontFromLogFont(lf);
    // A description that yields no font leaves the panes and m_font as they were. Open() ignores
    // the result, so a document with unusable font bytes still opens.
    if (!font)
        return FALSE;
    m_font = lf;
    m_pFolderView->SetPaneFont(*font);
    m_pMessageView->SetPaneFont(*font);
    return TRUE;
}

void CMailboxFrame::UpdateInfoWindow()
{
    if (!m_pInfoWnd->IsWindow())
        return;
    if (m_bInfoWindow) {
        // The message is set before the placing, which goes by the window's current size. A window
        // that is already visible stays where the user moved it.
        m_pInfoWnd->ShowMessage(GetSelectedMessage());
        if (!m_pInfoWnd->IsWindowVisible())
            PlaceInfoWindow();
        m_pInfoWnd->ShowIfLayout();
    } else {
        // Saved before hiding, so that the window comes back to the same place.
        if (m_pInfoWnd->IsWindowVisible())
            m_infoWindowPos = m_pInfoWnd->GetWidget()->pos();
        m_pInfoWnd->ShowWindow(SW_HIDE);
    }
}

void CMailboxFrame::PlaceInfoWindow()
{
    QWidget* info = m_pInfoWnd->GetWidget();
    const QWidget* frame = GetWidget();
    const QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->availableGeometry();
    const QRect outer = frame->frameGeometry();
    QRect placed(m_infoWindowPos, info->frameGeometry().size());
    // Never placed yet: beside the frame, where it covers none of the frame's controls; on its
    // right where the screen has room, else on its left, else over the frame's right edge.
    if (m_infoWindowPos == kDefaultInfoWindowPos) {
        placed.moveTop(outer.top());
        // With the frame's right edge at 1199, a width of 300 and a desk ending at 1919, 1499 is
        // still inside, so the window starts at 1200.
        if (outer.right() + placed.width() < desk.right())
            placed.moveLeft(outer.right() + 1);
        else if (outer.left() - placed.width() > desk.left())
            placed.moveRight(outer.left() - 1);
        else
            placed.moveRight(desk.right());
    }
    placed.moveTopLeft(KeptInside(placed, desk).topLeft());
    info->move(placed.topLeft());
    // The place found is remembered, so the next showing starts from it and not from the search
    // beside the frame.
    m_infoWindowPos = placed.topLeft();
}

void CMailboxFrame::RunIdleUpdate()
{
    // The buttons take their state from the update handlers in AddRoutes().
    m_wndToolBar.Update([this](CCmdUI& update) { RouteUpdate(update); });
}

// --- Commands ----------------------------------------------------------------------------------

void CMailboxFrame::AddRoutes()
{
    // Each route pairs a command handler with an update handler. They return TRUE even when
    // nothing is selected, which counts the command as handled.
    AddCommandRange(
        ID_VIEW_INFO_WINDOW, ID_VIEW_INFO_WINDOW,
        [this](UINT) {
            m_bInfoWindow = !m_bInfoWindow;
            UpdateInfoWindow();
            return TRUE;
        },
        [this](CCmdUI& update) {
            update.SetCheck(m_bInfoWindow ? 1 : 0);
            return TRUE;
        });
    AddCommandRange(
        ID_VIEW_TOOLBAR_BAR, ID_VIEW_STATUS_BAR_BAR,
        [this](UINT nID) {
            // The range runs from the one id to the other, and any id but the first is treated as
            // the status bar's.
            if (nID == ID_VIEW_TOOLBAR_BAR)
                m_wndToolBar.Show(!m_wndToolBar.IsVisible());
            else
                m_wndStatusBar.Show(!m_wndStatusBar.IsVisible());
            return TRUE;
        },
        [this](CCmdUI& update) {
            update.SetCheck(update.m_nID == ID_VIEW_TOOLBAR_BAR ? m_wndToolBar.IsVisible()
                                                                : m_wndStatusBar.IsVisible());
            return TRUE;
        });
    AddCommandRange(
        kFirstMailboxCommand, kLastMailboxCommand,
        [this](UINT nID) {
            int result = 0;
            m_doc.OnMailboxCommand(GetWidget(), nID, &result);
            return TRUE;
        },
        [](CCmdUI& update) {
            update.Enable(CMailboxDoc::IsMailboxCommandEnabled(update.m_nID));
            return TRUE;
        });
    AddCommandRange(
        kFirstFolderCommand, kLastFolderCommand,
        [this](UINT nID) {
            CFolder* folder = GetSelectedFolder();
            if (!folder)
                return TRUE;
            int result = 0;
            // The command may change the folder's messages while it runs; the lock keeps the tree
            // from being rebuilt under it. UpdateInfoWindow() comes after the unlock, so it sees
            // the selection as the refill left it.
            LockMessagePane();
            folder->OnCommand(GetWidget(), nID, &result);
            UnlockMessagePane();
            UpdateInfoWindow();
            return TRUE;
        },
        [this](CCmdUI& update) {
            CFolder* folder = GetSelectedFolder();
            BOOL bEnabled = FALSE;
            // The answer counts only if the folder knows the command; otherwise the item is
            // disabled.
            if (!folder || !folder->QueryCommand(update.m_nID, &bEnabled))
                bEnabled = FALSE;
            update.Enable(bEnabled);
            return TRUE;
        });
    AddCommandRange(
        kFirstMessageCommand, kLastMessageCommand,
        [this](UINT nID) { return OnMessageCommand(nID); },
        [this](CCmdUI& update) {
            CMessage* message = GetSelectedMessage();
            BOOL bEnabled = FALSE;
            if (!message || !message->QueryCommand(update.m_nID, &bEnabled))
                bEnabled = FALSE;
            update.Enable(bEnabled);
            return TRUE;
        });
    AddCommandRange(
        kFirstComponentCommand, kLastComponentCommand,
        [this](UINT nID) { return OnComponentCommand(nID); },
        [this](CCmdUI& update) { return OnUpdateComponentCommand(update); });
}

BOOL CMailboxFrame::OnMessageCommand(UINT nID)
{
    CMessage* message = GetSelectedMessage();
    if (!message)
        return TRUE;
    CMsgComponent* component = GetSelectedComponent();
    const DWORD mailboxId = message->GetHeader()->dwMailboxId;
    // The selected entry can name a message of another mailbox than m_doc, so the command is run
    // on the owner's own object, looked up by id. Once this succeeds, each way out must call
    // CloseMailbox() to release the hold.
    CMailboxDoc* owner = CMailboxDoc::OpenMailbox(message->Context(), mailboxId, TRUE);
    if (!owner)
        return TRUE;
    CMessage* own = owner->FindMessage(message->GetHeader()->dwMessageId);
    if (!own) {
        // The entry names a message that is gone from its mailbox.
        CMailboxDoc::CloseMailbox(message->Context(), mailboxId);
        StoreMessageBox(message->Context(), GetWidget(), IDS_MESSAGE_GONE, CStoreUser::Buttons::Ok,
                        CStoreUser::Icon::Warning);
        // Removes the entry whose message is gone, after the user has been told.
        message->Delete();
        return TRUE;
    }
    CMsgComponent* ownComponent =
        component ? owner->FindComponent(component->GetIds().dwComponentId) : nullptr;
    // A selected component that its owner no longer has ends the command here. Passing it on would
    // apply to the whole message what was meant for one part.
    if (!component || ownComponent) {
        int result = 0;
        LockMessagePane();
        // The component is asked first; a command it does not handle goes to the message.
        if (!ownComponent || !ownComponent->OnCommand(nID, &result))
            own->OnCommand(GetWidget(), nID, &result);
        UnlockMessagePane();
        UpdateInfoWindow();
    }
    CMailboxDoc::CloseMailbox(message->Context(), mailboxId);
    return TRUE;
}

// Works like OnMessageCommand(), with the same lookup in the owning mailbox, but needs a selected
// component and does not offer the command to the message.
BOOL CMailboxFrame::OnComponentCommand(UINT nID)
{
    CMessage* message = GetSelectedMessage();
    CMsgComponent* component = GetSelectedComponent();
    if (!message || !component)
        return TRUE;
    const DWORD mailboxId = message->GetHeader()->dwMailboxId;
    CMailboxDoc* owner = CMailboxDoc::OpenMailbox(message->Context(), mailboxId, TRUE);
    if (!owner)
        return TRUE;
    if (!owner->FindMessage(message->GetHeader()->dwMessageId)) {
        CMailboxDoc::CloseMailbox(message->Context(), mailboxId);
        StoreMessageBox(message->Context(), GetWidget(), IDS_MESSAGE_GONE, CStoreUser::Buttons::Ok,
                        CStoreUser::Icon::Warning);
        message->Delete();
        return TRUE;
    }
    // A message that is still there without this component ends the command silently.
    if (CMsgComponent* own = owner->FindComponent(component->GetIds().dwComponentId)) {
        int result = 0;
        LockMessagePane();
        own->OnCommand(nID, &result);
        UnlockMessagePane();
        UpdateInfoWindow();
    }
    CMailboxDoc::CloseMailbox(message->Context(), mailboxId);
    return TRUE;
}

BOOL CMailboxFrame::OnUpdateComponentCommand(CCmdUI& update)
{
    // An update never opens a mailbox: opening may ask for a password, and menus and tool-bar
    // buttons update at idle. A mailbox that is not open leaves the command disabled.
    update.Enable(FALSE);
    CMessage* message = GetSelectedMessage();
    CMsgComponent* component = GetSelectedComponent();
    if (!message || !component)
        return TRUE;
    // This lookup takes no hold on the mailbox, so no CloseMailbox() follows.
    CMailboxDoc* owner =
        CMailboxDoc::GetOpenMailbox(message->Context(), message->GetHeader()->dwMailboxId);
    if (!owner || !owner->FindMessage(message->GetHeader()->dwMessageId))
        return TRUE;
    CMsgComponent* own = owner->FindComponent(component->GetIds().dwComponentId);
    BOOL bEnabled = FALSE;
    if (own && own->QueryCommand(update.m_nID, &bEnabled))
        update.Enable(bEnabled);
    return TRUE;
}

void CMailboxFrame::UnlockMessagePane()
{
    // Locks nest: after two locks the first unlock only counts down, and the second runs the
    // refill if one is waiting. An unlock without a lock does nothing.
    if (m_nMessagePaneLocks > 0 && --m_nMessagePaneLocks == 0 && m_bDeferredRefill) {
        // Cleared before the fill, because the text callback gives the rows no text while it is
        // set.
        m_bDeferredRefill = FALSE;
        FillMessageTree();
    }
}

LRESULT CMailboxFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP) {
        // Only a menu item has a topic of its own; other requests open the window's topic. A
        // request without data counts as handled but opens nothing.
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam)) {
            CContextHelp::ShowContext(
                info->iContextType == HELPINFO_MENUITEM
                    ? CContextHelp::LookUp(static_cast<WORD>(info->iCtrlId), kMailboxHelpIds)
                    : kMailboxHelpContext);
        }
        return TRUE;
    }
    return CLifecycleFrame::WindowProc(message, wParam, lParam);
}

BOOL CMailboxFrame::OnMenuHelp(UINT nID)
{
    // Wraps the command id as a help request of the menu kind, so help on a menu item and F1 in
    // the window meet in the same WM_HELP branch.
    HELPINFO info;
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = static_cast<int>(nID);
    SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}
