// The panel as a desktop window: a borderless window makes by hand what a frame gives for free.
// The skin's caption (item 5073) drags it and its left square is the system box, which opens the
// panel's menu (menu 280 with the system-menu items after a separator; also Alt+Space); a second
// click on the box closes the panel. The window commands, top-most, context help, and files
// dropped on the panel, which become an outgoing message of the current mailbox.
#include "panel/CControlPanel.h"
#include "panel/CControlToggleButton.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/CMenu.h"
#include "platform/win/ui/WindowCommands.h"
#include "resources/module/PanelWindowIds.h"
#include "store/CFolder.h"
#include "store/CMailboxDoc.h"
#include "store/COutgoing.h"
#include "store/CTime.h"
#include "uisupport/CContextHelp.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QShortcut>
#include <QUrl>
#include <QWindow>
#include <algorithm>

namespace {

constexpr UINT kSystemKey = 5072;
constexpr UINT kHelpKey = 57666;
constexpr UINT kHelpCommand = 57669;
constexpr DWORD kPanelHelpContext = 11;
constexpr const char* kPanelKey = "\\ControlPanel";
// A dropped file's path is at most 256 characters.
constexpr std::size_t kMaxDroppedPath = 256;

// The help contexts of the panel's controls, in the order they are stored.
constexpr DWORD kHelpIds[] = {
    5071, 322, 5070, 313, 5000,  128, 5002, 129, 5003, 129, 5004, 130, 5005, 130, 5006, 130,
    5007, 130, 5008, 130, 5009,  130, 5010, 131, 5011, 132, 5013, 134, 5014, 372, 5015, 136,
    5017, 133, 5019, 137, 6423,  137, 6424, 137, 5023, 326, 6403, 326, 6404, 326, 5024, 326,
    6405, 326, 6406, 326, 5025,  326, 5026, 326, 6407, 326, 6408, 326, 5027, 326, 5028, 326,
    5029, 326, 5030, 326, 5031,  326, 5032, 326, 5033, 326, 5034, 326, 5035, 138, 6413, 138,
    6414, 138, 5036, 351, 5037,  138, 6415, 138, 6416, 138, 5038, 142, 6419, 142, 6420, 142,
    5039, 143, 6421, 143, 6422,  143, 5040, 144, 5041, 141, 5042, 331, 5043, 139, 5044, 140,
    5046, 145, 5048, 330, 6417,  330, 6418, 330, 5049, 330, 6425, 330, 6426, 330, 5050, 146,
    5051, 147, 5055, 148, 5060,  135, 5064, 328, 5065, 130, 5066, 130, 5067, 327, 5068, 329,
    5069, 151, 5077, 371, 5078,  373, 5080, 374, 5081, 600, 5152, 621, 5083, 151, 5084, 375,
    5087, 147, 5093, 601, 5094,  602, 6411, 602, 6412, 602, 5095, 608, 5096, 604, 5097, 604,
    5098, 604, 5099, 604, 5100,  604, 5101, 604, 5102, 604, 5103, 604, 5104, 604, 5105, 604,
    5106, 604, 5107, 604, 5108,  604, 5109, 604, 5110, 604, 5111, 604, 5112, 604, 5113, 604,
    5114, 604, 5115, 604, 5116,  604, 5117, 604, 5118, 604, 5119, 604, 5120, 604, 5121, 604,
    5122, 603, 5123, 607, 5124,  607, 5125, 606, 6409, 607, 6410, 607, 5126, 601, 5126, 601,
    5129, 157, 5130, 605, 57666, 149, 0,    0};

// The panel's own events: files dragged onto it, its activation, Alt+Space.
class CWindowEvents : public QObject
{
public:
    // The panel owns this object through m_pWindowEvents, which is why a plain reference to it is
    // enough.
    explicit CWindowEvents(CControlPanel& panel) : m_panel(panel) {}

protected:
    // Translates Qt events of the panel's widget into window messages. Drag and drop events are
    // consumed with true; activation and resize return false, so that the widget still handles
    // them itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<std::string> paths;
            for (const QUrl& url : drop->mimeData()->urls()) {
                // URLs that do not name a local file, such as web links, are skipped.
                if (url.isLocalFile())
                    paths.push_back(url.toLocalFile().toStdString());
            }
            drop->acceptProposedAction();
            // The message carries the address of a local vector. It has to be sent, not posted,
            // because the vector is gone once this case returns.
            m_panel.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&paths), 0);
            return true;
        }
        case QEvent::WindowActivate:
            m_panel.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
            return false;
        case QEvent::WindowDeactivate:
            m_panel.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
            return false;
        case QEvent::Resize: {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            // The size alone does not tell a minimized window, so the state is read from the
            // widget. The width travels in the low word and the height in the high word.
            const bool bMinimized =
                watched->isWidgetType() && static_cast<QWidget*>(watched)->isMinimized();
            m_panel.SendMessage(
                WM_SIZE, bMinimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
            return false;
        }
        default:
            return false;
        }
    }

