// Where the controller access password is remembered between runs: only in
// protected form, in the desktop keyring. Without a keyring nothing is
// remembered; there is no plain-text fallback.
#pragma once

#include <QString>

#include <optional>

class IPasswordStore {
public:
    virtual ~IPasswordStore() = default;
    // The remembered password; nothing when none is remembered or the store
    // cannot be reached.
    virtual std::optional<QString> Recall() = 0;
    // True when the password is now remembered in protected form.
    virtual bool Remember(const QString& password) = 0;
    virtual void Forget() = 0;
};

// A password that an earlier installation left in plain text. It is still
// offered, and erased once the password has been remembered in protected form.
class ILegacyPasswordSource {
public:
    virtual ~ILegacyPasswordSource() = default;
    virtual std::optional<QString> Read() = 0;
    virtual void Erase() = 0;
};

// The desktop keyring through QtKeychain. Waits for the keyring's answer by
// serving the calling thread's events (a QCoreApplication must exist), at
// most the given time; no answer counts as no keyring.
class TKeyringPasswordStore : public IPasswordStore {
public:
    explicit TKeyringPasswordStore(QString service = QStringLiteral("DeskTC65"),
                                   QString key = QStringLiteral("AccessPassword"),
                                   ILegacyPasswordSource* legacy = nullptr, int timeoutMs = 10000);

    std::optional<QString> Recall() override;
    bool Remember(const QString& password) override;
    void Forget() override;

    // Why the last call found no keyring or failed; empty after a success.
    const QString& LastError() const { return lastError_; }

private:
    QString service_;
    QString key_;
    ILegacyPasswordSource* legacy_;
    int timeoutMs_;
    QString lastError_;
};

// Remembers in memory only: for tests, and for a run that must not touch the
// keyring.
class TMemoryPasswordStore : public IPasswordStore {
public:
    std::optional<QString> Recall() override {
        if (!available_)
            return std::nullopt;
        return stored_;
    }
    bool Remember(const QString& password) override {
        if (available_)
            stored_ = password;
        return available_;
    }
    void Forget() override { stored_.reset(); }

    // An unavailable store remembers nothing, like a machine without keyring.
    void SetAvailable(bool available) { available_ = available; }

private:
    std::optional<QString> stored_;
    bool available_ = true;
};

// The plain "PSW" value of an INI-backed store of the old registry keys.
class TIniLegacyPasswordSource : public ILegacyPasswordSource {
public:
    TIniLegacyPasswordSource(QString path, QString section, QString key = QStringLiteral("PSW"));
    std::optional<QString> Read() override;
    void Erase() override;

private:
    QString path_;
    QString section_;
    QString key_;
};
