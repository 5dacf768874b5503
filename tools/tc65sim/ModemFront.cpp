/*
 * Simulates the modem's command interpreter and its dial and escape timing. Receive routes bytes
 * by mode: command bytes are echoed and gathered into a line until CR, then run by RunLine and
 * RunCommands; online bytes pass through the escape watch to the controller callback. A dial
 * queues its scripted results in timed_, and their effects switch the mode when Tick takes them
 * due, so the mode goes from Command to Dialling and then to Online or back to Command. Tick also
 * confirms a held "+++" once the guard has passed, and DropLine ends a connection with NO CARRIER.
 */
#include "ModemFront.h"

#include <QJsonArray>

namespace {

struct TResultCode {
    const char* word;
    int code;
};

// Numeric result codes (V0); any CONNECT text is 1.
constexpr TResultCode kResultCodes[] = {
    {"OK", 0},    {"CONNECT", 1},     {"RING", 2}, {"NO CARRIER", 3},
    {"ERROR", 4}, {"NO DIALTONE", 6}, {"BUSY", 7}, {"NO ANSWER", 8},
};

constexpr char kSilence[] = "silence";

// Reads the decimal digits at i and moves i past them; no digits gives 0, so "E" alone acts as E0.
// Once the value reaches 100000 it stops, and the digits left over are then read as commands,
// which RunCommands rejects.
int NumberAt(const QByteArray& text, qsizetype& i) {
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000)
        value = value * 10 + (text[i++] - '0');
    return value;
}

// Words are matched by prefix, as Result and StartDial read them, so "CONNECT 19200" passes, while
// "silence" must match whole.
bool KnownResult(const QString& text) {
    if (text == QLatin1String(kSilence))
        return true;
    for (const TResultCode& result : kResultCodes)
        if (text.startsWith(QLatin1String(result.word)))
            return true;
    return false;
}

}  // namespace

// Missing keys keep the struct's defaults. Each results entry is either a bare word or an object
// with "result" and an optional "delayMs"; anything else reads as empty text and fails the check.
// The first unknown word, in the list or in "after", fails the whole script and sets error.
std::optional<TModemScript> TModemScript::FromJson(const QJsonObject& object, QString& error) {
    TModemScript script;
    script.resultDelayMs = object.value("resultDelayMs").toInt(script.resultDelayMs);
    script.echo = object.value("echo").toBool(script.echo);
    script.afterScript = object.value("after").toString(script.afterScript);
    for (const QJsonValue& entry : object.value("results").toArray()) {
        TResult result;
        if (entry.isObject()) {
            result.text = entry.toObject().value("result").toString();
            // A missing delayMs gives -1, so StartDial uses resultDelayMs for this result.
            result.delayMs = entry.toObject().value("delayMs").toInt(-1);
        } else {
            result.text = entry.toString();
        }
        if (!KnownResult(result.text)) {
            error = QStringLiteral("modem result \"%1\" is none the modem gives").arg(result.text);
            return std::nullopt;
        }
        script.results.push_back(result);
    }
    if (!KnownResult(script.afterScript)) {
        error = QStringLiteral("modem result \"%1\" is none the modem gives").arg(script.afterScript);
        return std::nullopt;
    }
    return script;
}

// Only echo comes from the script; verbose results and the 50-unit guard start as they are after a
// reset.
TModemFront::TModemFront(TModemScript script, TControllerLine controller, std::function<void()> resetController,
                         TSimLog& log)
    : script_(std::move(script)),
      controller_(std::move(controller)),
      resetController_(std::move(resetController)),
      log_(log),
      echo_(script_.echo) {}

// Restores echo, verbose results and S12 = 50, a 1000 ms guard; echo turns on even when the script
// started with it off.
void TModemFront::FactoryDefaults() {
    echo_ = true;
    verbose_ = true;
    guard_ = 50;
}

