// A userware package loader that reports progress until it is cancelled, or
// gives up after ten seconds, so a test can hold a package check running for
// as long as it needs; it notes whether it saw the cancel and on which thread
// it ran.
#pragma once

#include "userware/PackageCheck.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

struct TEndlessLoader {
    std::atomic<bool> sawCancel = false;
    std::atomic<QThread*> thread = nullptr;
    TPackageCheck::TLoader Loader() {
        return [this](const QString&, const TCheckControl& control) {
            thread = QThread::currentThread();
            QElapsedTimer timer;
            timer.start();
            for (qint64 done = 0; timer.elapsed() < 10000; ++done) {
                control.Progress(done % 1000, 1000);
                if (control.Cancelled()) {
                    sawCancel = true;
                    break;
                }
                QThread::msleep(1);
            }
            return TPackageChoice{std::nullopt, QStringLiteral("не отменено")};
        };
    }
};
