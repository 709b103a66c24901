// kexora-bench-panel [repaints] [rounds]: what a repaint of the phone panel's layout 6000 costs
// (the default skin, rendered into an image) against one drawImage of the layout's background,
// measured side by side in alternating rounds in a temporary data directory: the repaint after
// the whole panel was invalidated (goal: within 2), the repaint after every control reported a
// change (each painted again over its piece of the background), and the repaint after the
// panel's picture was drawn again whole, as a new layout or skin does. Prints min / median of the
// times per repaint and of the rounds' ratios.
//
// kexora-bench-panel --grab DIR | --compare DIR: writes the panel's pictures in a set of states
// (every layout with sample texts, meters and lamps, keys held down, the call animations) to DIR,
// or compares the pictures drawn now with those in DIR pixel for pixel, so that a change to the
// painting can be shown to leave the panel looking exactly as before.
#include "app/main/AppInterfaces.h"
#include "panel/CControlAnimation.h"
#include "panel/CControlBitmapTable.h"
#include "panel/CControlPanel.h"
#include "panel/CControlText.h"
#include "panel/CControlVUMeter.h"
#include "panel/CSkinBracket.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CMessageWidget.h"
#include "platform/win/ui/InputMessages.h"
#include "platform/win/ui/WindowInput.h"
#include "store/MailboxRecord.h"
#include "tools/bench/PictureGrabs.h"
#include "tools/bench/RoundFigures.h"
#include "uisupport/BitmapHelpers.h"
#include "windows/ListWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

QImage RenderPanel(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    widget->render(&image);
    return image;
}

void SetText(CControlPanel& panel, UINT nID, const char* text)
{
    if (auto* control = dynamic_cast<CControlText*>(panel.GetControl(nID)))
        control->SetWindowText(text);
}

void ShowSample(CControlPanel& panel)
{
    SetText(panel, 5003, "Alice Martin");
    SetText(panel, 5002, "+1 555 0123");
    SetText(panel, 5050, "Ready");
    SetText(panel, 5001, "555 0100");
    SetText(panel, 5036, "General mailbox");
    SetText(panel, 5092, "05");
    SetText(panel, 5093, "Alice Martin");
    SetText(panel, 5126, "+1 555 0123");
    for (UINT nID : {5065u, 5066u})
        if (auto* meter = dynamic_cast<CControlVUMeter*>(panel.GetControl(nID)))
            meter->SetValue(nID == 5065 ? 70 : 40);
    if (auto* lamp = dynamic_cast<CControlBitmapTable*>(panel.GetControl(5013)))
        lamp->SetRow(1, FALSE);
}

// Holds the left button down on the control (as the mouse does), or lets it go.
void Press(CControlPanel& panel, UINT nID, bool bDown)
{
    if (CChildWnd* control = panel.GetControl(nID))
        ::SendMessage(control->GetSafeHwnd(), bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                      bDown ? MK_LBUTTON : 0, PointToParam(control->GetClientRect().center()));
}

