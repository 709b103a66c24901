// CWidgetWnd: the base of every visible window. It owns its QWidget, which the owner hands over
// at creation; the widget's title is the window name. Closing the widget from the window manager
// sends WM_CLOSE to the window, whose default handling destroys it; a handler that answers
// WM_CLOSE without calling the default keeps the window open. Frames, dialogs built from
// templates and the skinned panel derive from this class.
#pragma once

#include "platform/win/CWnd.h"

#include <QWidget>
#include <memory>

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

class CWidgetWnd : public CWnd
{
public:
    CWidgetWnd();
    ~CWidgetWnd() override;

    // Creates the window around widget. With a parent that is a visible window, the widget becomes
    // a child widget of the parent's widget.
    [[nodiscard]] kx::Result<void, kx::WinError>
    CreateVisible(std::unique_ptr<QWidget> widget, const std::string& name, HWND parent = {});

    QWidget* GetWidget() const;
    // Answers whether the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    // Moves a top-level window so that it stands centred over the owner's top-level window (over
    // the screen without a visible owner), wholly on that screen.
    void CenterWindow(const CWnd* pOwner);
    // The rectangle moved the least so that it lies inside area, made smaller first where it is
    // larger than area: where a window is put so that it stands wholly in the work area.
    static QRect KeptInside(QRect rect, const QRect& area);
    // Where the top-level window's own rectangle may stand: the work area of its screen less the
    // title bar and borders the window manager puts around it (an allowance until it has them).
    QRect WorkArea() const;

protected:
    void ReleaseObject(std::unique_ptr<QObject> object) override;

private:
    std::unique_ptr<QObject> m_pCloseFilter;
};
