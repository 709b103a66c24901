// The visible window base: its widget, showing, and closing through WM_CLOSE.
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/InputMessages.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks how a visible window and its Qt widget act on each other: repainting from a kept picture,
// closing, and a child ending with its parent. One helper window counts close and destroy messages
// and can refuse to close. The other paints a single flat colour, so a pixel's colour tells which
// paint put it there. No event loop is run here, so the effects checked have to happen within the
// calls themselves.
class CTestFrame : public CWidgetWnd
{
public:
    bool m_bRefuseClose = false;
    int m_nCloses = 0;
    int m_nDestroys = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The count goes up before the refusal, so refused closes are counted too. A refusal
        // returns without passing WM_CLOSE to the base class, and that keeps the window.
        if (message == WM_CLOSE) {
            ++m_nCloses;
            if (m_bRefuseClose)
                return 0;
        }
        if (message == WM_DESTROY)
            ++m_nDestroys;
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
};

// A window that fills its widget with its colour and counts its paints.
class CFilledWnd : public CWidgetWnd
{
public:
    // The window takes over the widget, and the raw pointer is kept only to finish the setup and
    // hand back. SetWindow comes after CreateVisible because there is no handle before it.
    CMessageWidget* Create(QRect rect, HWND parent = {})
    {
        auto widget = std::make_unique<CMessageWidget>();
        CMessageWidget* raw = widget.get();
        EXPECT_TRUE(CreateVisible(std::move(widget), {}, parent));
        raw->SetWindow(GetSafeHwnd());
        raw->setGeometry(rect);
        return raw;
    }

    QColor m_colour = Qt::white;
    int m_nPaints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            ++m_nPaints;
            // The fill covers the whole widget, so where the test sees only a part change, the
            // painter was limited to that part.
            PaintParam(wParam)->fillRect(GetWidget()->rect(), m_colour);
            return 0;
        }
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
};

// render() paints straight into the image before it returns, so the paint counts can be compared
// right after it.
QImage Rendered(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    return image;
}

} // namespace

TEST(WidgetWnd, APictureKeptIsCopiedAndOnlyWhatWasInvalidatedIsPaintedAgain)
{
    CFilledWnd panel;
    CMessageWidget* panelWidget = panel.Create(QRect(0, 0, 60, 40));
    panelWidget->SetKeepsPicture(true);
    CFilledWnd key;
    // The key covers x 10 to 29 and y 10 to 19 of the panel, so the pixel (15, 15) lies inside it
    // and (5, 5) outside.
    CMessageWidget* keyWidget = key.Create(QRect(10, 10, 20, 10), panel.GetSafeHwnd());
    keyWidget->SetPaintedByParent(true);
    key.m_colour = Qt::red;
    panel.ShowWindow(SW_SHOW);
    key.ShowWindow(SW_SHOW);
    EXPECT_EQ(Rendered(panelWidget).pixelColor(5, 5), QColor(Qt::white));
    // Taken after the first rendering, so the paints needed to show the panel do not matter.
    const int paints = panel.m_nPaints;
    // Nothing changed: the picture is copied, not painted again, even with a new colour.
    panel.m_colour = Qt::blue;
    EXPECT_EQ(Rendered(panelWidget).pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(panel.m_nPaints, paints);

    // What the key invalidates is painted again, and only that part.
    keyWidget->Invalidate(false);
    const QImage afterKey = Rendered(panelWidget);
    EXPECT_EQ(panel.m_nPaints, paints + 1);
    // Blue is the panel's new colour. Red here would mean that the key had painted itself,
    // although its parent paints for it.
    EXPECT_EQ(afterKey.pixelColor(15, 15), QColor(Qt::blue));
    EXPECT_EQ(afterKey.pixelColor(5, 5), QColor(Qt::white));

    // The whole panel invalidated, resized, or the key leaving the panel's painting: all of it
    // again.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"invalidated", [&] { panelWidget->Invalidate(false); }},
        {"resized", [&] { panelWidget->resize(70, 40); }},
        {"repainted at once", [&] { panelWidget->Repaint(); }},
    };
    // Each change has its own colour, so a picture left from the step before cannot pass for a new
    // paint.
    const QColor colours[] = {Qt::green, Qt::cyan, Qt::magenta};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(changes[i].first);
        panel.m_colour = colours[i];
        changes[i].second();
        const QImage image = Rendered(panelWidget);
        EXPECT_EQ(image.pixelColor(5, 5), colours[i]);
        // This pixel is near the far corner of the 60 by 40 panel. Together with (5, 5) it shows
        // that the repaint was not limited to one part.
        EXPECT_EQ(image.pixelColor(55, 35), colours[i]);
    }
    // The key leaving the panel's painting: the panel paints its area again, and only that.
    panel.m_colour = Qt::yellow;
    keyWidget->SetPaintedByParent(false);
    // With the key hidden, the pixel under it shows the panel's own paint and not the key's red.
    keyWidget->hide();
    const QImage left = Rendered(panelWidget);
    EXPECT_EQ(left.pixelColor(15, 15), QColor(Qt::yellow));
    // Magenta is left from the last step of the loop, which shows that the area outside the key
    // was copied.
    EXPECT_EQ(left.pixelColor(5, 5), QColor(Qt::magenta));
}

TEST(WidgetWnd, ClosingTheWidgetAsksTheWindow)
{
    CTestFrame frame;
    ASSERT_TRUE(frame.CreateVisible(std::make_unique<QWidget>(), "Kexora"));
    EXPECT_EQ(frame.GetWidget()->windowTitle(), "Kexora");
    // ShowWindow answers whether the window was visible before the call, so the first showing
    // gives false.
    EXPECT_FALSE(frame.ShowWindow(SW_SHOW));
    EXPECT_TRUE(frame.IsWindowVisible());

    frame.m_bRefuseClose = true;
    // close() on the widget becomes WM_CLOSE for the window. The window's refusal comes back as
    // false, and the widget stays open.
    EXPECT_FALSE(frame.GetWidget()->close());
    EXPECT_EQ(frame.m_nCloses, 1);
    EXPECT_TRUE(frame.IsWindow());
    EXPECT_TRUE(frame.IsWindowVisible());

    frame.m_bRefuseClose = false;
    // Now WM_CLOSE reaches the base class, which destroys the window during this call. GetWidget()
    // is null afterwards, so it must not be used without a check.
    frame.GetWidget()->close();
    EXPECT_EQ(frame.m_nCloses, 2);
    EXPECT_EQ(frame.m_nDestroys, 1);
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_FALSE(frame.GetWidget());
}

TEST(WidgetWnd, ChildWindowEndsWithItsParentsWidget)
{
    CTestFrame parent;
    CTestFrame child;
    ASSERT_TRUE(parent.CreateVisible(std::make_unique<QWidget>(), "Parent"));
    ASSERT_TRUE(child.CreateVisible(std::make_unique<QWidget>(), {}, parent.GetSafeHwnd()));
    EXPECT_EQ(child.GetWidget()->parentWidget(), parent.GetWidget());
    parent.DestroyWindow();
    EXPECT_FALSE(child.IsWindow());
    // The child gets its own WM_DESTROY, once, although only the parent was destroyed by a call.
    EXPECT_EQ(child.m_nDestroys, 1);
}
