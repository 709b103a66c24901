/*
 * Lays out and paints the window of a video call. The picture setters store an image and ask for a
 * repaint, so paintEvent draws whatever was stored last when the event loop gets to it. Levels
 * travel both ways: a user's move runs a callback of m_changes, while ShowLevels moves the same
 * controls silently.
 */
#include "platform/video/CVideoWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The range is that of std::uint16_t, so the casts in the change handlers lose nothing; the steps
// are about 1 and 10 percent of it.
QSlider* levelSlider(const QString& name, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 65535);
    slider->setSingleStep(655);
    slider->setPageStep(6553);
    slider->setAccessibleName(name);
    slider->setToolTip(name);
    return slider;
}

} // namespace

// The sliders and the check box are children of m_pControls, so it must stay declared before them
// in the class.
CVideoWindow::CVideoWindow(Changes changes, QWidget* parent)
    : QWidget(parent, Qt::Window), m_changes(std::move(changes)), m_pControls(new QWidget(this)),
      m_pVolume(levelSlider(QStringLiteral("Speaker volume"), m_pControls)),
      m_pMicrophone(levelSlider(QStringLiteral("Microphone gain"), m_pControls)),
      m_pMute(new QCheckBox(QStringLiteral("&Mute"), m_pControls))
{
    setWindowTitle(QStringLiteral("Video"));
    setAccessibleName(QStringLiteral("Video"));
    m_pControls->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_pControls);
    row->addWidget(new QLabel(QStringLiteral("Speaker"), m_pControls));
    row->addWidget(m_pVolume, 1);
    row->addWidget(new QLabel(QStringLiteral("Microphone"), m_pControls));
    row->addWidget(m_pMicrophone, 1);
    row->addWidget(m_pMute);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the controls to the bottom; paintEvent takes the space above them for the
    // pictures.
    column->addStretch(1);
    column->addWidget(m_pControls);
    connect(m_pVolume, &QSlider::valueChanged, this, [this](int value) {
        if (m_changes.volume)
            m_changes.volume(static_cast<std::uint16_t>(value));
    });
    connect(m_pMicrophone, &QSlider::valueChanged, this, [this](int value) {
        if (m_changes.microphone)
            m_changes.microphone(static_cast<std::uint16_t>(value));
    });
    connect(m_pMute, &QCheckBox::toggled, this, [this](bool bMuted) {
        if (m_changes.mute)
            m_changes.mute(bMuted);
    });
    ShowNoLevels();
    // The picture at the call's size, the controls below it.
    resize(352, 288 + m_pControls->sizeHint().height());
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

void CVideoWindow::ShowLevels(std::uint16_t volume, std::uint16_t microphone, bool bMuted)
{
    // Without the blockers, setValue and setChecked would run the change handlers and report these
    // levels back as the user's. They hold until the function returns.
    const QSignalBlocker volumeBlocker(m_pVolume);
    const QSignalBlocker microphoneBlocker(m_pMicrophone);
    const QSignalBlocker muteBlocker(m_pMute);
    m_pVolume->setValue(volume);
    m_pMicrophone->setValue(microphone);
    m_pMute->setChecked(bMuted);
    m_pControls->setEnabled(true);
}

void CVideoWindow::ShowNoLevels()
{
    // The controls keep their last positions, greyed out.
    m_pControls->setEnabled(false);
}

void CVideoWindow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect pictureBox(0, 0, width(), m_pControls->y());
    painter.fillRect(pictureBox, Qt::black);
    // The largest centred rectangle of the picture's shape: 352x288 in an 800x600 box becomes
    // 733x600, starting at x 33.
    const auto fit = [](const QImage& picture, const QRect& box) {
        QSize size = picture.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        return QRect(box.x() + (box.width() - size.width()) / 2,
                     box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
    };
    if (!m_farPicture.isNull())
        painter.drawImage(fit(m_farPicture, pictureBox), m_farPicture);
    if (!m_selfPicture.isNull()) {
        // A quarter of the window's width, in the lower right corner of the picture.
        const int w = std::max(32, width() / 4);
        // Keeps the picture's shape: in a window 352 wide, a 352x288 picture is drawn 88x72.
        const int h = w * m_selfPicture.height() / std::max(1, m_selfPicture.width());
        const QRect corner(width() - w - 8, pictureBox.height() - h - 8, w, h);
        painter.drawImage(corner, m_selfPicture);
        painter.setPen(Qt::white);
        // The outline runs one pixel outside the picture, covering none of it.
        painter.drawRect(corner.adjusted(-1, -1, 0, 0));
    }
}