// With V1 the word goes out between CR LF pairs; with V0 only its code and CR go out. The code is
// that of the last table entry the word starts with, so "CONNECT 9600" gives "1\r" and an unlisted
// word keeps 4, the code for ERROR.
TBytes TModemFront::Result(const QString& word) const {
    if (verbose_)
        return BytesOf("\r\n" + word.toLatin1() + "\r\n");
    int code = 4;
    for (const TResultCode& result : kResultCodes)
        if (word.startsWith(QLatin1String(result.word)))
            code = result.code;
    return BytesOf(QByteArray::number(code) + '\r');
}

TOutPlan TModemFront::Receive(const TBytes& bytes, qint64 nowMs) {
    // This covers a dial whose result has not gone out yet and one left open by "silence";
    // clearing timed_ drops any RING or CONNECT still queued, and the byte is then read as a
    // command.
    if (mode_ == TMode::Dialling) {
        // Any character from the program ends a dial still waiting.
        log_.Write("dial_aborted");
        timed_.Clear();
        mode_ = TMode::Command;
    }
    if (mode_ == TMode::Online)
        return OnlineBytes(bytes, nowMs);
    return CommandBytes(bytes, nowMs);
}

// Echo is gathered per chunk and flushed before each line's result, so the program sees its
// command before the answer. A backspace removes the last kept character but is still echoed; LF
// is dropped. Characters stop being kept once the line holds 256, and RunLine then answers such a
// line ERROR.
TOutPlan TModemFront::CommandBytes(const TBytes& bytes, qint64 nowMs) {
    TOutPlan plan;
    TBytes echo;
    for (const uint8_t byte : bytes) {
        if (echo_)
            echo.push_back(byte);
        if (byte == '\r') {
            if (!echo.empty())
                plan.push_back({std::exchange(echo, {})});
            Append(plan, RunLine(std::exchange(line_, {}), nowMs));
            // Only ATO leaves the mode Online at this point; returning drops the rest of this
            // chunk rather than reading it as command text or passing it on as data.
            if (mode_ == TMode::Online) {
                // Bytes after the dial line belong to no command.
                return plan;
            }
        } else if (byte == 0x08) {
            line_.chop(1);
        } else if (byte != '\n' && line_.size() <= kMaxCommandLine) {
            line_.append(char(byte));
        }
    }
    if (!echo.empty())
        plan.push_back({echo});
    return plan;
}

// Finds "AT" in any case, logs the line from there on and answers once per line. A dial answers
// nothing now, because its results come later from timed_, and a successful ATO answers CONNECT
// instead of OK.
TOutPlan TModemFront::RunLine(const QByteArray& line, qint64 nowMs) {
    // Whatever comes before "AT" is not part of the command.
    const qsizetype at = line.toUpper().indexOf("AT");
    if (at < 0) {
        if (!line.isEmpty())
            log_.Write("ignored", {{"why", QStringLiteral("no AT")}, {"hex", ToHex(BytesOf(line))}});
        return {};
    }
    // commands keeps the program's case, so a dial number reaches the log as typed; RunCommands
    // uppercases its own copy for parsing.
    const QByteArray commands = line.mid(at + 2);
    log_.Write("at", {{"text", QString::fromLatin1(line.mid(at))}});
    // The length check comes after the log entry, so an overlong line still shows in the log
    // before its ERROR.
    if (line.size() > kMaxCommandLine)
        return {{Result(QStringLiteral("ERROR"))}};
    bool dialled = false;
    const bool known = RunCommands(commands, nowMs, dialled);
    if (dialled)
        return {};
    const QString word = known ? QStringLiteral("OK") : QStringLiteral("ERROR");
    log_.Write("result", {{"text", word}});
    if (known && mode_ == TMode::Online)
        return {{Result(QStringLiteral("CONNECT"))}};
    return {{Result(word)}};
}

