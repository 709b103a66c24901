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

#include <QPixmap>
#include <QRegion>
#include <QWidget>

class QPainter;

class CMessageWidget : public QWidget
{
public:
    explicit CMessageWidget(QWidget* parent = nullptr);

    // The window whose messages this widget raises; set by the window at creation.
    void SetWindow(HWND hWnd) { m_hWnd = hWnd; }
    HWND GetWindow() const { return m_hWnd; }

    // Schedules a repaint; bErase adds WM_ERASEBKGND before the next WM_PAINT.
    void Invalidate(bool bErase);
    // Repaints at once when shown.
    void Repaint();
    // Whether the widget was invalidated since it was last painted.
    bool IsInvalid() const { return m_bInvalid; }

    // A widget its parent paints. Qt then leaves it out of its own painting (its updates are
    // off), what would repaint it repaints its area of the parent instead, and the parent,
    // painting that area, calls PaintWith with its painter set to the widget's rectangle. This
    // saves the paint event, painter and clipping Qt spends on each widget.
    void SetPaintedByParent(bool bByParent);
    bool IsPaintedByParent() const { return m_bPaintedByParent; }
    // WM_ERASEBKGND (when an erase was asked for), then WM_PAINT, with the painter.
    void PaintWith(QPainter& painter);
    // While a paint event is handled: the part of the widget it paints.
    const QRegion& PaintRegion() const { return m_paintRegion; }
    // A widget that keeps the picture it painted (with the widgets it paints for): a paint
    // event copies the picture, and only what was invalidated since (Invalidate, Repaint, a
    // widget it paints asking for a repaint, moving, showing or hiding) is painted again into
    // it first, PaintRegion() then naming that part (the rectangle around it when it is made of
    // many pieces). A paint with nothing changed, as when the window is uncovered, costs one
    // copy of the picture rather than a paint of every widget. Whatever changes the look must
    // therefore invalidate.
    void SetKeepsPicture(bool bKeeps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SendMouse(UINT message, QMouseEvent* event);
    // For a widget its parent paints: the area of the parent to paint again, in its coordinates.
    void UpdateInParent(const QRect& rect);
    // The kept picture is out of date in rect (in this widget's coordinates).
    void MarkStale(const QRect& rect);
    void PaintKeptPicture(QPaintEvent* event);

    HWND m_hWnd;
    QRegion m_paintRegion;
    QPixmap m_picture;     // with SetKeepsPicture: what the widget painted
    QRegion m_staleRegion; // the part of m_picture to paint again
    bool m_bErase = true;
    bool m_bInvalid = true;
    bool m_bPaintedByParent = false;
    bool m_bKeepsPicture = false;
};
