// The start-up and the change of station, without a window: the station
// from the command line or the station dialog, a station of another type
// handed over to its configurator, the route and network address of the
// station loaded, the password, the database folder, the documentation
// items and the serial port. The main window runs it from its one-shot
// timer and its "Контроллер" command and shows what it reports.
#pragma once

#include "Documentation.h"
#include "MessageBoxes.h"
#include "host/LinkHost.h"
#include "stations/HandOver.h"
#include "stations/StationChoice.h"

#include <QStringList>

#include <optional>
#include <vector>

class IStartupUi {
public:
    virtual ~IStartupUi() = default;
    // The station dialog over the chooser; nothing when cancelled.
    virtual std::optional<TStancDescription> SelectStation(TStationChooser& chooser) = 0;
    // A station is being loaded: its name, then its route's caption.
    virtual void ShowStation(const QString& name) = 0;
    virtual void ShowRoute(const QString& caption) = 0;
    // The documentation items of the help menu, once per run.
    virtual void ShowDocuments(const std::vector<TDocumentItem>& items) = 0;
    // The station went to its own configurator: this program ends.
    virtual void CloseWindow() = 0;
};

struct TStartupContext {
    QString ProgramFolder;  // "Doc" and the other configurators lie here
    QStringList Arguments;  // the command line without the program's name
};

class TStartupLogic {
public:
    TStartupLogic(TLinkHost& host, IStartupUi& ui, IMessageBoxes& boxes, IProgramStarter& starter,
                  TStartupContext context);

    // The start-up: station from the command line or the dialog, route,
    // password, database folder, documentation items, serial port.
    void Start();
    // "Контроллер": another station from the dialog; one of another type is
    // handed over when the operator agrees.
    void ChangeStation();
    bool StationLoaded();

private:
    std::optional<TStancDescription> StationFromArguments(bool& stopped);
    std::optional<TStancDescription> RunStationDialog();
    // True for a station of this program's type; another type is handed
    // over to its configurator (asked first when ask is set).
    bool CheckStationType(const TStancDescription& station, bool ask);
    // The route tables that cannot be read are reported, the station stays.
    void LoadStation(const TStancDescription& station);
    void LoadStationRoute(const TStancDescription& station);
    void SetDatabasePath(const QString& folder);

    TLinkHost& host_;
    IStartupUi& ui_;
    IMessageBoxes& boxes_;
    IProgramStarter& starter_;
    TStartupContext context_;
};