// Works letter by letter, each letter taking the digits after it; the first letter not understood
// stops the rest of the line and yields ERROR. For "ATE0V0S12=25" echo goes off, results become
// numeric and the guard becomes 25 × 20 = 500 ms.
bool TModemFront::RunCommands(const QByteArray& original, qint64 nowMs, bool& dialled) {
    const QByteArray text = original.toUpper();
    for (qsizetype i = 0; i < text.size();) {
        const char c = text[i++];
        switch (c) {
        case ' ': break;
        case 'E': echo_ = NumberAt(text, i) != 0; break;
        case 'V': verbose_ = NumberAt(text, i) != 0; break;
        // Accepted and ignored, with their numbers skipped.
        case 'Q':
        case 'X':
        case 'L':
        case 'M':
        case 'I': NumberAt(text, i); break;
        case 'Z':
            NumberAt(text, i);
            FactoryDefaults();
            break;
        // Hangs up from any mode; only a connection held in online command mode resets the
        // controller.
        case 'H':
            NumberAt(text, i);
            log_.Write("hangup", {{"connected", mode_ == TMode::OnlineCommand}});
            if (mode_ == TMode::OnlineCommand)
                resetController_();
            mode_ = TMode::Command;
            break;
        // ATO is valid only after an escape; restarting lastByteMs_ makes the silence before a new
        // "+++" count from now.
        case 'O':
            NumberAt(text, i);
            if (mode_ != TMode::OnlineCommand)
                return false;
            mode_ = TMode::Online;
            lastByteMs_ = nowMs;
            log_.Write("online");
            break;
        // Not allowed while a call is held. Everything after D is the number, so no command after
        // it on the line runs, and a trailing ';' is dropped.
        case 'D': {
            if (mode_ == TMode::OnlineCommand)
                return false;
            QByteArray number = original.mid(i).trimmed();
            if (number.endsWith(';'))
                number.chop(1);
            StartDial(number, nowMs);
            dialled = true;
            return true;
        }
        // Takes only &F, &W, &D, &K, &C, &V and &Y, and only &F changes anything.
        case '&': {
            if (i >= text.size() || !QByteArray("FWDKCVY").contains(text[i]))
                return false;
            const char letter = text[i++];
            NumberAt(text, i);
            if (letter == 'F')
                FactoryDefaults();
            break;
        }
        // Sn=v sets a register and Sn? queries it; only S12 is kept, and the query prints nothing.
        // "S12=" without digits sets the guard to 0.
        case 'S': {
            const int reg = NumberAt(text, i);
            if (i < text.size() && text[i] == '=') {
                ++i;
                const int value = NumberAt(text, i);
                if (reg == 12)
                    guard_ = value;
            } else if (i < text.size() && text[i] == '?') {
                ++i;
            } else {
                return false;
            }
            break;
        }
        case '+': return true;  // extended commands: taken as they come
        default: return false;
        }
    }
    return true;
}

// Each pass takes one script entry, so a RING uses up an entry of its own, and the delays add up:
// with the default 200 ms, RING then CONNECT go out at now+200 and now+400. Once the list is used
// up, every dial gets afterScript.
void TModemFront::StartDial(const QByteArray& number, qint64 nowMs) {
    mode_ = TMode::Dialling;
    qint64 due = nowMs;
    for (;;) {
        const TModemScript::TResult result =
            dials_ < script_.results.size() ? script_.results[dials_] : TModemScript::TResult{script_.afterScript, -1};
        ++dials_;
        log_.Write("dial", {{"number", QString::fromLatin1(number)}, {"result", result.text}});
        due += result.delayMs >= 0 ? result.delayMs : script_.resultDelayMs;
        if (result.text == QLatin1String(kSilence))
            return;  // the dial stays open until the program sends again
        if (result.text == QLatin1String("RING")) {
            // A ring, then the next result of the script for the same dial.
            timed_.Add(due, Result(result.text));
            continue;
        }
        if (result.text.startsWith(QLatin1String("CONNECT"))) {
            // The switch to Online happens when Tick takes the CONNECT due, not now; the guard
            // then counts from the due time, and the controller starts afresh.
            timed_.Add(due, Result(result.text), [this, due] {
                log_.Write("call_up");
                resetController_();
                mode_ = TMode::Online;
                lastByteMs_ = due;
                pluses_ = 0;
            });
        } else {
            // Any other final result returns the modem to command mode as it goes out.
            timed_.Add(due, Result(result.text), [this] { mode_ = TMode::Command; });
        }
        return;
    }
}