private:
    CControlPanel& m_panel;
};

} // namespace

const DWORD* CControlPanel::GetHelpIds()
{
    // The table is a flat list of pairs, control id then help context, closed by a pair of zeros.
    // Control 5071, for instance, has context 322. A new entry must keep the pairs whole and stand
    // before the zeros.
    return kHelpIds;
}

UINT CControlPanel::HitTest(const QPoint& client) const
{
    const QWidget* widget = GetWidget();
    if (!widget || !widget->rect().contains(client))
        return HTNOWHERE;
    // An empty caption rectangle means that the skin has no caption, and every point inside the
    // panel is then plain client area.
    if (!m_captionRect.isEmpty() && m_captionRect.contains(client)) {
        // The system box is a square as wide as the caption is high, at its left end. With a
        // caption of 200 by 20 at the origin it covers x 0 to 19, so (10, 5) gives HTSYSMENU and
        // (50, 5) gives HTCAPTION.
        const QRect box(m_captionRect.topLeft(),
                        QSize(m_captionRect.height(), m_captionRect.height()));
        return box.contains(client) ? HTSYSMENU : HTCAPTION;
    }
    return HTCLIENT;
}

void CControlPanel::SetTopMost(BOOL bTopMost)
{
    // The setting is stored before the widget is looked for, so it is kept even when there is no
    // window yet.
    m_bTopMost = bTopMost ? TRUE : FALSE;
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // Changing the flag re-creates the native window hidden: show it again where it was,
    // without activating it.
    const bool bVisible = widget->isVisible();
    // The visibility had to be read before this point, since setWindowFlag hides the widget. The
    // attribute is cleared again below so that later calls of show activate the window as usual.
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, m_bTopMost != FALSE);
    if (bVisible)
        widget->show();
    widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // The shape is applied again because the native window was re-created.
    SetWindowShape(m_windowShape);
}

void CControlPanel::LoadTopMost()
{
    const auto bytes = m_app.settings.GetRegistryUserBinary(kPanelKey, "TopMost");
    // A value that is missing or not exactly four bytes long keeps the current setting.
    if (!bytes || bytes->size() != 4)
        return;
    // Any byte that is not zero means on, so the byte order of the stored number does not matter:
    // 01 00 00 00 and 00 00 00 01 both turn top-most on.
    SetTopMost(std::any_of(bytes->begin(), bytes->end(), [](BYTE b) { return b != 0; }) ? TRUE
                                                                                        : FALSE);
}

BOOL CControlPanel::HasTutorial() const
{
    // A value counts as present if it can be read and has at most 255 characters. Both the path
    // and the program must pass.
    const auto present = [this](std::string_view value) {
        const auto text = m_app.settings.GetRegistryLocalString(kPanelKey, value);
        return text && text->size() <= 255;
    };
    return present("TutorialPath") && present("TutorialEXE") ? TRUE : FALSE;
}

// Decides both which menu items ShowPanelMenu greys and which commands OnWindowCommand carries
// out, so the two cannot disagree. Without a widget the window counts as neither minimized nor
// maximized: move and minimize are then enabled and restore is not.
BOOL CControlPanel::IsWindowCommandEnabled(UINT nID) const
{
    const QWidget* widget = GetWidget();
    const bool bMinimized = widget && widget->isMinimized();
    const bool bMaximized = widget && widget->isMaximized();
    switch (nID) {
    case ID_PANEL_RESTORE:
        return bMinimized || bMaximized ? TRUE : FALSE;
    case ID_PANEL_MOVE:
        return !bMinimized && !bMaximized ? TRUE : FALSE;
    case ID_PANEL_MINIMIZE:
        return !bMinimized ? TRUE : FALSE;
    case ID_PANEL_CLOSE_WINDOW:
        return !IsCloseKeyDisabled();
    case ID_PANEL_TOPMOST:
        return TRUE;
    default:
        return FALSE;
    }
}

