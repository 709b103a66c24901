/*
 * Runs a help balloon as a small state machine driven by a timer. ShowBalloon makes the window
 * active, draws at once and starts the timer; each tick then draws, erases, stops or hands the
 * balloon to a neighbouring window, depending on where the pointer is. Active and drawn are
 * separate states: an active window whose balloon is erased keeps its timer, so the balloon can
 * return. The time of the last erase by a leaving pointer is shared between windows, and
 * HideBalloon ends both states.
 */
#include "uisupport/CHaldenHelpWnd.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CMessageWidget.h"
#include "uisupport/CHaldenApp.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>

namespace {

constexpr const char* kSection = "BalloonHelp";
constexpr DWORD kDefaultBackground = 0x80FFFF;
constexpr int kDefaultFontHeight = 16;
constexpr long kDefaultWaitTime = 500;
// The last time a balloon went because the pointer left its window (shared by every window).
qint64 g_leaveTime = 0;

QColor colourOf(DWORD colorRef)
{
    // The lowest byte is red: 0x80FFFF becomes red 255, green 255, blue 128.
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

DWORD profileColour(const char* entry, DWORD crDefault)
{
    CHaldenApp* app = CHaldenApp::GetApp();
    return app ? app->GetProfileColor(kSection, entry, crDefault) : crDefault;
}

} // namespace

CHaldenHelpWnd::CHaldenHelpWnd() = default;

CHaldenHelpWnd::~CHaldenHelpWnd()
{
    HideBalloon();
}

// Example: pointer (350, 100), text 100 by 16, area 400 by 300. The balloon is 110 by 22; left
// would be 345 but is limited to 400 - 110 - 5 = 285, and top is 100 - 16 - 4 = 80.
QRect CHaldenHelpWnd::PlaceBalloon(QPoint pointer, QSize text, QSize area)
{
    const int width = text.width() + 10;
    const int height = text.height() + 6;
    int left = pointer.x() - 5;
    left = std::min(left, area.width() - width - 5);
    // The lower limit is applied last, so a balloon too large for the area starts at 5 and runs
    // over the far edge.
    if (left <= 5)
        left = 5;
    int top = pointer.y() - text.height() - 4;
    top = std::min(top, area.height() - height - 5);
    if (top <= 5)
        top = 5;
    return QRect(left, top, width, height);
}

void CHaldenHelpWnd::ShowBalloon()
{
    if (m_bActive)
        return;
    m_bActive = TRUE;
    DrawBalloon();
    m_nTimerId = SetTimer(kBalloonTimer, 1);
}

BOOL CHaldenHelpWnd::HideBalloon()
{
    if (!m_bActive)
        return FALSE;
    // Erasing does not depend on the timer, so the balloon goes even when no timer was set and the
    // result is FALSE.
    EraseBalloon();
    const BOOL killed = m_nTimerId != 0 && KillTimer(m_nTimerId);
    m_nTimerId = 0;
    m_bActive = FALSE;
    return killed;
}

void CHaldenHelpWnd::DrawBalloon()
{
    QWidget* widget = GetWidget();
    // OnTimer calls this on each tick with the pointer inside, so a drawn balloon is left where it
    // is. The id test also protects m_pResources, which stays null until SetHelpStringId.
    if (m_bDrawn || m_nHelpStringId == 0 || !widget)
        return;
    QWidget* frame = widget->window();
    const std::string text =
        m_pResources->Current().LoadString(m_nHelpStringId).value_or(std::string());
    CHaldenApp* app = CHaldenApp::GetApp();
    QFont font(QString::fromStdString(app ? app->GetProfileString(kSection, "FontName", "Arial")
                                          : std::string("Arial")));
    font.setPixelSize(app ? app->GetProfileInt(kSection, "FontHeight", kDefaultFontHeight)
                          : kDefaultFontHeight);
    font.setWeight(QFont::Thin);
    const QString label = QString::fromStdString(text);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(label), metrics.height());
    m_balloonRect = PlaceBalloon(frame->mapFromGlobal(QCursor::pos()), size, frame->size());

    // The label is a child of the top-level window, so it can reach past this window's own edges.
    m_pBalloon = std::make_unique<QLabel>(label, frame);
    m_pBalloon->setFont(font);
    m_pBalloon->setAlignment(Qt::AlignCenter);
    // The balloon normally covers the pointer's hot spot; without this it would take the clicks
    // meant for the window below.
    m_pBalloon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pBalloon->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; }")
            .arg(colourOf(profileColour("Background", kDefaultBackground)).name(),
                 colourOf(profileColour("Text", 0)).name(),
                 colourOf(profileColour("Border", 0)).name()));
    m_pBalloon->setGeometry(m_balloonRect);
    m_pBalloon->show();
    m_pBalloon->raise();
    m_bDrawn = TRUE;
}

void CHaldenHelpWnd::EraseBalloon()
{
    if (!m_bDrawn)
        return;
    m_pBalloon.reset();
    m_bDrawn = FALSE;
}

void CHaldenHelpWnd::OnTimer()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    const QPoint pointer = QCursor::pos();
    const QRect window(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    if (window.contains(pointer)) {
        DrawBalloon();
        return;
    }
    if (m_bDrawn) {
        EraseBalloon();
        // Recorded only when a drawn balloon goes, so later ticks outside do not restart the wait.
        g_leaveTime = QDateTime::currentMSecsSinceEpoch();
    }
    CHaldenApp* app = CHaldenApp::GetApp();
    const long wait =
        app ? app->GetProfileLong(kSection, "WaitTime", kDefaultWaitTime) : kDefaultWaitTime;
    // With the default of 500 the balloon stops after more than 1000 ms away. While g_leaveTime is
    // still 0, the difference is huge and the first tick outside stops it.
    if (QDateTime::currentMSecsSinceEpoch() - g_leaveTime > 2 * static_cast<qint64>(wait)) {
        HideBalloon();
        return;
    }
    // A neighbouring help window under the pointer takes the balloon over.
    if (QApplication::mouseButtons() != Qt::NoButton)
        return;
    auto* under = dynamic_cast<CMessageWidget*>(QApplication::widgetAt(pointer));
    auto* other =
        under ? dynamic_cast<CHaldenHelpWnd*>(CWnd::FromHandle(under->GetWindow())) : nullptr;
    if (!other || other == this)
        return;
    // The outermost pixel on each side does not count as inside the neighbour.
    const QRect inner =
        QRect(under->mapToGlobal(QPoint(0, 0)), under->size()).adjusted(1, 1, -1, -1);
    if (inner.contains(pointer)) {
        // This window stops first, so its timer is gone before the neighbour draws and starts its
        // own.
        HideBalloon();
        other->ShowBalloon();
    }
}

LRESULT CHaldenHelpWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        HideBalloon();
        // Leaves the switch instead of returning, so the base class still gets the message.
        break;
    case WM_TIMER:
        if (wParam >= kBalloonTimer && wParam <= kBalloonTimer + 0xFF)
            OnTimer();
        break;
    default:
        break;
    }
    return CChildWnd::WindowProc(message, wParam, lParam);
}
