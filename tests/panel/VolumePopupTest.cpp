#include "PanelCommandsFixture.h"
#include "panel/CPanelLevels.h"
#include "panel/CVolumePopupDlg.h"
#include "panel/CVolumeSliderCtrl.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QSlider>
#include <gtest/gtest.h>

using namespace kx::test;

namespace {

struct ProxyOem : FakeOemServer
{
    BOOL IsPhoneProxyInstalled() const override { return TRUE; }
};

void key(QWidget* target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(VolumePopupPlace, StaysInsideTheWorkArea)
{
    const QRect area(0, 0, 1024, 740);
    const std::pair<QPoint, QPoint> cases[] = {
        {{500, 300}, {422, 300}},
        // A key 20 pixels from the left edge: flush with the work area's left edge.
        {{20, 300}, {0, 300}},
        {{1020, 300}, {1024 - 156, 300}},
        // Near the bottom: above the bottom edge, all 111 pixels shown.
        {{500, 700}, {422, 740 - 111}},
    };
    for (const auto& [anchor, at] : cases)
        EXPECT_EQ(CVolumePopupDlg::Place(anchor.x(), anchor.y(), area), at) << anchor.x();
    EXPECT_EQ(CVolumePopupDlg::Place(300, 10, QRect(100, 50, 800, 600)), QPoint(222, 50));
}

TEST_F(PanelCommandsFixture, VolumePopupSetsTheLevelsAsItsSlidersMove)
{
    ProxyOem oem;
    m_cmd->SetOemServer(&oem);
    m_panel->ShowWindow(SW_SHOW);
    CPanelLevels& levels = m_cmd->Levels();
    levels.SetSpeakerVolume(50);
    levels.SetMicrophoneLevel(30);
    CVolumePopupDlg* popup = m_panel->GetControl(5133)
                                 ? m_cmd->OnVolumePopup()
                                 : CVolumePopupDlg::Open(400, 300, m_panel.get(), levels, &oem);
    ASSERT_NE(popup, nullptr);
    const HWND hPopup = popup->GetSafeHwnd();
    EXPECT_EQ(popup->GetWidget()->size(), QSize(156, 111));
    QSlider* speaker = popup->SpeakerSlider().Slider();
    QSlider* microphone = popup->MicrophoneSlider().Slider();
    EXPECT_EQ(speaker->value(), 50);
    EXPECT_EQ(microphone->value(), 30);
    EXPECT_EQ(popup->SpeakerSlider().GetPageSize(), 10);
    EXPECT_EQ(popup->SpeakerSlider().GetLineSize(), 5);

    const QString shots = qEnvironmentVariable("KX_SKIN_SHOTS", "skin-shots");
    QDir().mkpath(shots);
    EXPECT_TRUE(popup->GetWidget()->grab().save(shots + "/volume-popup.png"));

    // Every position on the way is set, and the phone proxy hears of each speaker change.
    for (int v = 51; v <= 70; ++v)
        speaker->setValue(v);
    EXPECT_EQ(levels.GetSpeakerVolume(), 70);
    EXPECT_EQ(oem.events.size(), 20u);
    microphone->setValue(45);
    EXPECT_EQ(levels.GetMicrophoneLevel(), 45);
    EXPECT_EQ(oem.events.size(), 20u);

    // Page Up at 95 moves to 100 and sets nothing until the next move.
    speaker->setValue(95);
    key(speaker, Qt::Key_PageUp);
    EXPECT_EQ(speaker->value(), 100);
    EXPECT_EQ(levels.GetSpeakerVolume(), 95);
    key(speaker, Qt::Key_PageDown);
    EXPECT_EQ(speaker->value(), 90);

    // A range under ten units has no page.
    popup->MicrophoneSlider().SetRange(0, 9);
    EXPECT_EQ(popup->MicrophoneSlider().GetPageSize(), 0);
    popup->MicrophoneSlider().SetPos(4);
    key(microphone, Qt::Key_PageUp);
    EXPECT_EQ(microphone->value(), 4);

    // Enter does nothing; Escape closes the pop-up, which deletes itself.
    SendMessage(hPopup, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(hPopup));
    SendMessage(hPopup, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(hPopup); }));
}

TEST_F(PanelCommandsFixture, VolumePopupClosesWhenTheFocusLeavesIt)
{
    m_panel->ShowWindow(SW_SHOW);
    CVolumePopupDlg* popup =
        CVolumePopupDlg::Open(400, 300, m_panel.get(), m_cmd->Levels(), nullptr);
    ASSERT_NE(popup, nullptr);
    const HWND hPopup = popup->GetSafeHwnd();
    QWidget* window = popup->GetWidget();
    ASSERT_TRUE(
        waitFor([&] { return QApplication::focusWidget() == popup->SpeakerSlider().Slider(); }));
    // From one slider to the other: it stays.
    popup->MicrophoneSlider().Slider()->setFocus();
    ASSERT_TRUE(
        waitFor([&] { return QApplication::focusWidget() == popup->MicrophoneSlider().Slider(); }));
    EXPECT_TRUE(IsWindow(hPopup));
    EXPECT_TRUE(window->isVisible());
    // To the panel: it goes.
    m_panel->GetWidget()->activateWindow();
    m_panel->GetWidget()->setFocus();
    EXPECT_TRUE(waitFor([&] { return !IsWindow(hPopup); }));
}
