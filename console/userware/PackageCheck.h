// The checks of a chosen userware package, run on a worker thread: a large
// or crafted archive takes its time there while the window keeps answering,
// shows the progress and can stop it. What the worker finds comes back to
// the thread that owns this object, as signals.
#pragma once

#include "userware/UserwarePackage.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class TPackageCheck : public QObject {
    Q_OBJECT
public:
    // What a check runs on the worker thread; the package loader unless a
    // test gives its own.
    using TLoader = std::function<TPackageChoice(const QString& jadPath, const TCheckControl& control)>;

    explicit TPackageCheck(TLoader loader = {}, QObject* parent = nullptr);
    // Stops a running check and waits for its worker, which sees the stop
    // after the buffer it is unpacking.
    ~TPackageCheck() override;

    // Replaces the loader; only while no check runs.
    void SetLoader(TLoader loader);
    // Starts the check of the package the JAD names; false while one runs.
    bool Start(const QString& jadPath);
    // Asks the running check to stop; Finished follows, marked cancelled.
    void Cancel();
    bool Running() const { return worker_ != nullptr; }

signals:
    // Unpacked bytes so far of all the archive's entries.
    void Progress(qint64 done, qint64 total);
    // The check is over; a cancelled one's choice holds nothing to use.
    void Finished(const TPackageChoice& choice, bool cancelled);

private:
    void Run(const QString& jadPath);
    void Report(qint64 done, qint64 total);
    void Finish(TPackageChoice choice);

    TLoader loader_;
    std::unique_ptr<QThread> worker_;
    std::atomic<bool> cancel_ = false;
    int shownPermille_ = -1;  // the worker's last report, in thousandths
};
