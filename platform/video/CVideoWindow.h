// CVideoWindow: the video stack's window: the far end's picture scaled to the window (its aspect
// kept, black bars beside it), the self view, the picture sent, in a corner, and below them the
// call's speaker volume, microphone gain and mute.
//
// The level controls show what ShowLevels gave them and are usable only while a call is
// connected; what the user changes there goes to the Changes, never what ShowLevels sets.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QSlider;

class CVideoWindow : public QWidget
{
public:
    struct Changes
    {
        std::function<void(std::uint16_t value)> volume;
        std::function<void(std::uint16_t value)> microphone;
        std::function<void(bool bMuted)> mute;
    };

    explicit CVideoWindow(Changes changes, QWidget* parent = nullptr);

    void SetFarPicture(const QImage& picture);
    void SetSelfPicture(const QImage& picture);
    // Both pictures go (the call is over).
    void Clear();
    // The connected call's levels (16-bit, as the stack's exports give them), or no call.
    void ShowLevels(std::uint16_t volume, std::uint16_t microphone, bool bMuted);
    void ShowNoLevels();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Changes m_changes;
    QWidget* m_pControls;
    QSlider* m_pVolume;
    QSlider* m_pMicrophone;
    QCheckBox* m_pMute;
    QImage m_farPicture;
    QImage m_selfPicture;
};
