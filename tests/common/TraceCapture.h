// Switches the developer trace on for its life and keeps what it says, by
// category, so a test can check why a frame was dropped or a request
// refused. One at a time; the trace goes back off when it ends.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <map>

class TTraceCapture {
public:
    explicit TTraceCapture(const QString& rules = QStringLiteral("desk.*.debug=true")) {
        instance_ = this;
        previous_ = qInstallMessageHandler(&Keep);
        QLoggingCategory::setFilterRules(rules);
    }
    ~TTraceCapture() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
        instance_ = nullptr;
    }
    TTraceCapture(const TTraceCapture&) = delete;
    TTraceCapture& operator=(const TTraceCapture&) = delete;

    QStringList Lines(const QString& category) const {
        const auto found = lines_.find(category);
        return found == lines_.end() ? QStringList() : found->second;
    }
    // Some line of the category holds the text.
    bool Says(const QString& category, const QString& text) const { return !Lines(category).filter(text).isEmpty(); }
    void Clear() { lines_.clear(); }

private:
    static void Keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (instance_ && context.category)
            instance_->lines_[QString::fromLatin1(context.category)] << message;
    }

    static inline TTraceCapture* instance_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    std::map<QString, QStringList> lines_;
};
