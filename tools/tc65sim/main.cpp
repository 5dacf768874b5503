// tc65sim: plays one controller over TCP or a pseudo-terminal for tests and
// manual checks of the program's link. See tools/README.md.
#include "DialoutFront.h"
#include "ModemFront.h"
#include "OutputQueue.h"
#include "PacedTransport.h"
#include "Scenario.h"
#include "SimFailure.h"
#include "SimSession.h"
#include "Transports.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <optional>

namespace {

// Period of frontTimer in main, which calls the front's Tick so its delayed replies and guard
// times advance even when no bytes arrive.
constexpr int kFrontTickMs = 5;

// Filled by ParseArguments, which ensures exactly one of pty and tcpPort is in use and at most one
// of modem and dialout.
struct TOptions {
    bool pty = false;
    int baud = 0;  // 0: the line is not paced
    quint16 tcpPort = 0;
    QString ptyLink;
    QString logPath;
    bool watchStdin = true;
    bool modem = false;               // a modem in front of the controller
    std::optional<uint16_t> dialout;  // a dial-out device with this route in front of it
};

// The scenario file, then the command line's station and link settings over it.
TScenario LoadScenario(const QCommandLineParser& args) {
    QByteArray json;
    if (args.isSet("scenario")) {
        QFile file(args.value("scenario"));
        if (!file.open(QIODevice::ReadOnly))
            FailSimulator(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        json = file.readAll();
    }
    QString error;
    auto scenario = TScenario::FromJson(json, error);
    if (!scenario)
        FailSimulator(QStringLiteral("scenario: %1").arg(error));
    if (args.isSet("address")) {
        // Only exactly two bytes are accepted, joined high byte first; bytes 0x12 and 0xAB give
        // the station address 0x12AB.
        const auto address = ParseHex(args.value("address"));
        if (!address || address->size() != 2)
            FailSimulator(QStringLiteral("--address must be four hex digits"));
        scenario->station.address = static_cast<uint16_t>((*address)[0] << 8 | (*address)[1]);
    }
    if (args.isSet("netid"))
        scenario->station.netId = static_cast<uint8_t>(args.value("netid").toUInt());
    if (args.isSet("type"))
        scenario->station.type = static_cast<uint8_t>(args.value("type").toUInt());
    if (args.isSet("packet-data")) {
        // A value that is not a number makes toInt return 0, which falls outside 1..216 and is
        // refused like any other out-of-range size.
        const int packetData = args.value("packet-data").toInt();
        if (packetData < 1 || packetData > 216)
            FailSimulator(QStringLiteral("--packet-data must lie in 1..216"));
        scenario->link.packetData = packetData;
    }
    if (args.isSet("no-receipts"))
        scenario->link.receipts = false;
    if (args.isSet("online-on-connect"))
        scenario->link.onlineMarkerOnConnect = true;
    if (args.isSet("file-store")) {
        scenario->fileStore = args.value("file-store");
        // The folder must already exist; nothing here creates it.
        if (!QFileInfo(scenario->fileStore).isDir())
            FailSimulator(QStringLiteral("--file-store must name an existing folder"));
    }
    return std::move(*scenario);
}

// Declares every option, lets Qt process the command line, then checks that the options fit
// together before returning them.
TOptions ParseArguments(QCommandLineParser& args, const QCoreApplication& app) {
    args.setApplicationDescription(QStringLiteral("Plays one controller over TCP or a pseudo-terminal."));
    args.addHelpOption();
    args.addOptions({
        {"tcp", "Listen on 127.0.0.1:<port> (0: a free port).", "port"},
        {"pty", "Make a pseudo-terminal pair; the program opens the printed path."},
        {"pty-link", "Also make a symbolic link <path> to the program's end.", "path"},
        {"scenario", "Scenario file (JSON).", "file"},
        {"log", "JSON-lines log of everything on the line.", "file"},
        {"address", "Route word of the station, four hex digits.", "hex"},
        {"netid", "NetId of the station.", "n"},
        {"type", "Station type (4: requests carry the additive check).", "n"},
        {"packet-data", "Answer data bytes per packet (1..216).", "n"},
        {"no-receipts", "Send no receipts for request frames."},
        {"online-on-connect", "Send the device-online marker to every new client."},
        {"ignore-stdin", "Do not read commands from standard input, nor end when it ends."},
        {"file-store", "Write the controller's files through to <dir>.", "dir"},
        {"baud", "Pace both directions as a serial line at <rate> baud, 12 bits a byte.", "rate"},
        {"modem", "Put a V.250 modem in front of the controller (scripted by the scenario's \"modem\")."},
        {"dialout", "Put a dial-out device with route <hex4> in front of the controller.", "hex4"},
    });
    // Qt handles --help and unknown options here, before any of the checks below.
    args.process(app);
    TOptions options;
    options.pty = args.isSet("pty");
    // Equal flags mean both --tcp and --pty, or neither, were given; both cases are refused.
    if (options.pty == args.isSet("tcp"))
        FailSimulator(QStringLiteral("give either --tcp <port> or --pty"));
    // ok stays true when --tcp is absent, so the check below passes in pty mode; a port of 0 is
    // valid and asks for a free port.
    bool ok = true;
    if (args.isSet("tcp"))
        options.tcpPort = static_cast<quint16>(args.value("tcp").toUInt(&ok));
    if (!ok)
        FailSimulator(QStringLiteral("--tcp needs a port number"));
    // value() yields an empty string for an option that was not given.
    options.ptyLink = args.value("pty-link");
    options.logPath = args.value("log");
    options.watchStdin = !args.isSet("ignore-stdin");
    if (args.isSet("baud")) {
        // ok is reused: a rate that is not a number or is below 1 is refused.
        options.baud = args.value("baud").toInt(&ok);
        if (!ok || options.baud < 1)
            FailSimulator(QStringLiteral("--baud needs a rate in bits a second"));
    }
    options.modem = args.isSet("modem");
    if (args.isSet("dialout")) {
        const auto route = ParseHex(args.value("dialout"));
        if (!route || route->size() != 2)
            FailSimulator(QStringLiteral("--dialout must be four hex digits"));
        options.dialout = static_cast<uint16_t>((*route)[0] << 8 | (*route)[1]);
    }
    // Each front wraps the whole line, so only one can sit in front of the controller.
    if (options.modem && options.dialout)
        FailSimulator(QStringLiteral("give --modem or --dialout, not both"));
    return options;
}

// The modem or dial-out device the options put in front of the controller,
// or nothing.
std::unique_ptr<ISimLineFront> MakeLineFront(const TOptions& options, const TScenario& scenario, TSimSession& session,
                                             TSimLog& log) {
    // Both fronts reach the controller only through these two lambdas, which hold the session by
    // reference; in main the session is declared before the front, so it is destroyed after it and
    // outlives every call.
    auto controller = [&session](const TBytes& bytes, qint64 nowMs) { return session.Receive(bytes, nowMs); };
    auto reset = [&session] { session.Reset(); };
    QString error;
    if (options.modem) {
        auto script = TModemScript::FromJson(scenario.modem, error);
        if (!script)
            FailSimulator(QStringLiteral("scenario: %1").arg(error));
        return std::make_unique<TModemFront>(std::move(*script), controller, reset, log);
    }
    if (options.dialout) {
        auto script = TDialoutScript::FromJson(scenario.dialout, error);
        if (!script)
            FailSimulator(QStringLiteral("scenario: %1").arg(error));
        return std::make_unique<TDialoutFront>(*options.dialout, std::move(*script), controller, reset, log);
    }
    // With no front, main's Received handler feeds the transport's bytes straight to the session.
    return nullptr;
}

// Opens the pty pair or the TCP listener, prints where to reach it, and wraps it in pacing when
// --baud is set.
std::unique_ptr<TSimTransport> OpenTransport(const TOptions& options) {
    QString error;
    std::unique_ptr<TSimTransport> transport;
    if (options.pty) {
        auto pty = std::make_unique<TPtyTransport>();
        if (!pty->Open(options.ptyLink, error))
            FailSimulator(QStringLiteral("pseudo-terminal: %1").arg(error));
        transport = std::move(pty);
    } else {
        auto tcp = std::make_unique<TTcpTransport>();
        if (!tcp->Listen(options.tcpPort, error))
            FailSimulator(QStringLiteral("listen: %1").arg(error));
        transport = std::move(tcp);
    }
    // The first line of output tells the starter where to reach us.
    if (std::printf("%s=%s\n", options.pty ? "PTY" : "PORT", qPrintable(transport->Address())) < 0 ||
        std::fflush(stdout) != 0)
        FailSimulator(QStringLiteral("cannot write the address on standard output"));
    // The pacing wrapper is added only after the address line, so the address printed is the inner
    // transport's.
    if (options.baud > 0)
        return std::make_unique<TPacedTransport>(std::move(transport), options.baud);
    return transport;
}

// Commands on standard input, one a line: "online" sends the device-online
// marker, "drop" closes the client's connection, "nocarrier" drops the
// telephone line of a modem or dial-out device, "quit" ends the simulator.
// The end of input ends it too, so it never outlives whoever started it.
class TCommandReader : public QObject {
public:
    // The notifier watches the raw standard-input descriptor, and Read runs whenever it becomes
    // readable.
    TCommandReader(TSimSession& session, TOutputQueue& output, TSimTransport& transport, TSimLog& log,
                   ISimLineFront* front, const QElapsedTimer& clock)
        : front_(front),
          clock_(clock),
          session_(session),
          output_(output),
          transport_(transport),
          log_(log),
          notifier_(STDIN_FILENO, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &TCommandReader::Read);
    }

private:
    void Read() {
        char buffer[512];
        // read() on the descriptor, not stdio, so no bytes sit in a stdio buffer unseen by the
        // notifier; zero means end of input and a negative value an error, and both end the
        // simulator.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // Disabled first so a descriptor left at end of input does not keep firing while the
            // event loop winds down.
            notifier_.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        // One read may hold several lines or part of one; every complete line is run, and the
        // unfinished tail stays in pending_ for the next read.
        pending_.append(buffer, n);
        for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
            // trimmed() also drops a carriage return, so lines ending in CR LF match the command
            // names.
            Run(QString::fromUtf8(pending_.left(end)).trimmed());
            pending_.remove(0, end + 1);
        }
    }

