// Choosing a station from the station tables: the record the link works
// with, filled from "Stanc.db" and the station's type in "Types.db", and the
// mark of the station chosen last. The dialog and the command-line start-up
// share it.
#pragma once

#include "MessageBoxes.h"
#include "StationTables.h"
#include "core/LinkRecords.h"

#include <QString>

#include <optional>
#include <vector>

// This program is the configurator of this station type.
inline constexpr uint8_t kOwnStationType = 10;

inline const QString kDatabaseErrorText = QStringLiteral("Ошибка работы с базой данных");

inline const QString kNoConfiguratorText =
    QStringLiteral("Для выбранного типа контроллера отсутствует программа конфигуратор!");

class TStationChooser {
public:
    // programFolder: where the configurator programs of the other types lie.
    TStationChooser(QString databaseFolder, QString programFolder, IMessageBoxes& boxes);

    // The station's record with its type's program and folder; nothing (and
    // no message) when its type is not in "Types.db"; nothing after the error
    // box when another type's configurator is missing. The station becomes
    // the one marked as chosen last.
    std::optional<TStancDescription> Choose(const TStancRow& row);
    // The same for the station with the Id; nothing when there is none.
    // Raises EParadoxError when the tables cannot be read.
    std::optional<TStancDescription> Find(int32_t stationId);

    const QString& DatabaseFolder() const { return databaseFolder_; }

private:
    QString databaseFolder_;
    QString programFolder_;
    IMessageBoxes& boxes_;
};

// What the selection dialog lists: the stations with their type names and
// the row to start on (the station chosen last, else the first).
struct TStationList {
    std::vector<TStancRow> Stations;
    std::vector<QString> TypeNames;  // per station; empty for a type not in "Types.db"
    int InitialRow = 0;
};
// Raises EParadoxError when "Stanc.db" cannot be read; a missing or broken
// "Types.db" only leaves the type names empty.
TStationList ReadStationList(const QString& databaseFolder);
