/*
 * Watches a QSlider through an event filter, handling the page keys itself and passing focus
 * losses to a callback. SetRange must run before the page keys have any effect, because the page
 * size starts at 0.
 */
#include "panel/CVolumeSliderCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

CVolumeSliderCtrl::CVolumeSliderCtrl(QSlider* slider, FocusLost focusLost)
    : QObject(slider), m_pSlider(slider), m_focusLost(std::move(focusLost))
{
    slider->installEventFilter(this);
    slider->setFocusPolicy(Qt::StrongFocus);
}

void CVolumeSliderCtrl::SetRange(int nMin, int nMax)
{
    const QSignalBlocker quiet(m_pSlider);
    m_pSlider->setRange(nMin, nMax);
    // A range of fewer than ten units gives a page of 0: Page Up and Page Down stay put.
    m_nPage = (nMax - nMin) / 10;
    m_nLine = (nMax - nMin) / 20;
    m_pSlider->setPageStep(m_nPage);
    // The slider's own step is kept at 1 or more, so arrow keys still work on a range under twenty
    // units.
    m_pSlider->setSingleStep(std::max(m_nLine, 1));
}

void CVolumeSliderCtrl::SetPos(int nPos)
{
    const QSignalBlocker quiet(m_pSlider);
    m_pSlider->setValue(nPos);
}

int CVolumeSliderCtrl::GetPos() const
{
    return m_pSlider->value();
}

bool CVolumeSliderCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pSlider)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            const int step = key == Qt::Key_PageUp ? m_nPage : -m_nPage;
            SetPos(std::clamp(GetPos() + step, m_pSlider->minimum(), m_pSlider->maximum()));
            // Consumes the key, so the slider does not page a second time.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && m_focusLost) {
        m_focusLost(QApplication::focusWidget());
    }
    return false;
}
