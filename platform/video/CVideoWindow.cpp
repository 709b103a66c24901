#include "platform/video/CVideoWindow.h"

#include <QPainter>

CVideoWindow::CVideoWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Video"));
    setAccessibleName(QStringLiteral("Video"));
    resize(352, 288);
}

void CVideoWindow::SetFarPicture(const QImage& picture)
{
    m_farPicture = picture;
    update();
}

void CVideoWindow::SetSelfPicture(const QImage& picture)
{
    m_selfPicture = picture;
    update();
}

void CVideoWindow::Clear()
{
    m_farPicture = QImage();
    m_selfPicture = QImage();
    update();
}

void CVideoWindow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const auto fit = [](const QImage& picture, const QRect& box) {
        QSize size = picture.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        return QRect(box.x() + (box.width() - size.width()) / 2,
                     box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
    };
    if (!m_farPicture.isNull())
        painter.drawImage(fit(m_farPicture, rect()), m_farPicture);
    if (!m_selfPicture.isNull()) {
        // A quarter of the window's width, in the lower right corner.
        const int w = std::max(32, width() / 4);
        const int h = w * m_selfPicture.height() / std::max(1, m_selfPicture.width());
        const QRect corner(width() - w - 8, height() - h - 8, w, h);
        painter.drawImage(corner, m_selfPicture);
        painter.setPen(Qt::white);
        painter.drawRect(corner.adjusted(-1, -1, 0, 0));
    }
}
