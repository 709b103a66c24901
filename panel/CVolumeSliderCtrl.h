// CVolumeSliderCtrl: a slider of the volume pop-up with the pop-up's own keyboard and focus rule.
//
// Page Up and Page Down move the slider by its page size (kept within its range) without telling
// the pop-up: the level changes with the next move. Every other key is the slider's own and
// reports the move. When the slider loses the focus it tells the pop-up which widget has it now.
#pragma once

#include <QObject>
#include <functional>

class QSlider;
class QWidget;

class CVolumeSliderCtrl : public QObject
{
public:
    using FocusLost = std::function<void(QWidget* newFocus)>;

    CVolumeSliderCtrl(QSlider* slider, FocusLost focusLost);
    void SetRange(int nMin, int nMax);
    // Sets the position without a report.
    void SetPos(int nPos);
    int GetPos() const;
    int GetPageSize() const { return m_nPage; }
    int GetLineSize() const { return m_nLine; }
    QSlider* Slider() const { return m_pSlider; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* m_pSlider;
    FocusLost m_focusLost;
    int m_nPage = 0;
    int m_nLine = 0;
};
