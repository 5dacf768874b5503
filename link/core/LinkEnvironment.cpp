/*
 * The Qt side of the link environment. A wait serves the calling thread's event dispatcher, and a
 * precise single-shot timer bounds it. Terminating combines the program's own flag with the
 * application's shutdown state. Error texts go to the installed callback, or to stderr when none
 * is set.
 */
#include "LinkEnvironment.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>

void TQtLinkEnvironment::WaitForEvents(int maxMs) {
    auto* dispatcher = QThread::currentThread()->eventDispatcher();
    // A thread without a dispatcher cannot be woken by arriving bytes, so it sleeps the full
    // maxMs.
    if (!dispatcher) {
        QThread::msleep(static_cast<unsigned long>(maxMs));
        return;
    }
    // A precise timer bounds the wait; any other event (bytes on a socket or
    // serial port) wakes the dispatcher earlier.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    bound.start(maxMs);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool TQtLinkEnvironment::Terminating() {
    // With the application object gone, no event loop is left to serve a wait, so every wait loop
    // is told to end.
    return terminating_ || QCoreApplication::closingDown() || QCoreApplication::instance() == nullptr;
}

void TQtLinkEnvironment::Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

QDateTime TQtLinkEnvironment::Now() { return QDateTime::currentDateTime(); }

TTickClock& TQtLinkEnvironment::Clock() { return ThreadTickClock(); }

void TQtLinkEnvironment::ShowErrorMessage(const QString& text) {
    if (errorBox_)
        errorBox_(text);
    else
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

QString DateTimeToLogText(const QDateTime& value) { return value.toString(QStringLiteral("dd.MM.yy HH:mm:ss")); }

QString TimeToLogText(const QDateTime& value) { return value.toString(QStringLiteral("HH:mm:ss")); }
