/*
 * Keeps one station's routes in memory and writes each change straight into the routes table. Each
 * change method checks the row against the cached vector, finds the record by Id inside the
 * callback of TParadoxTable's Edit, AddRow or DeleteRows, and then reloads the vector so it
 * matches the table. Database errors are caught, logged to the trace and shown as the database
 * error box. The free functions give the grid's captions and cell texts.
 */
#include "PathListLogic.h"

#include "StationSelectDialog.h"

#include "devices/ConsoleTrace.h"

namespace {

// The table field of a text column; none for Num and Label.
const char16_t* TextField(TPathColumn column) {
    switch (column) {
    case TPathColumn::Name: return u"Name";
    case TPathColumn::Path: return u"Path";
    case TPathColumn::Telefon: return u"Telefon";
    case TPathColumn::DGI: return u"DGI";
    case TPathColumn::InitStr: return u"InitStr";
    default: return nullptr;
    }
}

}  // namespace

QString ColumnCaption(TPathColumn column) {
    // Indexed by TPathColumn, so the order must follow the enum.
    static const QString captions[kPathColumnCount] = {
        QStringLiteral("Тип"),       QStringLiteral("Название"),    QStringLiteral("Путь"), QStringLiteral("Телефон"),
        QStringLiteral("Путь мод."), QStringLiteral("Инит строка"), QStringLiteral("Метка")};
    return captions[int(column)];
}

// Anything below 10 is ВК, e.g. -1 and 9; 10 and above is Модем.
QString RouteKindText(int32_t num) { return num < 10 ? QStringLiteral("ВК") : QStringLiteral("Модем"); }

QString RouteLabelText(bool label) { return label ? QStringLiteral("Выбран") : QString(); }

TPathListLogic::TPathListLogic(QString folder, int32_t stationId, IMessageBoxes& messages)
    : folder_(std::move(folder)), stationId_(stationId), messages_(messages) {}

QString TPathListLogic::TablePath() const { return StationTableFile(folder_, kRouteTable); }

// The table keeps what it held (the layer changes a file whole or not at
// all), so the grid does too.
bool TPathListLogic::Report(const char* what, const std::exception& cause) {
    qCDebug(lcDeskConsole) << what << cause.what();
    messages_.ShowError(kDatabaseErrorText);
    // Always false, so callers can return its result directly.
    return false;
}

void TPathListLogic::Load() {
    // Filled into a local vector so that a throwing read leaves routes_ as it was.
    std::vector<TPathRow> routes;
    for (const TPathRow& route : ReadRoutes(folder_))
        if (route.StancId == stationId_)
            routes.push_back(route);
    routes_ = std::move(routes);
}

bool TPathListLogic::Reload() {
    try {
        Load();
        return true;
    } catch (const std::exception& error) {
        return Report("routes not read:", error);
    }
}

bool TPathListLogic::Choose(int row) {
    // An out-of-range row, including -1, changes nothing.
    if (row < 0 || row >= static_cast<int>(routes_.size()))
        return false;
    try {
        MarkChosenRoute(folder_, stationId_, routes_[size_t(row)].Id);
    } catch (const std::exception& error) {
        return Report("route not chosen:", error);
    }
    // The reload brings the new Label marks into the grid.
    return Reload();
}

bool TPathListLogic::SetField(int row, TPathColumn column, const QString& text) {
    if (row < 0 || row >= static_cast<int>(routes_.size()))
        return false;
    const int32_t id = routes_[size_t(row)].Id;
    // Text by default; only Num replaces it with a number.
    TParadoxValue value = text;
    QStringView field;
    if (column == TPathColumn::Num) {
        bool ok = false;
        // Spaces around the number are allowed; e.g. " 12 " stores 12, while "1a" is refused with
        // the message.
        const int number = text.trimmed().toInt(&ok);
        if (!ok) {
            messages_.ShowError(QStringLiteral("Тип маршрута задаётся числом: меньше 10 — ВК, от 10 — модем."));
            return false;
        }
        value = int64_t(number);
        field = u"Num";
    } else if (const char16_t* name = TextField(column)) {
        field = name;
    } else {
        return false;  // the mark is set by choosing; the Id is the table's
    }
    // A value the field does not take is refused before anything is written.
    QString refusal;
    try {
        TParadoxTable::Edit(TablePath(), [&](TParadoxTable::TRows& rows) {
            // refusal is overwritten for each matching record, so it holds the check of the last
            // record with the Id; when no record matches it stays empty and nothing is written.
            for (auto& record : rows) {
                if (record.Integer(u"Id") != id)
                    continue;
                refusal = CheckParadoxValue(record.Fields()[record.FieldIndex(field)], value);
                if (refusal.isEmpty())
                    record.Set(field, value);
            }
        });
    } catch (const std::exception& error) {
        return Report("route field not written:", error);
    }
    // Reported after Edit has returned, not from inside the callback.
    if (!refusal.isEmpty()) {
        messages_.ShowError(QStringLiteral("Значение поля «%1» не помещается в таблицу маршрутов или содержит "
                                           "символы, которых нет в кодировке DOS (866).")
                                .arg(ColumnCaption(column)));
        return false;
    }
    return Reload();
}

int TPathListLogic::AddRoute() {
    try {
        // AddRow gives back the new record's Id, which is used to find its row after the reload.
        const int64_t id = TParadoxTable::AddRow(TablePath(), [&](TParadoxRecord& record) {
            record.Set(u"StancId", int64_t(stationId_));
            record.Set(u"Num", int64_t(0));
            record.Set(u"Label", false);
        });
        // The result is not checked: after a failed reload the new Id is not in routes_, so the
        // search finds nothing and -1 is returned.
        Reload();
        for (size_t i = 0; i < routes_.size(); ++i)
            if (routes_[i].Id == id)
                return static_cast<int>(i);
    } catch (const std::exception& error) {
        Report("route not added:", error);
    }
    // -1 also when the route was added but does not show among the station's rows.
    return -1;
}

bool TPathListLogic::DeleteRoute(int row) {
    if (row < 0 || row >= static_cast<int>(routes_.size()))
        return false;
    const TPathRow route = routes_[size_t(row)];
    // A No answer returns false before the table is touched.
    if (!messages_.AskYesNo(QStringLiteral("Удалить маршрут «%1»?").arg(route.Name)))
        return false;
    try {
        TParadoxTable::DeleteRows(TablePath(), [&](const TParadoxRecord& record) {
            // Matching StancId as well keeps the delete to this station's routes.
            return record.Integer(u"Id") == route.Id && record.Integer(u"StancId") == stationId_;
        });
    } catch (const std::exception& error) {
        return Report("route not deleted:", error);
    }
    return Reload();
}
