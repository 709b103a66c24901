// Test helper: answers the next modal dialog of a kind (a file dialog, say) from inside its
// nested loop, as a user would, as soon as it shows.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

namespace kx::test {

template <class Dialog> void WhenModalDialogShows(std::function<void(Dialog&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

inline void WhenFileDialogShows(std::function<void(QFileDialog&)> answer)
{
    WhenModalDialogShows<QFileDialog>(std::move(answer));
}

} // namespace kx::test
