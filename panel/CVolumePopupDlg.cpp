/*
 * Builds the volume window, feeds slider moves to the panel's levels and closes the window when
 * focus leaves. Open creates the object and hands it to its window; OnInitDialog then lays out the
 * controls and wraps the two sliders. Moves arrive as WM_HSCROLL in WindowProc and pass through
 * OnHScroll to CPanelLevels. A lost focus comes through the sliders' callback to OnFocusLeft,
 * which posts the close, and PostNcDestroy finally frees the object.
 */
#include "panel/CVolumePopupDlg.h"

#include "panel/CImageStatic.h"
#include "panel/CPanelLevels.h"
#include "panel/CPanelOemServer.h"
#include "panel/CVolumeSliderCtrl.h"
#include "panel/CVolumeWedgeStatic.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "resources/module/PanelCommandIds.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace {

// Width of one picture in the strip, equal to the 22 by 22 squares the two image controls are
// given.
constexpr int kImageWidth = 22;
constexpr QRgb kMask = 0xFF00FF;
constexpr UINT kThumbPosition = 4; // SB_THUMBPOSITION
constexpr UINT kThumbTrack = 5;    // SB_THUMBTRACK

// A press on the pop-up's background moves it with the mouse.
class BackgroundDrag : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The window handle is null until a native window exists, and the move needs one. The
        // filter returns false in every case, so the press still reaches the dialog.
        if (widget && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && widget->windowHandle())
            widget->windowHandle()->startSystemMove();
        return false;
    }
};

} // namespace

CVolumePopupDlg::CVolumePopupDlg(int x, int y, CPanelLevels& levels, CPanelOemServer* pOem)
    : CDialog(IDD_VOLUME_POPUP), m_anchor(x, y), m_levels(levels), m_pOem(pOem)
{
}

CVolumePopupDlg* CVolumePopupDlg::Open(int x, int y, CWnd* pParent, CPanelLevels& levels,
                                       CPanelOemServer* pOem)
{
    // Held by the unique_ptr until Create succeeds, so a failed creation frees the object.
    auto popup = std::unique_ptr<CVolumePopupDlg>(new CVolumePopupDlg(x, y, levels, pOem));
    if (!popup->Create(pParent))
        return nullptr;
    // From here the window owns the pop-up.
    return popup.release();
}

// Centres the pop-up on x, 78 being half its width, then pushes it inside the work area. QRect's
// right and bottom are the last pixels inside, hence the + 1. In an area 1920 wide starting at 0,
// x = 1900 gives 1822, which would end at 1978, so it moves to 1764. The right and bottom limits
// come last and win if the area is smaller than the pop-up.
QPoint CVolumePopupDlg::Place(int x, int y, const QRect& workArea)
{
    QPoint at(std::max(x - 78, workArea.left()), std::max(y, workArea.top()));
    if (at.x() + kWidth > workArea.right() + 1)
        at.setX(workArea.right() + 1 - kWidth);
    if (at.y() + kHeight > workArea.bottom() + 1)
        at.setY(workArea.bottom() + 1 - kHeight);
    return at;
}

