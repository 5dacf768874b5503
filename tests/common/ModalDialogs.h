// Acting on a dialog that the code under test runs modally: a timer polls
// for the modal widget, hands it to the test once, and stops. Both waits are
// bounded, so a dialog that never shows, or one the test's act fails to
// close, ends with a message instead of holding the test until ctest's own
// time-out: the dialog left open is closed (rejected) and named.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

inline constexpr int kModalWaitMs = 10000;

template <typename TDialog>
void WhenModalShows(std::function<void(TDialog&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act, deadline = QDeadlineTimer(kModalWaitMs)] {
        auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (deadline.hasExpired()) {
                std::fprintf(stderr, "WhenModalShows: no %s showed within %d ms\n",
                             TDialog::staticMetaObject.className(), kModalWaitMs);
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        const QPointer<QWidget> shown(dialog);
        act(*dialog);
        QTimer::singleShot(kModalWaitMs, [shown] {
            if (!shown || !shown->isVisible())
                return;
            std::fprintf(stderr, "WhenModalShows: \"%s\" still open %d ms after the test acted on it; closed\n",
                         qPrintable(shown->windowTitle()), kModalWaitMs);
            shown->close();
        });
    });
    poll->start(10);
}

// A watchdog for the modal dialogs that tests answer with their own timers:
// one left open past kModalLeftOpenMs (the test's timer fired before the
// dialog showed, or the code under test kept it open) is named and closed,
// so the test goes on and fails with a message instead of waiting for
// ctest's time-out. Started once by the widget test application.
inline constexpr int kModalLeftOpenMs = 60000;

inline void CloseModalsLeftOpen() {
    auto* watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, [watched = QPointer<QWidget>(), since = QDeadlineTimer()]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != watched) {
            watched = modal;
            since = QDeadlineTimer(kModalLeftOpenMs);
            return;
        }
        if (!modal || !since.hasExpired())
            return;
        std::fprintf(stderr, "modal \"%s\" left open %d ms; closed\n", qPrintable(modal->windowTitle()),
                     kModalLeftOpenMs);
        modal->close();
    });
    watch->start(1000);
}
