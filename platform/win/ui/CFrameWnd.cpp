/*
 * Runs a top-level window whose menu and key commands arrive as WM_COMMAND. LoadFrame builds the
 * QMainWindow, its accelerators, idle timer and client before handing it to CreateVisible, and
 * draws the menu bar once the frame has its window. WindowProc passes a command to OnCommand,
 * which searches m_ranges; RouteUpdate searches the same ranges to decide whether a command is
 * enabled. Messages also start the one-shot timer that leads to RunIdleUpdate.
 */
#include "platform/win/ui/CFrameWnd.h"

#include "platform/resources/CAcceleratorTable.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/ResourceTypes.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMenu.h"
#include "platform/win/ui/VirtualKeys.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

namespace {

// Turns the Qt window's activation events into WM_ACTIVATE and lets them go on, so that Qt's own
// handling still takes place.
class ActivationFilter : public QObject
{
public:
    explicit ActivationFilter(CWnd& frame) : m_frame(frame) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            m_frame.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
        else if (event->type() == QEvent::WindowDeactivate)
            m_frame.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
        return QObject::eventFilter(watched, event);
    }

private:
    CWnd& m_frame;
};

} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // A frame deleted while its window still stands (the window goes later): its idle update
    // must not call into it.
    StopIdleTimer();
}

kx::Result<void, kx::WinError> CFrameWnd::LoadFrame(WORD nIDResource, const std::string& title,
                                                    HWND parent)
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QString::fromStdString(title));
    m_pMenu = CMenu::Load(nIDResource);
    InstallAccelerators(nIDResource, *window);
    m_pIdleTimer = new QTimer(window.get());
    m_pIdleTimer->setSingleShot(true);
    // An interval of 0 fires once the pending events are done, and ScheduleIdleUpdate leaves a
    // running timer alone, so a burst of messages costs one RunIdleUpdate.
    m_pIdleTimer->setInterval(0);
    QObject::connect(m_pIdleTimer, &QTimer::timeout, m_pIdleTimer, [this] { RunIdleUpdate(); });
    // On refusal the window is still owned here and is deleted on return, with its timer and
    // shortcuts; the QPointer then turns null.
    if (!OnCreateClient(*window))
        return kx::fail(kx::WinError::CreateRefused);
    m_pActivationFilter = std::make_unique<ActivationFilter>(*this);
    window->installEventFilter(m_pActivationFilter.get());
    if (auto created = CreateVisible(std::move(window), title, parent); !created)
        return created;
    // Before CreateVisible has taken the window, GetMainWindow finds none and this would draw
    // nothing.
    DrawMenuBar();
    return {};
}

QMainWindow* CFrameWnd::GetMainWindow() const
{
    return qobject_cast<QMainWindow*>(GetWidget());
}

void CFrameWnd::SetMenu(std::unique_ptr<CMenu> menu)
{
    // While ShowMenu has another menu in the bar, the new one stays hidden until that is taken
    // back.
    m_pMenu = std::move(menu);
    DrawMenuBar();
}

void CFrameWnd::ShowMenu(const CMenu* pMenu)
{
    m_pShownMenu = pMenu;
    DrawMenuBar();
}

void CFrameWnd::DrawMenuBar()
{
    QMainWindow* window = GetMainWindow();
    if (!window)
        return;
    QMenuBar* bar = window->menuBar();
    bar->clear();
    const CMenu* menu = GetShownMenu();
    if (!menu)
        return;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        const CMenu::Item* item = menu->GetItem(i);
        if (!item->popup)
            continue;
        QMenu* popup = bar->addMenu(QString::fromStdString(item->text));
        FillQMenu(
            *popup, *item->popup,
            [this](UINT nID) { SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0); },
            [this](CCmdUI& update) { RouteUpdate(update); }, [this](UINT nID) { OnMenuHelp(nID); });
    }
}

void CFrameWnd::SetWindowText(const std::string& title)
{
    if (QWidget* widget = GetWidget())
        widget->setWindowTitle(QString::fromStdString(title));
}

std::string CFrameWnd::GetWindowText() const
{
    QWidget* widget = GetWidget();
    return widget ? widget->windowTitle().toStdString() : std::string();
}

void CFrameWnd::AddCommandRange(UINT nFirst, UINT nLast, CommandHandler command,
                                UpdateHandler update)
{
    m_ranges.push_back(Range{nFirst, nLast, std::move(command), std::move(update)});
}

// Asks the ranges in the order they were added. A handler that answers FALSE passes the id on to a
// later overlapping range.
BOOL CFrameWnd::OnCommand(UINT nID)
{
    for (const Range& range : m_ranges)
        if (nID >= range.nFirst && nID <= range.nLast && range.command && range.command(nID))
            return TRUE;
    return FALSE;
}

void CFrameWnd::RouteUpdate(CCmdUI& update)
{
    bool bHandled = false;
    for (const Range& range : m_ranges) {
        if (update.m_nID < range.nFirst || update.m_nID > range.nLast)
            continue;
        if (range.update && range.update(update))
            return;
        // A command handler counts as an answer even without an update handler: with a single
        // range 100 to 199 that has only a command, id 150 leaves the update untouched, while id
        // 300 is disabled below.
        bHandled = bHandled || static_cast<bool>(range.command);
    }
    if (!bHandled && !update.IsEnableSet())
        update.Enable(FALSE);
}

void CFrameWnd::RunIdleUpdate() {}

BOOL CFrameWnd::OnCreateClient(QMainWindow& /*window*/)
{
    return TRUE;
}

void CFrameWnd::ScheduleIdleUpdate()
{
    if (m_pIdleTimer && !m_pIdleTimer->isActive())
        m_pIdleTimer->start();
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        StopIdleTimer(); // the widget goes later than this object
    // On WM_DESTROY this starts nothing, because StopIdleTimer has just cleared the pointer.
    ScheduleIdleUpdate();
    if (message == WM_COMMAND) {
        OnCommand(LOWORD(wParam));
        // Unhandled commands end here too; the base class sees no WM_COMMAND.
        return 0;
    }
    return CWidgetWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::StopIdleTimer()
{
    if (!m_pIdleTimer)
        return;
    m_pIdleTimer->stop();
    // Drops the lambda that holds this frame; the timer itself stays the window's child and goes
    // with it.
    QObject::disconnect(m_pIdleTimer, nullptr, nullptr, nullptr);
    m_pIdleTimer = nullptr;
}

void CFrameWnd::InstallAccelerators(WORD nIDResource, QMainWindow& window)
{
    auto data = CResourceModuleStack::Process().Current().Find(RT_ACCELERATOR, nIDResource);
    if (!data)
        return;
    auto table = CAcceleratorTable::Parse(data.value());
    if (!table)
        return;
    for (const Accelerator& entry : table.value().Entries()) {
        const QKeySequence keys = AcceleratorKeySequence(entry);
        if (keys.isEmpty())
            continue;
        auto* shortcut = new QShortcut(keys, &window);
        const WORD nID = entry.cmd;
        // A key gets the same check as a menu item, at the moment it is pressed, so a disabled
        // command is not sent.
        QObject::connect(shortcut, &QShortcut::activated, &window, [this, nID] {
            CCmdUI update(nID);
            RouteUpdate(update);
            if (update.IsEnabled())
                SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
        });
    }
}