// Used when the program sends after a "+++": with S12 = 50 the silence after it must be at least
// 1000 - 20 = 980 ms.
bool TModemFront::EscapeConfirmed(qint64 nowMs) const {
    return pluses_ == 3 && nowMs - escapeMs_ >= GuardMs() - kGuardSlackMs;
}

TOutPlan TModemFront::ConfirmEscape(qint64 nowMs) {
    log_.Write("escape", {{"beforeMs", silenceBeforeMs_}, {"afterMs", nowMs - escapeMs_}});
    pluses_ = 0;
    mode_ = TMode::OnlineCommand;
    return {{Result(QStringLiteral("OK"))}};
}

// Runs the escape watch. With a 1000 ms guard and the last byte at t=0, a "+++" arriving at t=1000
// qualifies (1000 ≥ 980) and is held back; Tick confirms it at t≥2000, while an "x" at t=1500
// sends "+++x" to the controller.
TOutPlan TModemFront::OnlineBytes(const TBytes& bytes, qint64 nowMs) {
    if (EscapeConfirmed(nowMs)) {
        TOutPlan plan = ConfirmEscape(nowMs);
        Append(plan, CommandBytes(bytes, nowMs));
        return plan;
    }
    TBytes data;
    if (pluses_ == 3) {
        // Too soon after the "+++": it was data.
        data.insert(data.end(), 3, '+');
        pluses_ = 0;
    }
    qint64 previous = lastByteMs_;
    for (const uint8_t byte : bytes) {
        // Every byte of a chunk shares nowMs, so only the first '+' needs the silence before it
        // and the later ones need no gap; a fourth '+' or any other byte releases the held ones as
        // data. One or two pluses at the end of a chunk stay held until more bytes come.
        const bool mayStart = pluses_ == 0 && nowMs - previous >= GuardMs() - kGuardSlackMs;
        if (byte == '+' && (pluses_ > 0 || mayStart) && pluses_ < 3) {
            if (pluses_ == 0)
                silenceBeforeMs_ = nowMs - previous;
            if (++pluses_ == 3)
                escapeMs_ = nowMs;
        } else {
            data.insert(data.end(), pluses_, '+');
            pluses_ = 0;
            data.push_back(byte);
        }
        previous = nowMs;
    }
    lastByteMs_ = nowMs;
    return data.empty() ? TOutPlan{} : controller_(data, nowMs);
}

// Timed effects run before the escape check, so a CONNECT falling due now sets Online first. Here
// the full guard must pass, without the slack that Receive allows.
TOutPlan TModemFront::Tick(qint64 nowMs) {
    TOutPlan plan = timed_.TakeDue(nowMs);
    if (mode_ == TMode::Online && pluses_ == 3 && nowMs - escapeMs_ >= GuardMs())
        Append(plan, ConfirmEscape(nowMs));
    return plan;
}

// Only an established connection answers NO CARRIER; a dial still in progress is left to its
// scripted result.
TOutPlan TModemFront::DropLine(qint64 nowMs) {
    Q_UNUSED(nowMs);
    if (mode_ != TMode::Online && mode_ != TMode::OnlineCommand)
        return {};
    log_.Write("carrier_drop");
    resetController_();
    mode_ = TMode::Command;
    pluses_ = 0;
    return {{Result(QStringLiteral("NO CARRIER"))}};
}
