/*
 * Checks a batch of AT command lines, sends them one by one as TC65 requests and keeps the answers
 * as lines in a bounded memo. Run refuses the whole batch through AtCommandsRefusal before any
 * request is made. It then sends each non-empty line through SendAtCommand, appends the answer to
 * TAtAnswerLines and calls the caller's hook, and stamps the run time last.
 */
#include "atcommand/AtConsoleLogic.h"

#include "messages/OperatorMessages.h"
#include "messages/TC65.h"

#include <algorithm>

namespace {

// Tab and carriage return count as control characters too.
bool IsControlCharacter(QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7F; }

}  // namespace

// Example: "OK\r\n" loses its line feed to become "OK\r", then splits into "OK" and an empty line.
QStringList SplitAtAnswer(const QString& answer) {
    QString text = answer;
    text.remove(QLatin1Char('\n'));
    return text.split(QLatin1Char('\r'));
}

std::optional<QString> AtCommandsRefusal(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const auto control = std::find_if(line.begin(), line.end(), IsControlCharacter);
        if (control != line.end())
            return QStringLiteral("Строка %1 содержит управляющий символ (код %2). Команды не отправлены.")
                .arg(i + 1)
                .arg(control->unicode());
        // Length is measured in UTF-8 bytes, not characters, so a Cyrillic letter counts as two.
        if (Utf8Encode(line).size() > TWireWriter::kMaxStringBytes)
            return QStringLiteral("Строка %1 длиннее %2 байт. Команды не отправлены.")
                .arg(i + 1)
                .arg(TWireWriter::kMaxStringBytes);
    }
    return std::nullopt;
}

std::optional<QString> SendAtCommand(const QString& command, IControllerLink& link, const TSelectedState& state,
                                     IMessageBoxes& messages) {
    TC65Request request(tc65::kAtCommand);
    request.AddString(command);
    const auto response = request.Execute(link, state);
    if (!ResponseAccepted(response.get())) {
        ShowResponseError(messages, response.get());
        return std::nullopt;
    }
    return response->ReadString();
}

void TAtAnswerLines::Append(const QString& answer) {
    for (const QString& piece : SplitAtAnswer(answer)) {
        // Once the memo is full, the oldest line is dropped before each push. With 64 lines,
        // "OK\r\n" adds "OK" to reach 65, then its empty piece pushes out the oldest.
        if (int(lines_.size()) >= kMaxLines)
            lines_.pop_front();
        lines_.push_back(piece);
    }
}

bool TAtConsoleLogic::Run(const QStringList& commandLines, const std::function<void()>& afterAnswer) {
    if (const auto refusal = AtCommandsRefusal(commandLines)) {
        messages_.ShowError(*refusal);
        return false;
    }
    for (const QString& line : commandLines) {
        if (line.isEmpty())
            continue;
        answers_.Append(SendAtCommand(line, link_, state_, messages_).value_or(QString()));
        if (afterAnswer)
            afterAnswer();
    }
    // Stamped only after every line has gone; a refused batch returns earlier and leaves the
    // previous time.
    runTime_ = DateTimeToText(QDateTimeToDateTime(clock_.Now()));
    return true;
}
