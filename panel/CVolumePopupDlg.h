// CVolumePopupDlg: the small window under the panel's volume key with two sliders, the speaker
// volume above and the microphone level below.
//
// Moving a slider sets the panel's level at once (CPanelLevels), which drives the line and the
// panel's meters. The pop-up is modeless and owns itself: it closes as soon as the keyboard focus
// goes to a window that is not one of its own, or on Escape, and deletes itself when its window is
// gone, so the key that opened it keeps no pointer to it. A press on its background drags it.
#pragma once

#include "platform/win/ui/CDialog.h"

#include <QPixmap>
#include <memory>
#include <vector>

class CImageStatic;
class CPanelLevels;
class CPanelOemServer;
class CVolumeSliderCtrl;
class CVolumeWedgeStatic;

class CVolumePopupDlg : public CDialog
{
public:
    static constexpr int kWidth = 156;
    static constexpr int kHeight = 111;

    // Creates the pop-up at the anchor (the key's horizontal centre, one pixel below it, in
    // screen coordinates); the result is owned by its window. Null when it cannot be made.
    static CVolumePopupDlg* Open(int x, int y, CWnd* pParent, CPanelLevels& levels,
                                 CPanelOemServer* pOem);
    // Where the pop-up goes for an anchor inside the work area.
    static QPoint Place(int x, int y, const QRect& workArea);

    CVolumeSliderCtrl& SpeakerSlider() const { return *m_pSpeaker; }
    CVolumeSliderCtrl& MicrophoneSlider() const { return *m_pMicrophone; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    CVolumePopupDlg(int x, int y, CPanelLevels& levels, CPanelOemServer* pOem);
    void OnHScroll(UINT nCode, int nPos, WORD wControl);
    // The focus went to the widget: the pop-up closes unless it is one of its own.
    void OnFocusLeft(QWidget* newFocus);

    QPoint m_anchor;
    CPanelLevels& m_levels;
    CPanelOemServer* m_pOem;
    std::vector<QPixmap> m_images;
    CVolumeSliderCtrl* m_pSpeaker = nullptr;
    CVolumeSliderCtrl* m_pMicrophone = nullptr;
    CImageStatic* m_pSpeakerImage = nullptr;
    CImageStatic* m_pMicrophoneImage = nullptr;
    CVolumeWedgeStatic* m_pWedge = nullptr;
    bool m_bClosing = false;
};
