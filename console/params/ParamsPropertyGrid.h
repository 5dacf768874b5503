// Our property grid for the parameter rows: a tree of category rows with
// their parameter rows, one value column, an in-place editor per row kind
// and an ellipsis button for the rows that have a value editor.
#pragma once

#include "params/ParamsWindowLogic.h"

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

class TParamsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum { kCaptionColumn = 0, kValueColumn = 1 };

    explicit TParamsModel(TParamsWindowLogic& logic, QObject* parent = nullptr);

    // Rebuilds the tree after the rows were built; refreshes after changes.
    void Reload();
    void Refresh();

    // The logic's row index of a model index; -1 for none.
    int RowIndexOf(const QModelIndex& index) const;
    QModelIndex IndexOfRow(int rowIndex, int column = kValueColumn) const;
    TParamsWindowLogic& Logic() { return logic_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A typed text the row refused, with its message.
    std::function<void(const QString&)> OnRefused;

private:
    struct TCategory {
        int rowIndex;
        std::vector<int> members;  // logic row indexes
    };
    TParamsWindowLogic& logic_;
    std::vector<TCategory> categories_;
};

class TParamsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TParamsDelegate(TParamsModel& model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Makes the dialog of the ellipsis button; the window sets it.
    TValueEditorFactory Factory;

private:
    TParamsModel& model_;
};

// The names take a share of the width, kept when the window is resized and
// changed when the operator drags the divider.
class TParamsTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TParamsTreeView(QWidget* parent = nullptr);

    // Wide enough for a parameter's name and its value to be read, and high
    // enough for a few rows, however the window is tiled or cascaded.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double captionShare_;
    bool applyingSplit_ = false;
};
