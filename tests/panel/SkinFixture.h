// Test helpers for the skinned controls and skins: 8-bit bitmaps with a colour table built from
// pictures drawn in the test, a module of them made current for the test's life, and a parent
// window that records the notifications its controls send, with the manual clock's time.
#pragma once

#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/resources/CResourceModuleWriter.h"
#include "platform/win/WindowTimerClock.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/InputMessages.h"
#include "tests/support/CManualTimerClock.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace kx::test {

// The picture as a bitmap resource: 8 bits per pixel with a colour table.
inline QByteArray IndexedDib(const QImage& picture)
{
    const QImage indexed =
        picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    indexed.save(&buffer, "BMP");
    return file.mid(14);
}

// A picture of equal cells, each filled with its own colour: cell (c, r) is CellColour(c, r).
inline QColor CellColour(int column, int row)
{
    return QColor(40 + column * 60, 40 + row * 80, 200 - column * 30);
}

inline QImage CellPicture(int columns, int rows, int cellWidth, int cellHeight)
{
    QImage picture(columns * cellWidth, rows * cellHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            painter.fillRect(c * cellWidth, r * cellHeight, cellWidth, cellHeight,
                             CellColour(c, r));
    return picture;
}

inline QImage FilledPicture(int width, int height, QColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Bitmaps (and anything else) added, then made the current module until the end of the scope.
class ScopedModule
{
public:
    void AddBitmap(WORD id, const QImage& picture)
    {
        EXPECT_TRUE(m_writer.Add(RT_BITMAP, id, IndexedDib(picture)));
    }
    void Add(const CResourceName& type, const CResourceName& name, QByteArray data)
    {
        EXPECT_TRUE(m_writer.Add(type, name, std::move(data)));
    }
    void Push()
    {
        auto module = CResourceModule::FromData(m_writer.Build(), "test skin");
        ASSERT_TRUE(module);
        CResourceModuleStack::Process().PushModule(module.value());
        m_bPushed = true;
    }
    ~ScopedModule()
    {
        if (m_bPushed)
            CResourceModuleStack::Process().FreeResourceLibrary();
    }

private:
    CResourceModuleWriter m_writer;
    bool m_bPushed = false;
};

struct Notification
{
    UINT id;
    UINT code;
    std::uint64_t at;
};

// A visible window that records WM_NOTIFY from its children.
class CNotifyRecorder : public CWidgetWnd
{
public:
    CNotifyRecorder()
    {
        auto widget = std::make_unique<CMessageWidget>();
        CMessageWidget* raw = widget.get();
        EXPECT_TRUE(CreateVisible(std::move(widget), {}));
        raw->SetWindow(GetSafeHwnd());
        raw->resize(400, 300);
    }

    std::vector<Notification> m_notes;

    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const Notification& note : m_notes)
            codes.push_back(note.code);
        return codes;
    }
    std::vector<std::uint64_t> Times(UINT code) const
    {
        std::vector<std::uint64_t> times;
        for (const Notification& note : m_notes)
            if (note.code == code)
                times.push_back(note.at);
        return times;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            EXPECT_EQ(header->idFrom, wParam);
            m_notes.push_back(
                {static_cast<UINT>(header->idFrom), header->code, kx::WindowTimerClock().Now()});
            return 0;
        }
        return CWidgetWnd::WindowProc(message, wParam, lParam);
    }
};

// Renders a window's widget (with its children) into an image, on black: only what the windows
// paint themselves shows.
inline QImage Render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// What the window shows: its backing store.
inline QImage Screen(QWidget* widget)
{
    return widget->screen()
        ->grabWindow(widget->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The window rendered as it looks when each child window paints itself, the way Qt paints
// widgets, instead of the window painting those it paints for them.
inline QImage RenderSelfPainted(QWidget* widget)
{
    std::vector<CMessageWidget*> children;
    for (auto* child : widget->findChildren<CMessageWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->IsPaintedByParent()) {
            child->SetPaintedByParent(false);
            children.push_back(child);
        }
    }
    const QImage image = Render(widget);
    for (CMessageWidget* child : children)
        child->SetPaintedByParent(true);
    return image;
}

} // namespace kx::test
