// kexora-bench-startup-window: the start-up benchmark's baseline, the least a Qt Widgets program
// does to show one window: the application object, one top-level widget the size of the phone
// panel, shown, and the event loop. With --splash it shows what kexora's start shows before its
// panel, the least way: a splash of a picture and a line of text, drawn (Qt draws a window only
// once it is exposed, so it waits for that), then the busy cursor while the window is made; the
// window then takes the splash's place. It runs until it is told to end (SIGTERM).
#include <QApplication>
#include <QColor>
#include <QPixmap>
#include <QSplashScreen>
#include <QWidget>
#include <QWindow>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::unique_ptr<QSplashScreen> splash;
    if (QApplication::arguments().contains(QStringLiteral("--splash"))) {
        QPixmap picture(480, 360);
        picture.fill(QColor(0x40, 0x44, 0x4c));
        splash = std::make_unique<QSplashScreen>(picture);
        splash->setWindowTitle(QStringLiteral("Splash"));
        splash->show();
        while (!splash->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        splash->showMessage(QStringLiteral("Starting..."), Qt::AlignLeft | Qt::AlignBottom,
                            Qt::white);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(300, 446);
    window.show();
    if (splash) {
        QGuiApplication::restoreOverrideCursor();
        splash->finish(&window);
    }
    return QApplication::exec();
}
