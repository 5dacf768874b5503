// What the route list dialog does, without its widgets: the routes of one
// station from "Path.db", choosing one (its Label mark), editing their
// fields, adding and deleting routes. Every change goes to the table at
// once, found again by the route's Id under the table's lock; refusals and
// database errors are told through the message boxes and change nothing.
#pragma once

#include "MessageBoxes.h"
#include "StationTables.h"

#include <QString>

#include <exception>
#include <vector>

// The grid's columns, in order; Id and StancId are not shown.
enum class TPathColumn { Num, Name, Path, Telefon, DGI, InitStr, Label };
constexpr int kPathColumnCount = 7;

QString ColumnCaption(TPathColumn column);
// "ВК" below 10, "Модем" from 10.
QString RouteKindText(int32_t num);
// "Выбран" for the chosen route.
QString RouteLabelText(bool label);

class TPathListLogic {
public:
    TPathListLogic(QString folder, int32_t stationId, IMessageBoxes& messages);

    // Reads the station's routes; raises EParadoxError when the table cannot
    // be read.
    void Load();
    // The same after a change; false (after the message) on a database error.
    bool Reload();
    const std::vector<TPathRow>& Routes() const { return routes_; }

    // Marks the route as the station's chosen one and unmarks the others.
    bool Choose(int row);
    // A typed cell: Num must be a whole number, texts must fit their field
    // in code page 866. Label and Id are not edited here.
    bool SetField(int row, TPathColumn column, const QString& text);
    // A new route of the station, stored at once; its row index.
    int AddRoute();
    // Asks first; true when the route was deleted.
    bool DeleteRoute(int row);

private:
    QString TablePath() const;
    // The database box for the operator; what failed and why go to the trace.
    bool Report(const char* what, const std::exception& cause);

    QString folder_;
    int32_t stationId_;
    IMessageBoxes& messages_;
    std::vector<TPathRow> routes_;
};