BOOL CVolumePopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    QWidget* dialog = GetWidget();
    dialog->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    dialog->setFixedSize(kWidth, kHeight);
    // Without a frame of its own the pop-up draws a thin edge to stand off the desktop.
    dialog->setObjectName(QStringLiteral("volumePopup"));
    dialog->setStyleSheet(QStringLiteral("#volumePopup { border: 1px solid palette(dark); }"));
    // The dialog is the filter's parent and deletes it.
    dialog->installEventFilter(new BackgroundDrag(dialog));

    // If the strip cannot be loaded the list stays empty and the pop-up still opens. The image
    // controls are given a pointer to this member, not a list of their own.
    if (auto strip = CResourceModuleStack::Process().Current().LoadBitmap(IDB_VOLUME_IMAGES))
        m_images = CImageStatic::SplitImageList(strip.value(), kImageWidth, kMask);
    const auto place = [&](int id, QRect rect) {
        QWidget* control = GetDlgItem(id);
        if (control)
            control->setGeometry(rect);
        return control;
    };
    if (QWidget* image = place(IDC_VOLUME_SPEAKER_IMAGE, {8, 35, 22, 22})) {
        m_pSpeakerImage = new CImageStatic(image);
        m_pSpeakerImage->SetImageList(&m_images);
        m_pSpeakerImage->SetImageIndex(1);
    }
    if (QWidget* image = place(IDC_VOLUME_MICROPHONE_IMAGE, {8, 73, 22, 22})) {
        m_pMicrophoneImage = new CImageStatic(image);
        m_pMicrophoneImage->SetImageList(&m_images);
        m_pMicrophoneImage->SetImageIndex(0);
    }
    const auto focusLost = [this](QWidget* newFocus) { OnFocusLeft(newFocus); };
    auto* speaker = qobject_cast<QSlider*>(place(IDC_VOLUME_SPEAKER, {38, 31, 110, 30}));
    auto* microphone = qobject_cast<QSlider*>(place(IDC_VOLUME_MICROPHONE, {38, 69, 110, 30}));
    if (!speaker || !microphone)
        return FALSE;
    // Each wrapper makes itself a child of its slider, so it goes away with the control and needs
    // no delete here.
    m_pSpeaker = new CVolumeSliderCtrl(speaker, focusLost);
    m_pMicrophone = new CVolumeSliderCtrl(microphone, focusLost);
    // The wedge spans the speaker slider's track, above it.
    if (QWidget* wedge = GetDlgItem(IDC_VOLUME_WEDGE)) {
        // The centre of a slider's handle stops half a handle short of each end. With a handle of
        // 20 the margin is 10, and the wedge runs from x = 48 for 90 pixels.
        const int margin =
            speaker->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, speaker) / 2;
        wedge->setGeometry(38 + margin, 8, std::max(110 - 2 * margin, 1), 15);
        m_pWedge = new CVolumeWedgeStatic(wedge);
    }

    // An anchor that lies on no screen falls back to the primary one.
    const QScreen* screen = QGuiApplication::screenAt(m_anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    dialog->move(Place(m_anchor.x(), m_anchor.y(), screen->availableGeometry()));

    // The range must come before the position: a QSlider starts with 0..99 and would cut a level
    // of 100 to 99. Both setters block signals, so filling in the current levels does not write
    // them back.
    m_pSpeaker->SetRange(0, 100);
    m_pMicrophone->SetRange(0, 100);
    m_pSpeaker->SetPos(m_levels.GetSpeakerVolume());
    m_pMicrophone->SetPos(m_levels.GetMicrophoneLevel());
    ShowWindow(SW_SHOW);
    dialog->activateWindow();
    // The focus has to start inside the pop-up, since closing depends on a slider losing it.
    // Returning FALSE tells the dialog code that the focus is already placed.
    speaker->setFocus();
    return FALSE;
}

void CVolumePopupDlg::OnOK()
{
    // Enter does nothing: the levels are set as the sliders move.
}

void CVolumePopupDlg::OnCancel()
{
    DestroyWindow();
}

void CVolumePopupDlg::OnFocusLeft(QWidget* newFocus)
{
    QWidget* dialog = GetWidget();
    // Moving between the two sliders keeps the pop-up open; a null widget, as when another
    // application takes the focus, closes it. The flag stops a second WM_CLOSE if closing causes
    // further focus changes.
    if (m_bClosing || !dialog || (newFocus && dialog->isAncestorOf(newFocus)))
        return;
    m_bClosing = true;
    // Closed once the focus change is over: the slider that reported it is still in its handler.
    PostMessage(WM_CLOSE, 0, 0);
}

void CVolumePopupDlg::OnHScroll(UINT nCode, int nPos, WORD wControl)
{
    CVolumeSliderCtrl* slider = wControl == IDC_VOLUME_SPEAKER      ? m_pSpeaker
                                : wControl == IDC_VOLUME_MICROPHONE ? m_pMicrophone
                                                                    : nullptr;
    if (!slider)
        return;
    // Only the two thumb codes carry a position in the message; for other codes the slider itself
    // is asked.
    const int position = nCode == kThumbPosition || nCode == kThumbTrack ? nPos : slider->GetPos();
    if (slider == m_pSpeaker) {
        m_levels.SetSpeakerVolume(position);
        // The notification follows the new level and is sent for the speaker only.
        if (m_pOem && m_pOem->IsPhoneProxyInstalled())
            m_pOem->NotifyToPM(26);
    } else {
        m_levels.SetMicrophoneLevel(position);
    }
}

LRESULT CVolumePopupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL) {
        // The position travels in 16 bits and is read as signed, so FFFF means -1. The low word of
        // lParam carries the control's id, which OnHScroll uses to pick the slider.
        OnHScroll(LOWORD(wParam), static_cast<std::int16_t>(HIWORD(wParam)),
                  static_cast<WORD>(lParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// The object must be on the heap, which Open and the private constructor ensure. No member may be
// used after this.
void CVolumePopupDlg::PostNcDestroy()
{
    delete this;
}
