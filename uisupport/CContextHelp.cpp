#include "uisupport/CContextHelp.h"

#include "platform/win/ui/CChildWnd.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/DialogConstants.h"
#include "uisupport/CHaldenApp.h"
#include "uisupport/CHelpWindow.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QWhatsThis>
#include <QWidget>

namespace {

constexpr const char* kDefaultHelpFile = "kexora.help";

// A skinned child window (the phone panel's keys) is known by its window, a dialog's control by
// its properties.
const CChildWnd* childWindow(const QWidget* widget)
{
    const auto* message = dynamic_cast<const CMessageWidget*>(widget);
    return message ? dynamic_cast<const CChildWnd*>(CWnd::FromHandle(message->GetWindow()))
                   : nullptr;
}

bool isControl(const QWidget* widget)
{
    return widget && (!CDialogControls::ControlClass(widget).isEmpty() || childWindow(widget));
}

int controlId(const QWidget* widget)
{
    if (const CChildWnd* child = childWindow(widget))
        return static_cast<int>(child->GetDlgCtrlID());
    return CDialogControls::ControlId(widget);
}

// Watches the window's widget and every widget inside it.
class CHelpRequestFilter : public QObject
{
public:
    CHelpRequestFilter(CWidgetWnd& wnd, QWidget* root) : QObject(root), m_wnd(wnd) { Watch(root); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                Watch(child);
            return false;
        case QEvent::QueryWhatsThis:
            // Every control can be asked: the window's help table decides what it shows.
            event->accept();
            return true;
        case QEvent::WhatsThis:
            // One click with the help pointer asks for one control's help.
            if (QWhatsThis::inWhatsThisMode())
                QWhatsThis::leaveWhatsThisMode();
            Request(widget, static_cast<QHelpEvent*>(event)->globalPos());
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
                return false;
            Request(widget, QCursor::pos());
            return true;
        case QEvent::ContextMenu:
            m_wnd.SendMessage(WM_CONTEXTMENU, 0,
                              MAKELPARAM(static_cast<QContextMenuEvent*>(event)->globalPos().x(),
                                         static_cast<QContextMenuEvent*>(event)->globalPos().y()));
            return true;
        default:
            return false;
        }
    }

private:
    static LPARAM MAKELPARAM(int low, int high)
    {
        return static_cast<LPARAM>((static_cast<DWORD>(low) & 0xFFFF) |
                                   ((static_cast<DWORD>(high) & 0xFFFF) << 16));
    }

    void Watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    // The request names the control itself: the widget, or the control that a part of it (the
    // edit of a combo box, a list's viewport) belongs to.
    void Request(QWidget* widget, const QPoint& where)
    {
        QWidget* item = widget;
        while (item && !isControl(item) && item != m_wnd.GetWidget())
            item = item->parentWidget();
        HELPINFO info;
        info.hItemHandle = item ? item : widget;
        info.iCtrlId = controlId(info.hItemHandle);
        info.MousePos = where;
        m_wnd.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }

    CWidgetWnd& m_wnd;
};

} // namespace

void CContextHelp::Install(CWidgetWnd& wnd, HelpButton button)
{
    QWidget* widget = wnd.GetWidget();
    if (!widget)
        return;
    // A page is a child widget: the help button belongs to its sheet's caption.
    if (widget->isWindow() && button == HelpButton::OnCaption) {
        // Changing a window's flags hides it; a shown window is shown again.
        const bool visible = widget->isVisible();
        widget->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
        if (visible)
            widget->show();
    }
    new CHelpRequestFilter(wnd, widget);
}

void CContextHelp::EnterHelpMode()
{
    QWhatsThis::enterWhatsThisMode();
}

QWidget* CContextHelp::FindHelpTarget(QWidget* item)
{
    if (!item || CDialogControls::ControlId(item) != IDC_STATIC)
        return item;
    QWidget* parent = item->parentWidget();
    if (!parent)
        return nullptr;
    // Qt lists children from the bottom of the stacking order to the top, so the windows that
    // follow a control in z-order (the ones below it) stand before it in the list.
    const QObjectList& siblings = parent->children();
    for (qsizetype n = siblings.indexOf(item) - 1; n >= 0; --n) {
        auto* sibling = qobject_cast<QWidget*>(siblings[n]);
        if (!isControl(sibling) || CDialogControls::ControlId(sibling) == IDC_STATIC)
            continue;
        return CDialogControls::ControlId(sibling) == IDOK ? nullptr : sibling;
    }
    return nullptr;
}

DWORD CContextHelp::LookUp(WORD controlId, const DWORD* helpIds)
{
    for (const DWORD* pair = helpIds; pair && (pair[0] != 0 || pair[1] != 0); pair += 2) {
        if (pair[0] == controlId)
            return pair[1];
    }
    return 0;
}

void CContextHelp::ShowHelp(QWidget* item, const DWORD* helpIds)
{
    ShowContext(LookUp(CDialogControls::ControlId(item), helpIds));
}

void CContextHelp::ShowContext(DWORD contextId)
{
    // Help is the application's: its help file, and its resource modules for a report.
    const CHaldenApp* app = CHaldenApp::GetApp();
    if (!app)
        return;
    const std::string helpFile =
        !app->GetHelpFilePath().empty() ? app->GetHelpFilePath() : kDefaultHelpFile;
    if (contextId != 0)
        CHelpWindow::ShowTopic(app->GetResources(), helpFile, contextId);
    else
        CHelpWindow::ShowIndex(app->GetResources(), helpFile);
}
