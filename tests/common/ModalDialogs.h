// Acting on a dialog that the code under test runs modally: a timer polls
// for the modal widget, hands it to the test once, and stops.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

template <typename TDialog>
void WhenModalShows(std::function<void(TDialog&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(10);
}
