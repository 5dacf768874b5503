/*
 * Shows one station's routes in a table view whose model holds no copy of them: each reset
 * re-reads the route vector of TPathListLogic, and each edit goes to the logic, which writes the
 * table and reloads. The dialog filters the grid's key presses to choose, add or delete routes,
 * and F9 toggles an edit mode that the model's flags and the view's selection follow. SelectRoute
 * runs the dialog and then asks the table which route is marked.
 */
#include "PathListDialog.h"

#include "StationRoute.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TPathListModel::TPathListModel(TPathListLogic& logic, QObject* parent) : QAbstractTableModel(parent), logic_(logic) {}

// Begin and end with nothing between tell the view that every row may have changed, so it re-reads
// the counts and cells from the logic.
void TPathListModel::Reset() {
    beginResetModel();
    endResetModel();
}

int TPathListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(logic_.Routes().size());
}

int TPathListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kPathColumnCount; }

QVariant TPathListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // at() throws on a row past the routes, so the model must be reset whenever the logic's vector
    // changes size.
    const TPathRow& route = logic_.Routes().at(size_t(index.row()));
    switch (TPathColumn(index.column())) {
    // The edit role gives the raw number, so the cell editor opens with e.g. 12 rather than
    // "Модем".
    case TPathColumn::Num: return role == Qt::EditRole ? QVariant(route.Num) : QVariant(RouteKindText(route.Num));
    case TPathColumn::Name: return route.Name;
    case TPathColumn::Path: return route.Path;
    case TPathColumn::Telefon: return route.Telefon;
    case TPathColumn::DGI: return route.DGI;
    case TPathColumn::InitStr: return route.InitStr;
    case TPathColumn::Label: return RouteLabelText(route.Label);
    }
    return {};
}

QVariant TPathListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnCaption(TPathColumn(section));
}

Qt::ItemFlags TPathListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The mark changes only by choosing, so a station never has two.
    if (editMode_ && TPathColumn(index.column()) != TPathColumn::Label)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TPathListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Counted before the write because SetField reloads the routes from the table, which may then
    // hold more or fewer rows.
    const int rows = rowCount();
    const bool stored = logic_.SetField(index.row(), TPathColumn(index.column()), value.toString());
    // The grid keeps its place unless another program changed the rows.
    if (rowCount() != rows)
        Reset();
    else
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kPathColumnCount - 1));
    return stored;
}

TPathListDlg::TPathListDlg(const QString& folder, int32_t stationId, IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), DBGrid1(new QTableView(this)), logic_(folder, stationId, messages) {
    setWindowTitle(QStringLiteral("Выбор маршрута"));
    model_ = new TPathListModel(logic_, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model_);
    DBGrid1->setFont(QFont(QStringLiteral("Courier New"), 9));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Key presses on the grid itself reach eventFilter first, so HandleKey can take Enter, Esc,
    // Insert and Ctrl+Delete before the view acts on them.
    DBGrid1->installEventFilter(this);
    // F9 also reaches the dialog while a cell editor has the focus.
    auto* editKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(editKey, &QShortcut::activated, this, &TPathListDlg::ToggleEditMode);
    // In edit mode a double click opens the cell editor instead of choosing.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (!model_->EditMode())
            ChooseCurrent();
    });
    // Widths in characters, in TPathColumn order, each padded by two and scaled by the width of a
    // digit; e.g. the Name column gets 22 digit widths.
    const int widths[kPathColumnCount] = {8, 20, 4, 15, 8, 10, 7};
    const int charWidth = DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < kPathColumnCount; ++column)
        DBGrid1->setColumnWidth(column, (widths[column] + 2) * charWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    setMinimumSize(560, 220);
    resize(720, 300);
    // Load is not caught here, so a table that cannot be read makes the constructor raise.
    logic_.Load();
    ShowRoutes(0, 0);
}

void TPathListDlg::ShowRoutes(int row, int column) {
    model_->Reset();
    // Clamped into the current row count; e.g. deleting the last of 5 rows asks for row 4 and
    // lands on row 3. Nothing becomes current when the list is empty.
    if (model_->rowCount() > 0)
        DBGrid1->setCurrentIndex(model_->index(std::clamp(row, 0, model_->rowCount() - 1), column));
}

// -1 when no cell is current; the logic's row methods change nothing for it.
int TPathListDlg::CurrentRow() const { return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1; }

void TPathListDlg::ChooseCurrent() {
    // Accepts even when the choice failed or no row was current; SelectRoute reads the mark from
    // the table, not from this result.
    logic_.Choose(CurrentRow());
    accept();
}

void TPathListDlg::ToggleEditMode() {
    // An open cell editor loses the focus and so stores its text first.
    DBGrid1->setFocus();
    model_->SetEditMode(!model_->EditMode());
    // Editing works on single cells, choosing on whole rows.
    DBGrid1->setSelectionBehavior(model_->EditMode() ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

bool TPathListDlg::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    if (!model_->EditMode()) {
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseCurrent();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Insert) {
        const int row = logic_.AddRoute();
        // A failed add returns -1, so the cursor stays on its row; after a successful add the
        // cursor goes to the new route's Name cell.
        ShowRoutes(row >= 0 ? row : CurrentRow(), int(TPathColumn::Name));
        return true;
    }
    if (key == Qt::Key_Delete && (modifiers & Qt::ControlModifier)) {
        const int row = CurrentRow();
        // DeleteRoute asks first and ignores -1; the grid is refreshed either way.
        logic_.DeleteRoute(row);
        ShowRoutes(row, 0);
        return true;
    }
    if (key == Qt::Key_Escape)
        return true;  // inside the grid Esc only ends a cell edit
    return false;
}

bool TPathListDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        if (HandleKey(press->key(), press->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString SelectRoute(const QString& folder, int32_t stationId, IMessageBoxes& messages, QWidget* parent) {
    {
        TPathListDlg dialog(folder, stationId, messages, parent);
        dialog.exec();
    }
    // A station without a chosen route gives a default row, whose Name is empty.
    return FindChosenRoute(folder, stationId).value_or(TPathRow{}).Name;
}

QString RouteButtonCaption(const QString& routeName) {
    return routeName.isEmpty() ? kNoRouteCaption : kRouteCaption + QStringLiteral(" - ") + routeName;
}