// TRUE means that the id belongs to this method, even if the command was disabled and nothing was
// done. FALSE is returned for unknown ids alone.
BOOL CControlPanel::OnWindowCommand(UINT nID)
{
    const QPoint cursor = QCursor::pos();
    const LPARAM lCursor = MAKELPARAM(static_cast<WORD>(cursor.x()), static_cast<WORD>(cursor.y()));
    switch (nID) {
    case ID_PANEL_RESTORE:
    case ID_PANEL_MOVE:
    case ID_PANEL_MINIMIZE:
    case ID_PANEL_CLOSE_WINDOW:
        if (!IsWindowCommandEnabled(nID))
            return TRUE;
        // Closing goes straight to WM_CLOSE, while the other three go through WM_SYSCOMMAND. All
        // are posted, so this handler has returned before the window changes.
        if (nID == ID_PANEL_CLOSE_WINDOW)
            PostMessage(WM_CLOSE);
        else
            PostMessage(WM_SYSCOMMAND,
                        nID == ID_PANEL_RESTORE ? SC_RESTORE
                        : nID == ID_PANEL_MOVE  ? SC_MOVE
                                                : SC_MINIMIZE,
                        lCursor);
        return TRUE;
    case ID_PANEL_TOPMOST:
        // The panel's own top-most command is passed on under the system-menu id, so that both
        // items end in the one toggle in OnSysCommand.
        SendMessage(WM_SYSCOMMAND, ID_SYS_TOPMOST, lCursor);
        return TRUE;
    case kHelpKey:
    case kHelpCommand:
        OnHelp(0);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CControlPanel::OnSysCommand(UINT nCommand, const QPoint& cursor)
{
    QWidget* widget = GetWidget();
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing: 0xF012 is treated as 0xF010, SC_MOVE. An id handled here must therefore have
    // those four bits clear.
    switch (nCommand & 0xFFF0) {
    case ID_SYS_TOPMOST:
        m_bSystemMenuPending = FALSE;
        // This is a toggle: it inverts the stored state and ignores any value from the caller.
        SetTopMost(!m_bTopMost);
        return 0;
    case ID_SYS_ABOUT:
        m_bSystemMenuPending = FALSE;
        PostMessage(WM_COMMAND, ID_APP_ABOUT, 0);
        return 0;
    case ID_SYS_SETUP:
        m_bSystemMenuPending = FALSE;
        PostMessage(WM_COMMAND, ID_PANEL_SETUP, 0);
        return 0;
    case ID_SYS_TUTORIAL:
        // The command can arrive without the menu item, so the tutorial is looked for again before
        // it is started.
        if (HasTutorial()) {
            m_bSystemMenuPending = FALSE;
            PostMessage(WM_COMMAND, ID_PANEL_TUTORIAL, 0);
        }
        return 0;
    case SC_MOUSEMENU:
    case SC_KEYMENU:
        // Without a caption there is no system box to hang the menu on; the command then just
        // clears the pending flag below and has no other effect.
        if (m_captionRect.isEmpty())
            break;
        ShowPanelMenu((nCommand & 0xFFF0) == SC_KEYMENU, cursor);
        return 0;
    case SC_DEFAULT:
        // The second click on the system box arrives here. It posts the same command that
        // ShowPanelMenu marks as the menu's default item.
        PostMessage(WM_COMMAND, ID_PANEL_CLOSE_WINDOW, 0);
        return 0;
    default:
        break;
    }
    // Reached by the commands that did not return above. They have nothing to do with a second
    // click on the box, so a pending one is forgotten.
    m_bSystemMenuPending = FALSE;
    // What the system does for a framed window, the panel does for its own keys.
    switch (nCommand & 0xFFF0) {
    case SC_CLOSE:
        // Closing and context help stand before the widget test because neither needs the widget.
        SendMessage(WM_CLOSE);
        return 0;
    case SC_CONTEXTHELP:
        CContextHelp::EnterHelpMode();
        return 0;
    default:
        break;
    }
    if (!widget)
        return 0;
    switch (nCommand & 0xFFF0) {
    case SC_MOVE:
        // The native window handle can be null while the widget has no native window.
        // startSystemMove hands the whole drag to the platform, so no mouse moves are followed
        // here.
        if (QWindow* window = widget->windowHandle())
            window->startSystemMove();
        break;
    case SC_MINIMIZE:
        widget->showMinimized();
        break;
    case SC_RESTORE:
        widget->showNormal();
        break;
    default:
        break;
    }
    return 0;
}

void CControlPanel::ShowPanelMenu(bool bAtSystemBox, const QPoint& cursor)
{
    // The menu is loaded anew for each showing, so the items deleted and appended below never pile
    // up.
    std::unique_ptr<CMenu> menu = CMenu::Load(IDR_PANEL_MENU);
    CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (!popup)
        return;
    popup->SetDefaultItem(ID_PANEL_CLOSE_WINDOW);
    // Asked once and used for both tutorial items, the panel's own and the system menu's, so that
    // they appear or vanish together.
    const bool bTutorial = HasTutorial() != FALSE;
    if (!bTutorial)
        popup->DeleteMenu(ID_PANEL_TUTORIAL, MF_BYCOMMAND);
    // The system-menu items, after a separator; the panel's own menu has its "Always on Top"
    // already, so the system menu's twin is left out.
    const CResourceModule& module = m_app.resources.Current();
    popup->AppendMenu(MF_SEPARATOR);
    const std::vector<UINT> own = popup->CommandIds();
    if (std::find(own.begin(), own.end(), ID_PANEL_TOPMOST) == own.end())
        popup->AppendMenu(MF_STRING, ID_SYS_TOPMOST,
                          module.LoadString(IDS_SYSMENU_TOPMOST).value_or(""));
    popup->AppendMenu(MF_STRING, ID_SYS_ABOUT, module.LoadString(IDS_SYSMENU_ABOUT).value_or(""));
    popup->AppendMenu(MF_STRING, ID_SYS_SETUP, module.LoadString(IDS_SYSMENU_SETUP).value_or(""));
    if (bTutorial)
        popup->AppendMenu(MF_STRING, ID_SYS_TUTORIAL,
                          module.LoadString(IDS_SYSMENU_TUTORIAL).value_or(""));
    for (UINT nID : {ID_PANEL_RESTORE, ID_PANEL_MOVE, ID_PANEL_MINIMIZE, ID_PANEL_CLOSE_WINDOW})
        popup->EnableMenuItem(nID, IsWindowCommandEnabled(nID) ? 0 : MF_MENU_GRAYED);
    // Either id can be the top-most item of this menu, depending on the test above, so the check
    // mark is set for both.
    for (UINT nID : {ID_PANEL_TOPMOST, ID_SYS_TOPMOST})
        popup->CheckMenuItem(nID, m_bTopMost ? MF_MENU_CHECKED : 0);

    const QWidget* widget = GetWidget();
    const QRect box = widget ? QRect(widget->mapToGlobal(m_captionRect.topLeft()),
                                     QSize(m_captionRect.height(), m_captionRect.height()))
                             : QRect();
    // The menu hangs directly below the box when opened by key or from the box, and otherwise
    // opens at the cursor. bottomLeft is the last row inside the box: with its top at 100 and a
    // height of 20 that is 119, so one more gives 120, the first row beneath it.
    const QPoint at =
        bAtSystemBox || box.contains(cursor) ? box.bottomLeft() + QPoint(0, 1) : cursor;
    // Set before the menu opens, so that a press on the box which closes the menu is known to
    // OnNcLButtonDown as the second click.
    m_bSystemMenuPending = TRUE;
    // TPM_RETURNCMD makes the choice come back as the result instead of as a message; 0 means that
    // the menu was dismissed. The pending flag then stays set for the press that may follow.
    const UINT nChosen = TrackPopupMenu(*popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                        at.x(), at.y(), this);
    if (nChosen == 0)
        return;
    // Ids from 0xE000 to 0xEFFF go out as system commands and all others as ordinary ones. 0xE010,
    // for example, masks to 0xE000 and reaches WM_SYSCOMMAND.
    if ((nChosen & 0xF000) == 0xE000)
        SendMessage(WM_SYSCOMMAND, nChosen, 0);
    else
        SendMessage(WM_COMMAND, nChosen, 0);
}

void CControlPanel::ReleaseSystemKey()
{
    if (auto* key = dynamic_cast<CControlToggleButton*>(GetControl(kSystemKey)))
        key->Uncheck();
}

void CControlPanel::OnNcLButtonDown(UINT nHit, const QPoint& screen)
{
    ReleaseSystemKey();
    // With a menu pending, a press on the box keeps the flag set and returns, so the menu does not
    // open again and OnNcLButtonUp can close the panel. A press on the caption clears the flag and
    // goes on to start a drag.
    if (m_bSystemMenuPending) {
        // The press that closes the menu on the box: its release closes the panel.
        m_bSystemMenuPending = FALSE;
        m_nNcPress = nHit == HTSYSMENU ? HTSYSMENU : 0;
        if (nHit == HTSYSMENU) {
            m_bSystemMenuPending = TRUE;
            return;
        }
    }
    if (nHit == HTCAPTION) {
        OnSysCommand(SC_MOVE, screen);
    } else if (nHit == HTSYSMENU) {
        // This call returns after the menu has closed, so the code below it already runs with the
        // choice made.
        OnSysCommand(SC_MOUSEMENU, screen);
        // The menu took the press's release.
        m_nNcPress = 0;
    }
}

void CControlPanel::OnNcLButtonUp(UINT nHit, const QPoint& screen)
{
    // A release counts just after a pending press. If it comes outside the box the flag is still
    // cleared, so sliding off the box before letting go cancels the closing.
    if (!m_bSystemMenuPending)
        return;
    m_bSystemMenuPending = FALSE;
    if (nHit == HTSYSMENU)
        OnSysCommand(SC_DEFAULT, screen);
}

void CControlPanel::OnLButtonDown(const QPoint& client)
{
    const UINT nHit = HitTest(client);
    QWidget* widget = GetWidget();
    const QPoint screen = widget ? widget->mapToGlobal(client) : client;
    // The borderless window has no non-client area of its own, so a client press on the caption or
    // the box is sent on as the non-client message in screen coordinates. The hit is recorded
    // first because the handler may reset it.
    if (nHit == HTCAPTION || nHit == HTSYSMENU) {
        m_nNcPress = nHit;
        SendMessage(WM_NCLBUTTONDOWN, nHit, PointToParam(screen));
        return;
    }
    // A press anywhere else on the panel ends the wait for a second click and releases the system
    // key.
    m_nNcPress = 0;
    m_bSystemMenuPending = FALSE;
    ReleaseSystemKey();
}

void CControlPanel::OnHelp(UINT nControlId)
{
    ReleaseSystemKey();
    // Id 0 stands for the panel as a whole and shows its general help topic.
    if (nControlId == 0) {
        CContextHelp::ShowContext(kPanelHelpContext);
        return;
    }
    // The tray-menu and list aliases have no help of their own.
    if (nControlId == 5131 || nControlId == 5133)
        return;
    CContextHelp::ShowContext(CContextHelp::LookUp(static_cast<WORD>(nControlId), kHelpIds));
}

void CControlPanel::OnDropFiles(const std::vector<std::string>& paths)
{
    CMailboxDoc* pMailbox = m_pCurrentMailbox;
    if (!pMailbox)
        return;
    std::unique_ptr<COutgoing> outgoing =
        pMailbox->NewOutgoing(CFolder::kDrafts, 0, std::string(), CTime::GetCurrentTime());
    if (!outgoing)
        return;
    // Ownership moves to filed and may pass on to the mailbox, so this plain pointer is kept for
    // the steps after filing.
    COutgoing* message = outgoing.get();
    std::unique_ptr<CMessage> filed = std::move(outgoing);
    // AddMessage gets the owning pointer by reference, and 0 means filed. After a failure filed
    // may be empty or may still hold the message, hence the test below.
    if (pMailbox->AddMessage(filed) != 0) {
        // Not filed: the message and its files go.
        if (filed)
            filed->DeleteComponentFiles();
        return;
    }
    QObject* owner = GetObject();
    // The message is already in the mailbox here, so if it is not addressed it must be deleted
    // there; leaving this method would not remove it.
    if (!message->Address(owner, TRUE)) {
        message->DeletePermanently();
        return;
    }
    // The length is counted in bytes of UTF-8, so an accented letter takes two. A path of 256
    // bytes passes and one of 257 is skipped, while the remaining files are still attached.
    for (const std::string& path : paths) {
        // A file the message cannot open is left out.
        if (path.size() <= kMaxDroppedPath && message->CanOpenFile(owner, path))
            message->AttachFile(path);
    }
    // A message that was not sent is opened in its viewer and stays in the mailbox.
    if (!message->Send(owner))
        message->OpenViewer(owner, TRUE, nullptr);
}

// The widget must exist before this call, as it is used without a test.
void CControlPanel::InstallWindowEvents()
{
    QWidget* widget = GetWidget();
    m_pWindowEvents = std::make_unique<CWindowEvents>(*this);
    // Qt delivers drag and drop events just to widgets that accept drops; without this the filter
    // would see none.
    widget->setAcceptDrops(true);
    widget->installEventFilter(m_pWindowEvents.get());
    // The help key's pointer and F1 ask for a control's help (WM_HELP); the skin has the key.
    CContextHelp::Install(*this, CContextHelp::HelpButton::OwnControl);
    // The shortcut belongs to the widget and is deleted with it. The event object is the
    // connection's context, so the captured panel pointer is not used after that object is gone.
    auto* keyMenu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), widget);
    QObject::connect(keyMenu, &QShortcut::activated, m_pWindowEvents.get(),
                     [this] { SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0); });
}
