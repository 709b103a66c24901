// CMessageWidget: the QWidget of a window that does its own drawing and mouse and keyboard
// handling through messages (the skinned controls and the phone panel).
//
// It turns Qt's events into the window's messages on its one dispatch: mouse presses, double
// clicks, releases and moves (WM_LBUTTON*, WM_RBUTTON*, WM_MOUSEMOVE; moves also without a held
// button), keys (WM_KEYDOWN, WM_KEYUP with the virtual-key code) and painting (WM_ERASEBKGND when
// an erase was asked for, then WM_PAINT, both with the painter). While a window holds the mouse
// capture (SetCapture) every mouse message goes to that window, with the point in its own client
// coordinates, as it does on the system the messages come from.
#pragma once

#include "platform/win/HWND.h"

#include <QWidget>

class CMessageWidget : public QWidget
{
public:
    explicit CMessageWidget(QWidget* parent = nullptr);

    // The window whose messages this widget raises; set by the window at creation.
    void SetWindow(HWND hWnd) { m_hWnd = hWnd; }
    HWND GetWindow() const { return m_hWnd; }

    // Schedules a repaint; bErase adds WM_ERASEBKGND before the next WM_PAINT.
    void Invalidate(bool bErase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void SendMouse(UINT message, QMouseEvent* event);

    HWND m_hWnd;
    bool m_bErase = true;
};