// The panel in each state, by name.
PictureGrabs Grabs(CControlPanel& panel)
{
    PictureGrabs grabs;
    QWidget* widget = panel.GetWidget();
    for (UINT layout : {6000u, 6001u, 6100u, 6101u, 6200u, 6201u, 6300u, 6301u}) {
        panel.SetLayout(layout, 0);
        grabs.emplace_back(QStringLiteral("layout-%1-idle").arg(layout), RenderPanel(widget));
        ShowSample(panel);
        grabs.emplace_back(QStringLiteral("layout-%1-sample").arg(layout), RenderPanel(widget));
    }
    panel.SetLayout(6000, 0);
    for (UINT nID : {5023u, 5013u, 5110u, 5030u}) {
        Press(panel, nID, true);
        grabs.emplace_back(QStringLiteral("layout-6000-pressed-%1").arg(nID), RenderPanel(widget));
        Press(panel, nID, false);
    }
    // A call: the in-call layout with its line and ring animations part way through.
    panel.SetLayout(6001, 0);
    ShowSample(panel);
    for (UINT nID : {5000u, 5079u, 5044u, 5045u})
        if (auto* animation = dynamic_cast<CControlAnimation*>(panel.GetControl(nID)))
            animation->SetFrame(1);
    grabs.emplace_back(QStringLiteral("layout-6001-call"), RenderPanel(widget));
    panel.SetLayout(6000, 0);
    return grabs;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString mode = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool bGrab = mode == QStringLiteral("--grab") || mode == QStringLiteral("--compare");
    const int repaints = argc > 1 && !bGrab ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 && !bGrab ? std::max(1, std::atoi(argv[2])) : 7;

    QTemporaryDir dir;
    qputenv("KEXORA_DATA_DIR", dir.filePath("data").toUtf8());
    qputenv("KEXORA_CONFIG_DIR", dir.filePath("config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", dir.filePath("run").toUtf8());
    QDir().mkpath(dir.filePath("run"));
    CKexApp app;
    if (!app.InitInstance() || !app.OpenMessageStore()) {
        std::fprintf(stderr, "kexora-bench-panel: the application does not start\n");
        return 1;
    }
    kxhelpSetCurrentCpiName("Sleekset Advanced");
    // With the message and address lists, as the program makes the panel.
    CControlPanel::SetListWindowFactory(
        [&app](const QString& strClass, const QRect& rect, HWND parent, UINT nID) {
            return CreateListWindow(app.GetMailboxes(), app, app, app.GetResources(), strClass,
                                    rect, parent, nID);
        });
    CControlPanel panel(PanelAppOf(app));
    if (!panel.Create()) {
        std::fprintf(stderr, "kexora-bench-panel: the panel does not come up\n");
        return 1;
    }
    panel.ShowWindow(SW_SHOWNORMAL);
    if (bGrab)
        return WriteOrComparePictures("kexora-bench-panel", Grabs(panel),
                                      mode == QStringLiteral("--compare") ? GrabMode::Compare
                                                                          : GrabMode::Write,
                                      QString::fromLocal8Bit(argv[2]));
    panel.SetLayout(6000, 0);
    QWidget* widget = panel.GetWidget();

    QImage background;
    {
        CSkinBracket bracket(app.GetResources(), app.GetSettings());
        QByteArray dib;
        DibPalette palette;
        if (LoadDibWithPalette(bracket.Module(), 6000, dib, palette))
            background = DibToImage(dib).convertToFormat(QImage::Format_RGB32);
    }
    if (background.isNull()) {
        std::fprintf(stderr, "kexora-bench-panel: the skin has no background 6000\n");
        return 1;
    }
    QImage target(widget->size(), QImage::Format_RGB32);
    widget->render(&target); // the first paint hands out the see-through backgrounds

    std::vector<double> invalidated, controls, whole, base;
    const auto timed = [repaints](const auto& repaint) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repaints; ++i)
            repaint();
        return static_cast<double>(timer.nsecsElapsed()) / repaints;
    };
    const auto blit = [&] {
        QPainter painter(&target);
        painter.drawImage(QPoint(0, 0), background);
    };
    auto* panelWidget = dynamic_cast<CMessageWidget*>(widget);
    if (!panelWidget) {
        std::fprintf(stderr, "kexora-bench-panel: the panel paints no picture of its own\n");
        return 1;
    }
    std::vector<CMessageWidget*> shown;
    for (auto* child : widget->findChildren<CMessageWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->IsPaintedByParent())
            shown.push_back(child);
    const auto afterInvalidation = [&] {
        panel.Invalidate();
        widget->render(&target);
    };
    const auto afterEveryControl = [&] {
        for (CMessageWidget* child : shown)
            child->Invalidate(false);
        widget->render(&target);
    };
    const auto afterWholePicture = [&] {
        panelWidget->Invalidate(false);
        widget->render(&target);
    };
    for (int round = 0; round < rounds; ++round) {
        // Alternated: the background's blit first in one round, last in the next.
        if (round % 2 == 0)
            base.push_back(timed(blit));
        invalidated.push_back(timed(afterInvalidation));
        controls.push_back(timed(afterEveryControl));
        whole.push_back(timed(afterWholePicture));
        if (round % 2 == 1)
            base.push_back(timed(blit));
    }
    auto ratios = [&base](const std::vector<double>& times) {
        std::vector<double> out;
        for (std::size_t i = 0; i < times.size(); ++i)
            out.push_back(times[i] / base[i]);
        return out;
    };
    auto row = [](const char* what, const std::vector<double>& times) {
        const RoundFigures figures = FiguresOf(times);
        std::printf("%-44s min %8.1f us  median %8.1f us\n", what, figures.min / 1000,
                    figures.median / 1000);
    };
    auto ratio = [](const char* what, const std::vector<double>& values, const char* goal) {
        const RoundFigures figures = FiguresOf(values);
        std::printf("%-44s min %8.2f     median %8.2f     %s\n", what, figures.min, figures.median,
                    goal);
    };
    std::printf("layout 6000, %zu controls (%zu shown), %d repaints x %d rounds\n",
                panel.GetControlCount(), shown.size(), repaints, rounds);
    row("repaint after the panel was invalidated:", invalidated);
    row("repaint after every control changed:", controls);
    row("repaint after the picture was drawn whole:", whole);
    row("one drawImage of the background:", base);
    ratio("ratio, the panel invalidated:", ratios(invalidated), "(goal: within 2)");
    ratio("ratio, every control changed:", ratios(controls), "");
    ratio("ratio, the picture drawn whole:", ratios(whole), "");
    return 0;
}
