// kexora-bench-startup-window: the start-up benchmark's baseline, the least a Qt Widgets program
// does to show one window: the application object, one top-level widget the size of the phone
// panel, shown, and the event loop. It runs until it is told to end (SIGTERM).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(300, 446);
    window.show();
    return QApplication::exec();
}
