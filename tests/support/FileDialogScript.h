// Test helper: answers the next modal file dialog from inside its nested loop, as a user would,
// as soon as it shows.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

namespace kx::test {

inline void WhenFileDialogShows(std::function<void(QFileDialog&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

} // namespace kx::test
