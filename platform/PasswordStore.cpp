/*
 * Implements the keyring-backed password store and the INI source of the old plain-text password.
 * Recall, Remember and Forget each build one QtKeychain job for the same service and key and hand
 * it to RunJob, which blocks on a local event loop until the job's finished signal or the
 * time-out. Each call then sets lastError_ from the result. Recall falls back to the legacy source
 * on any failure. Remember erases the legacy value only after a successful keyring write.
 */
#include "PasswordStore.h"

#include "IniFile.h"
#include "PlatformTrace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

struct TJobResult {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString text;
};

// Runs one keychain job to its end or to the time-out. The job deletes
// itself when it finishes, also after we stopped waiting for it.
TJobResult RunJob(QKeychain::Job* job, int timeoutMs) {
    TJobResult result;
    // Without an application object no event loop can deliver the job's answer, so the unstarted
    // job is deleted here and the call reports no backend.
    if (!QCoreApplication::instance()) {
        delete job;
        result.error = QKeychain::NoBackendAvailable;
        result.errorText = QStringLiteral("no application object to serve the keyring's answer");
        return result;
    }
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        result.finished = true;
        result.error = done->error();
        result.errorText = done->errorString();
        // Only a read job carries text; write and delete jobs leave it empty.
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            result.text = read->textData();
        loop.quit();
    });
    // The timer and the finished signal both quit the same loop, so whichever comes first ends the
    // wait: with the default 10000 ms, at most ten seconds.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    // Keeps QtKeychain from storing the password unprotected when no keyring exists.
    job->setInsecureFallback(false);
    job->start();
    loop.exec();
    // A late answer finds the loop gone, and with it the connection.
    if (!result.finished) {
        result.error = QKeychain::NoBackendAvailable;
        result.errorText = QStringLiteral("the keyring did not answer");
    }
    // A missing entry is an ordinary answer when nothing is remembered, so it is not traced.
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        qCDebug(lcPlatform) << "keyring job failed:" << result.errorText;
    return result;
}

}  // namespace

TKeyringPasswordStore::TKeyringPasswordStore(QString service, QString key, ILegacyPasswordSource* legacy, int timeoutMs)
    : service_(std::move(service)), key_(std::move(key)), legacy_(legacy), timeoutMs_(timeoutMs) {}

std::optional<QString> TKeyringPasswordStore::Recall() {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key_);
    TJobResult result = RunJob(job, timeoutMs_);
    // Unlike Forget, a missing entry also leaves an error text here.
    lastError_ = result.error == QKeychain::NoError ? QString() : result.errorText;
    if (result.error == QKeychain::NoError)
        return result.text;
    // Any failure, a missing entry or a time-out included, falls back to the legacy source;
    // without one the result is nothing.
    return legacy_ ? legacy_->Read() : std::nullopt;
}

bool TKeyringPasswordStore::Remember(const QString& password) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key_);
    job->setTextData(password);
    TJobResult result = RunJob(job, timeoutMs_);
    lastError_ = result.error == QKeychain::NoError ? QString() : result.errorText;
    if (result.error != QKeychain::NoError)
        return false;
    // Erasing only after the write succeeded means the plain text is never lost before a protected
    // copy exists.
    if (legacy_)
        legacy_->Erase();
    return true;
}

void TKeyringPasswordStore::Forget() {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key_);
    TJobResult result = RunJob(job, timeoutMs_);
    // Deleting an entry that does not exist counts as success.
    lastError_ =
        result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound ? QString() : result.errorText;
}

TIniLegacyPasswordSource::TIniLegacyPasswordSource(QString path, QString section, QString key)
    : path_(std::move(path)), section_(std::move(section)), key_(std::move(key)) {}

std::optional<QString> TIniLegacyPasswordSource::Read() {
    TIniFile ini;
    return ini.Load(path_) ? ini.ReadValue(section_, key_) : std::nullopt;
}

void TIniLegacyPasswordSource::Erase() {
    TIniFile ini;
    QString problem;
    // Saves only when the load succeeded and DeleteKey returned true; problem holds the reason
    // from Load or Save, and only a non-empty one is traced.
    if (ini.Load(path_, &problem) && ini.DeleteKey(section_, key_))
        ini.Save(path_, &problem);
    if (!problem.isEmpty())
        qCDebug(lcPlatform) << "the plain-text password stays in" << path_ << problem;
}
