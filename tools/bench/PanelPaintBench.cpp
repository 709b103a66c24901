// kexora-bench-panel [repaints] [rounds]: what a full repaint of the phone panel's layout 6000
// costs (the background and every control of the default skin, rendered into an image) against
// one drawImage of the layout's background, measured side by side in alternating rounds in a
// temporary data directory. Prints the times per repaint and their ratio (goal: within 4).
#include "app/CKexApp.h"
#include "panel/CControlPanel.h"
#include "panel/CSkinBracket.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModuleStack.h"
#include "store/MailboxRecord.h"
#include "uisupport/BitmapHelpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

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
    CControlPanel panel(app);
    if (!panel.Create()) {
        std::fprintf(stderr, "kexora-bench-panel: the panel does not come up\n");
        return 1;
    }
    panel.ShowWindow(SW_SHOWNORMAL);
    panel.SetLayout(6000, 0);
    QWidget* widget = panel.GetWidget();

    QImage background;
    {
        CSkinBracket bracket;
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

    std::vector<double> full, base;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < repaints; ++i)
            widget->render(&target);
        full.push_back(static_cast<double>(timer.nsecsElapsed()) / repaints);
        timer.restart();
        for (int i = 0; i < repaints; ++i) {
            QPainter painter(&target);
            painter.drawImage(QPoint(0, 0), background);
        }
        base.push_back(static_cast<double>(timer.nsecsElapsed()) / repaints);
    }
    const double fullNs = MedianOf(full);
    const double baseNs = MedianOf(base);
    std::printf("layout 6000, %zu controls, %d repaints x %d rounds (medians)\n",
                panel.GetControlCount(), repaints, rounds);
    std::printf("full repaint of the panel:        %8.1f us\n", fullNs / 1000);
    std::printf("one drawImage of the background:  %8.1f us\n", baseNs / 1000);
    std::printf("ratio: %.2f (goal: within 4)\n", fullNs / baseNs);
    return 0;
}
