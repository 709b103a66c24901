// CVideoWindow: the video stack's window: the far end's picture scaled to the window (its aspect
// kept, black bars beside it), and the self view, the picture sent, in a corner.
#pragma once

#include <QImage>
#include <QWidget>

class CVideoWindow : public QWidget
{
public:
    explicit CVideoWindow(QWidget* parent = nullptr);

    void SetFarPicture(const QImage& picture);
    void SetSelfPicture(const QImage& picture);
    // Both pictures go (the call is over).
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_farPicture;
    QImage m_selfPicture;
};
