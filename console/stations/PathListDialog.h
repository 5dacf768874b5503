// "Выбор маршрута": the routes of the selected station in a grid. Enter or
// a double click chooses the current route; F9 switches editing on and off,
// in which mode cells are edited, Insert adds a route and Ctrl+Delete
// deletes one after a question; Esc closes without a change.
#pragma once

#include "MessageBoxes.h"
#include "PathListLogic.h"

#include <QAbstractTableModel>
#include <QDialog>

class QTableView;

class TPathListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TPathListModel(TPathListLogic& logic, QObject* parent = nullptr);

    void SetEditMode(bool on) { editMode_ = on; }
    bool EditMode() const { return editMode_; }
    void Reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    TPathListLogic& logic_;
    bool editMode_ = false;
};

class TPathListDlg : public QDialog {
    Q_OBJECT
public:
    // Raises EParadoxError when the routes cannot be read.
    TPathListDlg(const QString& folder, int32_t stationId, IMessageBoxes& messages, QWidget* parent = nullptr);

    TPathListLogic& Logic() { return logic_; }
    TPathListModel& Model() { return *model_; }
    QTableView* DBGrid1;

    // Chooses the current route and closes.
    void ChooseCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void ToggleEditMode();
    int CurrentRow() const;
    // The routes anew, the current cell kept as near the row as there are rows.
    void ShowRoutes(int row, int column);

    TPathListLogic logic_;
    TPathListModel* model_;
};

// Shows the dialog for the station; the name of its chosen route afterwards
// (empty when none is chosen). A table that cannot be read raises.
QString SelectRoute(const QString& folder, int32_t stationId, IMessageBoxes& messages, QWidget* parent = nullptr);

// The route button's caption after the dialog.
QString RouteButtonCaption(const QString& routeName);
