/*
 * Walks the window table depth first, a window before its children, and gathers the visible
 * pop-ups as borrowed pointers, valid only while their windows exist.
 */
#include "platform/win/ui/PopupWindows.h"

#include "platform/win/CWindowTable.h"
#include "platform/win/ui/CWidgetWnd.h"

namespace kx {
namespace {

void collect(HWND hWnd, const CWnd* except, std::vector<CWidgetWnd*>& popups)
{
    auto* window = dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(hWnd));
    if (window && window != except) {
        const QWidget* widget = window->GetWidget();
        if (widget && widget->isWindow() && widget->isVisible()) {
            const auto* owner = dynamic_cast<CWidgetWnd*>(CWnd::FromHandle(window->GetParent()));
            const QWidget* ownerWidget = owner ? owner->GetWidget() : nullptr;
            // An owner without a widget counts as no owner. Under an enabled owner, only a modal
            // window is taken.
            if (!ownerWidget || !ownerWidget->isEnabled() || widget->isModal())
                popups.push_back(window);
        }
    }
    // Children are searched even when their parent was left out, so except hides only itself.
    for (HWND child : CWindowTable::Instance().Children(hWnd))
        collect(child, except, popups);
}

} // namespace

std::vector<CWidgetWnd*> VisiblePopups(const CWnd* except)
{
    std::vector<CWidgetWnd*> popups;
    for (HWND hWnd : CWindowTable::Instance().TopLevelWindows())
        collect(hWnd, except, popups);
    return popups;
}

void ActivatePopup(CWidgetWnd& window)
{
    if (QWidget* widget = window.GetWidget()) {
        widget->raise();
        widget->activateWindow();
    }
}

} // namespace kx
