#include "StartupLogic.h"

#include "StartupArguments.h"
#include "devices/ConsoleTrace.h"
#include "stations/StationRoute.h"

TStartupLogic::TStartupLogic(TLinkHost& host, IStartupUi& ui, IMessageBoxes& boxes, IProgramStarter& starter,
                             TStartupContext context)
    : host_(host), ui_(ui), boxes_(boxes), starter_(starter), context_(std::move(context)) {}

bool TStartupLogic::StationLoaded() { return host_.State().SelectedState.Station.Num >= 0; }

void TStartupLogic::Start() {
    const QString folder = host_.State().PathCollection.ConfigDB;
    bool stopped = false;
    std::optional<TStancDescription> station = StationFromArguments(stopped);
    // An Id that names no station loads none and shows no dialog.
    const std::optional<int32_t> id = StationIdArgument(context_.Arguments);
    if (!stopped && (!id || *id < 0)) {
        station = RunStationDialog();
        stopped = !station || !CheckStationType(*station, false);
    }
    if (stopped) {
        // Handed over: the window is closing. Otherwise the program stays
        // usable without a station, with its tables and documentation.
        if (!host_.State().LinkClosing) {
            SetDatabasePath(folder);
            ui_.ShowDocuments(DocumentationItems(context_.ProgramFolder));
        }
        return;
    }
    if (station)
        LoadStation(*station);
    host_.AskPassword(false);
    SetDatabasePath(folder);
    ui_.ShowDocuments(DocumentationItems(context_.ProgramFolder));
    // A request started from the password dialog's events may have opened
    // the port and dialled a line already: opened again, the port would
    // fail and be lost with the line still up.
    if (host_.LineAbilities().OpensAtStart && !host_.PortOpen())
        host_.OpenPort();
}

void TStartupLogic::ChangeStation() {
    const std::optional<TStancDescription> station = RunStationDialog();
    if (station && CheckStationType(*station, true))
        LoadStation(*station);
}

std::optional<TStancDescription> TStartupLogic::StationFromArguments(bool& stopped) {
    const std::optional<int32_t> id = StationIdArgument(context_.Arguments);
    if (!id || *id < 0)
        return std::nullopt;
    std::optional<TStancDescription> station;
    try {
        TStationChooser chooser(host_.State().PathCollection.ConfigDB, context_.ProgramFolder, boxes_);
        station = chooser.Find(*id);
    } catch (const std::exception& error) {
        // An unreadable table counts as an unknown station; the log says
        // why, since nothing else will.
        qCDebug(lcDeskConsole) << "station" << *id << "of the command line not found:" << error.what();
        host_.AddLogLine(QStringLiteral("Станция %1 из командной строки не загружена: %2")
                             .arg(*id)
                             .arg(QString::fromUtf8(error.what())));
        return std::nullopt;
    }
    if (station && !CheckStationType(*station, false)) {
        stopped = true;
        return std::nullopt;
    }
    return station;
}

std::optional<TStancDescription> TStartupLogic::RunStationDialog() {
    TStationChooser chooser(host_.State().PathCollection.ConfigDB, context_.ProgramFolder, boxes_);
    return ui_.SelectStation(chooser);
}

bool TStartupLogic::CheckStationType(const TStancDescription& station, bool ask) {
    if (station.Typ == kOwnStationType)
        return true;
    if (ask && boxes_.Show({QStringLiteral("Предупреждение"),
                            QStringLiteral("Выбранная станция другого типа. Загрузить для нее программу?"),
                            TMessageIcon::Warning, TMessageButtons::YesNo}) != TMessageAnswer::Yes)
        return false;
    host_.ClosePort();
    const TProgramStart start = HandOverStart(station, context_.ProgramFolder);
    if (starter_.StartDetached(start)) {
        ui_.CloseWindow();
        return false;
    }
    // Closing after a failed start would leave the operator with nothing:
    // say so and stay.
    boxes_.ShowError(HandOverFailedText(start.Program));
    return false;
}

void TStartupLogic::LoadStation(const TStancDescription& station) {
    try {
        LoadStationRoute(station);
    } catch (const std::exception& error) {
        qCDebug(lcDeskConsole) << "route of station" << station.Id << "not read:" << error.what();
        boxes_.ShowError(kDatabaseErrorText);
    }
}

void TStartupLogic::LoadStationRoute(const TStancDescription& station) {
    host_.State().SelectedState.Station = station;
    if (station.Num < 0)
        return;
    ui_.ShowStation(station.Name);
    const TStationRoute route = ReadStationRoute(host_.State().PathCollection.ConfigDB, station.Id);
    // A connection still open to another address is made again by the next
    // request that needs this one.
    host_.PortSettings().Net = route.Net;
    ui_.ShowRoute(route.RouteCaption);
}

void TStartupLogic::SetDatabasePath(const QString& folder) {
    TPathCollection& paths = host_.State().PathCollection;
    paths.ConfigDB = folder;
    paths.Path3.clear();
}
