// kx_cover_window: another program's window that the user brings over the phone panel, for the
// tests that watch a raise of the panel on a real X display.
//
//   kx_cover_window
//
// Shows one window over the whole screen and makes it the active one, prints "shown" once the
// display has it, and stays until it is ended. A watchdog ends the program after 60 seconds, so
// that a failing test never leaves it behind.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget cover;
    cover.setWindowTitle("KxCover");
    cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
    cover.show();
    cover.raise();
    cover.activateWindow();
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(std::chrono::seconds(60), &application, &QApplication::quit);
    return QApplication::exec();
}
