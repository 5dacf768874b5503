#include "userware/PackageCheck.h"

#include <QThread>

TPackageCheck::TPackageCheck(TLoader loader, QObject* parent) : QObject(parent) { SetLoader(std::move(loader)); }

TPackageCheck::~TPackageCheck() {
    cancel_ = true;
    if (worker_)
        worker_->wait();
}

void TPackageCheck::SetLoader(TLoader loader) {
    if (worker_)
        return;
    loader_ = loader ? std::move(loader) : [](const QString& jadPath, const TCheckControl& control) {
        return LoadUserwarePackage(jadPath, control);
    };
}

bool TPackageCheck::Start(const QString& jadPath) {
    if (worker_)
        return false;
    cancel_ = false;
    shownPermille_ = -1;
    worker_.reset(QThread::create([this, jadPath] { Run(jadPath); }));
    worker_->start();
    return true;
}

void TPackageCheck::Cancel() { cancel_ = true; }

// On the worker thread.
void TPackageCheck::Run(const QString& jadPath) {
    TCheckControl control;
    control.Progress = [this](qint64 done, qint64 total) { Report(done, total); };
    control.Cancelled = [this] { return cancel_.load(); };
    TPackageChoice choice = loader_(jadPath, control);
    QMetaObject::invokeMethod(
        this, [this, choice = std::move(choice)]() mutable { Finish(std::move(choice)); }, Qt::QueuedConnection);
}

// On the worker thread: a report whenever a thousandth more is done, so a
// large archive does not flood the window's event queue.
void TPackageCheck::Report(qint64 done, qint64 total) {
    const int permille = total > 0 ? int(done * 1000 / total) : 0;
    if (permille == shownPermille_)
        return;
    shownPermille_ = permille;
    QMetaObject::invokeMethod(
        this, [this, done, total] { emit Progress(done, total); }, Qt::QueuedConnection);
}

// On the owner's thread, once the worker has nothing more to do.
void TPackageCheck::Finish(TPackageChoice choice) {
    worker_->wait();
    worker_.reset();
    const bool cancelled = cancel_.exchange(false);
    emit Finished(cancelled ? TPackageChoice{} : std::move(choice), cancelled);
}