    void Run(const QString& command) {
        // Every line is logged, including empty and unknown ones, which are then ignored.
        log_.Write("command", {{"text", command}});
        if (command == QLatin1String("online"))
            output_.Push(session_.OnlineMarker());
        else if (command == QLatin1String("drop"))
            transport_.CloseClient();
        else if (command == QLatin1String("nocarrier") && front_) {
            // What the controller still had to say is lost with the line.
            output_.Clear();
            output_.Push(front_->DropLine(clock_.elapsed()));
        } else if (command == QLatin1String("quit"))
            QCoreApplication::quit();
    }

    // Null when no front is in use; only "nocarrier" touches it.
    ISimLineFront* front_;
    const QElapsedTimer& clock_;
    TSimSession& session_;
    TOutputQueue& output_;
    TSimTransport& transport_;
    TSimLog& log_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

}  // namespace

// Order matters: the options and scenario come first, then the log, controller, transport, session
// and output queue, then the front and the signal handlers, and finally the event loop.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    const TOptions options = ParseArguments(args, app);
    TScenario scenario = LoadScenario(args);

    TSimLog log;
    QString error;
    if (!log.Open(options.logPath, error))
        FailSimulator(QStringLiteral("log %1: %2").arg(options.logPath, error));
    QString note;
    // The note from building the controller is kept in the log rather than printed, since standard
    // output carries the address line.
    std::unique_ptr<ISimController> controller = MakeSimController(scenario, note, &log);
    if (!note.isEmpty())
        log.Write("note", {{"text", note}});

    std::unique_ptr<TSimTransport> transport = OpenTransport(options);
    // The session keeps using the controller, the faults and the log it is given, so those must
    // outlive it, as their earlier declarations here ensure.
    TSimSession session(scenario.station, scenario.link, *controller, scenario.faults, log);
    TOutputQueue output(*transport, log);
    QElapsedTimer clock;
    // Started before any handler is connected, so every time passed to the session and the front
    // counts milliseconds from this point.
    clock.start();
    log.Write("start", {{"address", transport->Address()}});

    std::unique_ptr<ISimLineFront> front = MakeLineFront(options, scenario, session, log);
    QTimer frontTimer;
    if (front) {
        // The front's delayed replies and escape guard, a few milliseconds apart.
        frontTimer.setTimerType(Qt::PreciseTimer);
        // Whatever Tick returns is pushed at once; an empty result is simply nothing more in the
        // queue.
        QObject::connect(&frontTimer, &QTimer::timeout, &output, [&] { output.Push(front->Tick(clock.elapsed())); });
        frontTimer.start(kFrontTickMs);
    }
    // Each handler uses output as its context object, so its connection is cut when the queue is
    // destroyed, before the objects the lambdas capture go away.
    QObject::connect(transport.get(), &TSimTransport::Received, &output, [&](const TBytes& bytes) {
        if (!front) {
            output.Push(session.Receive(bytes, clock.elapsed()));
            return;
        }
        // With a front, the raw line bytes are logged as they arrive, since what reaches the
        // session may differ from them.
        log.Write("line_in", {{"hex", ToHex(bytes)}});
        output.Push(front->Receive(bytes, clock.elapsed()));
    });
    QObject::connect(transport.get(), &TSimTransport::ClientConnected, &output, [&] {
        log.Write("connect");
        // A new client must not get answers meant for the last one, so queued output is dropped
        // and the session restarts before the optional online marker.
        output.Clear();
        session.Reset();
        if (scenario.link.onlineMarkerOnConnect)
            output.Push(session.OnlineMarker());
    });
    QObject::connect(transport.get(), &TSimTransport::ClientDisconnected, &output, [&] {
        log.Write("disconnect");
        // The session is not reset here; that waits for the next ClientConnected.
        output.Clear();
    });
    std::unique_ptr<TCommandReader> commands;
    // With --ignore-stdin no reader exists, so neither end of input nor "quit" stops the loop, and
    // nothing in this file calls quit then.
    if (options.watchStdin)
        commands = std::make_unique<TCommandReader>(session, output, *transport, log, front.get(), clock);
    const int result = app.exec();
    // Logged once exec returns after quit, before the objects above are destroyed.
    log.Write("stop");
    return result;
}
