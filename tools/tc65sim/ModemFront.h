// A Hayes (V.250) modem in front of the simulated controller, as the program
// meets it on a serial line. In command mode it takes "AT" lines ended by CR,
// echoes them with E1, answers OK or ERROR per line, verbose (V1) or numeric
// (V0). ATD takes the next scripted result after its delay: a CONNECT text
// puts the modem on line (bytes then go to and from the controller), BUSY,
// NO CARRIER, NO DIALTONE, NO ANSWER and ERROR end the dial, RING comes
// before the next result, and silence leaves the dial open until the program
// sends again. On line, "+++" is the escape only with S12 guard silence
// before and after it; ATH0 then hangs up and ATO returns on line. Every step
// goes to the log.
#pragma once

#include "LineFront.h"
#include "SimLog.h"

#include <optional>
#include <vector>

struct TModemScript {
    struct TResult {
        QString text;      // a result word, "silence" for none
        int delayMs = -1;  // -1: the script's resultDelayMs
    };
    std::vector<TResult> results;                          // one per ATD, in order
    QString afterScript = QStringLiteral("CONNECT 9600");  // once the list is used up
    int resultDelayMs = 200;
    bool echo = true;  // E1 at power-on

    static std::optional<TModemScript> FromJson(const QJsonObject& object, QString& error);
};

class TModemFront : public ISimLineFront {
public:
    using TControllerLine = std::function<TOutPlan(const TBytes&, qint64)>;
    static constexpr int kGuardUnitMs = 20;  // S12 counts fiftieths of a second
    // A guard a little short still counts: both ends measure it on their own
    // clocks, a serial line apart.
    static constexpr int kGuardSlackMs = 20;
    static constexpr int kMaxCommandLine = 255;

    TModemFront(TModemScript script, TControllerLine controller, std::function<void()> resetController, TSimLog& log);

    TOutPlan Receive(const TBytes& bytes, qint64 nowMs) override;
    TOutPlan Tick(qint64 nowMs) override;
    TOutPlan DropLine(qint64 nowMs) override;

    enum class TMode { Command, Dialling, Online, OnlineCommand };
    TMode Mode() const { return mode_; }

private:
    TOutPlan CommandBytes(const TBytes& bytes, qint64 nowMs);
    TOutPlan OnlineBytes(const TBytes& bytes, qint64 nowMs);
    TOutPlan RunLine(const QByteArray& line, qint64 nowMs);
    // Carries out the commands after "AT"; false for a command it does not know.
    bool RunCommands(const QByteArray& commands, qint64 nowMs, bool& dialled);
    void StartDial(const QByteArray& number, qint64 nowMs);
    TBytes Result(const QString& word) const;
    void FactoryDefaults();
    int GuardMs() const { return guard_ * kGuardUnitMs; }
    bool EscapeConfirmed(qint64 nowMs) const;
    TOutPlan ConfirmEscape(qint64 nowMs);

    TModemScript script_;
    TControllerLine controller_;
    std::function<void()> resetController_;
    TSimLog& log_;
    TTimedOutput timed_;
    TMode mode_ = TMode::Command;
    bool echo_ = true;
    bool verbose_ = true;
    int guard_ = 50;
    QByteArray line_;
    size_t dials_ = 0;
    // Escape watch on line: the time of the last byte and the "+" seen.
    qint64 lastByteMs_ = -1;
    int pluses_ = 0;
    qint64 escapeMs_ = 0;
    qint64 silenceBeforeMs_ = 0;
};
