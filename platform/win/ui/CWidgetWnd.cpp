/*
 * Puts a Qt widget behind the window core's handles and messages. CreateVisible parents and titles
 * the widget, hands it to the core and then filters its close events; ReleaseObject undoes the
 * filter before the base gets the widget back. In between, the show and placement methods fetch
 * the widget through GetWidget at each call, so they also work on a window that has none.
 */
#include "platform/win/ui/CWidgetWnd.h"

#include "platform/win/WinMessages.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

// Turns the window manager's close request into WM_CLOSE; the window decides, the widget never
// closes by itself.
class CCloseFilter : public QObject
{
public:
    explicit CCloseFilter(CWidgetWnd& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // Ignoring the event and returning true keeps Qt from hiding the widget itself.
        event->ignore();
        m_window.SendMessage(WM_CLOSE);
        return true;
    }

private:
    CWidgetWnd& m_window;
};

} // namespace

CWidgetWnd::CWidgetWnd() = default;

CWidgetWnd::~CWidgetWnd()
{
    // Destroy while this class's ReleaseObject can still hide the widget.
    if (IsWindow())
        DestroyWindow();
}

kx::Result<void, kx::WinError> CWidgetWnd::CreateVisible(std::unique_ptr<QWidget> widget,
                                                         const std::string& name, HWND parent)
{
    if (IsWindow())
        return kx::fail(kx::WinError::AlreadyExists);
    // The pointer is taken before the move below, as the title and the filter still need the
    // widget.
    QWidget* raw = widget.get();
    // Passing the flags keeps a dialog a window of its own; setParent without them would embed it
    // in the parent.
    if (auto* parentWindow = dynamic_cast<CWidgetWnd*>(FromHandle(parent)))
        raw->setParent(parentWindow->GetWidget(), raw->windowFlags());
    if (!name.empty())
        raw->setWindowTitle(QString::fromStdString(name));
    auto created = CreateWithObject(std::move(widget), name, parent);
    if (!created)
        return created;
    m_pCloseFilter = std::make_unique<CCloseFilter>(*this);
    raw->installEventFilter(m_pCloseFilter.get());
    return {};
}

QWidget* CWidgetWnd::GetWidget() const
{
    return static_cast<QWidget*>(GetObject());
}

BOOL CWidgetWnd::ShowWindow(int nCmdShow)
{
    QWidget* widget = GetWidget();
    if (!widget)
        return FALSE;
    // Read before the switch, which changes it.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

BOOL CWidgetWnd::IsWindowVisible() const
{
    const QWidget* widget = GetWidget();
    return widget && widget->isVisible() ? TRUE : FALSE;
}

void CWidgetWnd::CenterWindow(const CWnd* pOwner)
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // A page or a pane owns through the window it sits in; its own geometry is its parent's.
    const auto* owner = dynamic_cast<const CWidgetWnd*>(pOwner);
    // An owner that is hidden counts as none, so the window is then centred on its own screen.
    const QWidget* over = owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr;
    if (over && !over->isVisible())
        over = nullptr;
    const QScreen* screen = over ? over->screen() : widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect area = over ? over->frameGeometry() : available;
    // The frame's size is used because move() places a top-level window by its frame. On a
    // 1920x1080 area at 0,0 a 400x300 frame gets the top left corner 760,390.
    QRect placed(QPoint(0, 0), widget->frameGeometry().size());
    placed.moveCenter(area.center());
    // Only the corner is taken over: a window larger than the screen keeps its size and starts at
    // the area's top left.
    if (available.isValid())
        placed.moveTopLeft(KeptInside(placed, available).topLeft());
    widget->move(placed.topLeft());
}

QRect CWidgetWnd::WorkArea() const
{
    // What a window manager's title bar and borders take, as far as a window not shown yet can
    // tell.
    constexpr QMargins kFrameAllowance{4, 28, 4, 4};
    const QWidget* widget = GetWidget();
    const QScreen* screen =
        widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    if (!widget)
        return screen->availableGeometry();
    const QRect inner = widget->geometry();
    const QRect outer = widget->frameGeometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Before the window manager has framed the window both rectangles are equal and all margins 0.
    // The allowance then turns a 1920x1080 area at 0,0 into 1912x1048 at 4,28.
    if (frame.isNull())
        frame = kFrameAllowance;
    return screen->availableGeometry().marginsRemoved(frame);
}

QRect CWidgetWnd::KeptInside(QRect rect, const QRect& area)
{
    // The size is cut first, so that the later moves to the left and top edges cannot push the far
    // edges out again. A rectangle 400 wide at x 1800 in an area 1920 wide from 0 ends at x 1520.
    rect.setSize(rect.size().boundedTo(area.size()));
    rect.moveRight(std::min(rect.right(), area.right()));
    rect.moveBottom(std::min(rect.bottom(), area.bottom()));
    rect.moveLeft(std::max(rect.left(), area.left()));
    rect.moveTop(std::max(rect.top(), area.top()));
    return rect;
}

void CWidgetWnd::ReleaseObject(std::unique_ptr<QObject> object)
{
    auto* widget = static_cast<QWidget*>(object.get());
    // The filter goes first, so that closing the widget from here on sends no WM_CLOSE.
    widget->removeEventFilter(m_pCloseFilter.get());
    widget->hide();
    CWnd::ReleaseObject(std::move(object));
}
