/*
 * Presents the logic's flat row list as a two-level Qt tree: categories at the top and their
 * parameter rows under them, with the name in one column and the value in the other. The model
 * maps between tree indexes and flat row indexes, the delegate picks an in-place editor from each
 * row's TRowEditor and commits text through the model, and the model hands every commit to the
 * logic, which may refuse it. The tree view keeps the name column at a share of the width across
 * resizes and asks for a minimum size that keeps names and rows readable.
 */
#include "params/ParamsPropertyGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Internal ids of the model's indexes: 0 for a category, 1 + category
// position for a parameter row under it.
constexpr quintptr kCategoryId = 0;

// A read-only row gets a blank icon of the same size, so that the names of
// all parameter rows start at one place.
QIcon MarkIcon(TRowMark mark) {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    if (mark != TRowMark::None) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Modified rows get a red dot and unchanged writable rows a grey one, 8 px across inside
        // the 12 px square with a 2 px margin.
        painter.setBrush(mark == TRowMark::Modified ? QColor(200, 40, 40) : QColor(160, 160, 160));
        painter.drawEllipse(2, 2, 8, 8);
    }
    return QIcon(pixmap);
}

// Share of the width the names get at first; the operator's drag changes it.
constexpr double kCaptionShare = 0.5;
// Average characters of a name that stay readable in the narrowest window
// (the value column takes as much again), and rows that stay in sight in
// the lowest.
constexpr int kReadableNameChars = 28;
constexpr int kReadableRows = 8;

// A line edit with an ellipsis button that opens the row's value editor.
class TButtonEditor : public QWidget {
public:
    // The focus proxy sends keyboard focus to the line edit, so typing goes straight into the text
    // when the view opens the editor.
    explicit TButtonEditor(QWidget* parent)
        : QWidget(parent), edit(new QLineEdit(this)), button(new QToolButton(this)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        button->setText(QStringLiteral("…"));
        layout->addWidget(edit);
        layout->addWidget(button);
        setFocusProxy(edit);
    }
    QLineEdit* edit;
    QToolButton* button;
};

// Reads the text of any editor createEditor makes; the button editor is tested with dynamic_cast
// because the class declares no Q_OBJECT. Any other widget yields an empty string.
QString EditorText(QWidget* editor) {
    if (auto* button = dynamic_cast<TButtonEditor*>(editor))
        return button->edit->text();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    return QString();
}

}  // namespace

// Groups the rows at once, so the logic must already have built them.
TParamsModel::TParamsModel(TParamsWindowLogic& logic, QObject* parent) : QAbstractItemModel(parent), logic_(logic) {
    Reload();
}

// Each category row opens a group and each following parameter row joins the latest one; parameter
// rows before the first category join no group and are not shown. Example: rows [cat, p, p, cat,
// p] give groups 0:[1, 2] and 3:[4].
void TParamsModel::Reload() {
    beginResetModel();
    categories_.clear();
    const auto& rows = logic_.Rows();
    for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
        if (rows[static_cast<size_t>(index)]->IsCategory())
            categories_.push_back({index, {}});
        else if (!categories_.empty())
            categories_.back().members.push_back(index);
    }
    endResetModel();
}

// Signals every member row of every category as changed across both columns, so views repaint
// values and marks without a model reset; category rows themselves are not signalled and the
// grouping is not redone.
void TParamsModel::Refresh() {
    for (int category = 0; category < static_cast<int>(categories_.size()); ++category) {
        const QModelIndex parentIndex = index(category, 0);
        const int count = rowCount(parentIndex);
        if (count > 0)
            emit dataChanged(index(0, 0, parentIndex), index(count - 1, kValueColumn, parentIndex));
    }
}

// Decodes an index through its internal id: 0 means the row number is a category position,
// otherwise id − 1 is the category and the row number a member position. Example: row 1 with id 3
// is the second member of category 2, i.e. categories_[2].members[1]. The at() calls throw
// std::out_of_range on a position out of range.
int TParamsModel::RowIndexOf(const QModelIndex& modelIndex) const {
    if (!modelIndex.isValid())
        return -1;
    if (modelIndex.internalId() == kCategoryId)
        return categories_.at(static_cast<size_t>(modelIndex.row())).rowIndex;
    const auto& members = categories_.at(modelIndex.internalId() - 1).members;
    return members.at(static_cast<size_t>(modelIndex.row()));
}

// Linear search, checking each category's own row before its members; a flat index found nowhere,
// such as -1, gives an invalid index.
QModelIndex TParamsModel::IndexOfRow(int rowIndex, int column) const {
    for (size_t category = 0; category < categories_.size(); ++category) {
        if (categories_[category].rowIndex == rowIndex)
            return createIndex(static_cast<int>(category), column, kCategoryId);
        const auto& members = categories_[category].members;
        const auto found = std::find(members.begin(), members.end(), rowIndex);
        if (found != members.end())
            return createIndex(static_cast<int>(found - members.begin()), column, category + 1);
    }
    return {};
}

// Top-level indexes carry id 0; a child carries its parent's row + 1, so 0 stays free to mean a
// category.
QModelIndex TParamsModel::index(int row, int column, const QModelIndex& parentIndex) const {
    if (!hasIndex(row, column, parentIndex))
        return {};
    if (!parentIndex.isValid())
        return createIndex(row, column, kCategoryId);
    return createIndex(row, column, static_cast<quintptr>(parentIndex.row()) + 1);
}

// The parent is rebuilt from the child's id alone, always in column 0, the only column rowCount
// gives children to.
QModelIndex TParamsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kCategoryId)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kCategoryId);
}

// Only a category in column 0 has children; parameter rows and a category's value cell report
// none, so expanders appear only in the name column.
int TParamsModel::rowCount(const QModelIndex& parentIndex) const {
    if (!parentIndex.isValid())
        return static_cast<int>(categories_.size());
    if (parentIndex.internalId() != kCategoryId || parentIndex.column() != 0)
        return 0;
    return static_cast<int>(categories_.at(static_cast<size_t>(parentIndex.row())).members.size());
}

int TParamsModel::columnCount(const QModelIndex&) const { return 2; }

QVariant TParamsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == kCaptionColumn ? QStringLiteral("Параметр") : QStringLiteral("Значение");
}

// Check rows show no text in the value column, only a check state that is checked exactly when the
// text is "1". The name column of parameter rows carries the mark icon, and category rows get a
// bold font in both columns.
QVariant TParamsModel::data(const QModelIndex& modelIndex, int role) const {
    const int rowIndex = RowIndexOf(modelIndex);
    if (rowIndex < 0)
        return {};
    const TParamRow& row = *logic_.Rows().at(static_cast<size_t>(rowIndex));
    const bool caption = modelIndex.column() == kCaptionColumn;
    switch (role) {
    case Qt::DisplayRole:
        if (caption)
            return row.Caption;
        return row.Editor() == TRowEditor::Check ? QVariant() : QVariant(row.DisplayText());
    case Qt::EditRole: return row.EditText();
    case Qt::CheckStateRole:
        if (!caption && row.Editor() == TRowEditor::Check)
            return row.Text == u"1" ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole: return caption && !row.IsCategory() ? QVariant(MarkIcon(row.Mark)) : QVariant();
    case Qt::FontRole:
        if (row.IsCategory()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default: return {};
    }
}

// Only the value column of a writable row can change: check rows become user-checkable, so the
// view toggles them without an editor, and other editor kinds become editable; read-only rows,
// rows whose editor is None and the name column stay just enabled and selectable.
Qt::ItemFlags TParamsModel::flags(const QModelIndex& modelIndex) const {
    const int rowIndex = RowIndexOf(modelIndex);
    if (rowIndex < 0)
        return Qt::NoItemFlags;
    const TParamRow& row = *logic_.Rows().at(static_cast<size_t>(rowIndex));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (modelIndex.column() != kValueColumn || row.ReadOnly || row.Editor() == TRowEditor::None)
        return flags;
    if (row.Editor() == TRowEditor::Check)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

// Edits and check toggles both go through the logic's AcceptTypedText, a toggle as the text "1" or
// "0". On refusal the reason is reported only when non-empty and false keeps the old value; on
// acceptance the signal spans from the name column to the edited cell, so the mark icon repaints
// too.
bool TParamsModel::setData(const QModelIndex& modelIndex, const QVariant& value, int role) {
    const int rowIndex = RowIndexOf(modelIndex);
    if (rowIndex < 0)
        return false;
    // a check box commits at once
    const QString text = role == Qt::CheckStateRole
                             ? (value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"))
                             : value.toString();
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    QString error;
    if (!logic_.AcceptTypedText(rowIndex, text, error)) {
        if (OnRefused && !error.isEmpty())
            OnRefused(error);
        return false;
    }
    emit dataChanged(index(modelIndex.row(), 0, modelIndex.parent()), modelIndex);
    return true;
}

TParamsDelegate::TParamsDelegate(TParamsModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

// Pick rows get a combo box, button rows a line edit with the ellipsis button, and every other
// kind the default line edit, masked for secret rows.
QWidget* TParamsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const int rowIndex = model_.RowIndexOf(index);
    TParamRow& row = model_.Logic().Row(rowIndex);
    switch (row.Editor()) {
    case TRowEditor::Pick: {
        auto* combo = new QComboBox(parent);
        combo->addItems(row.Items());
        // picking an item commits it at once
        auto* self = const_cast<TParamsDelegate*>(this);
        // commitData is a signal and createEditor is const, hence the cast; committing on
        // activation writes the pick without waiting for focus to leave.
        connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
        return combo;
    }
    case TRowEditor::Button: {
        auto* editor = new TButtonEditor(parent);
        // The row is addressed by the flat index captured when the editor was made. Only when the
        // value editor changed the row is the line edit refilled and the whole model refreshed, so
        // the value and mark repaint at once.
        QObject::connect(editor->button, &QToolButton::clicked, editor, [this, rowIndex, editor] {
            if (model_.Logic().RunValueEditor(rowIndex, Factory)) {
                editor->edit->setText(model_.Logic().Row(rowIndex).EditText());
                model_.Refresh();
            }
        });
        return editor;
    }
    default: {
        auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (!edit)
            edit = new QLineEdit(parent);
        if (row.IsSecret())
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    }
}

// A text not among the items gives index -1, which leaves the combo with no selection. Text
// editors start from EditText, which for a secret row is its masked display text.
void TParamsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const TParamRow& row = model_.Logic().Row(model_.RowIndexOf(index));
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentIndex(static_cast<int>(row.Items().indexOf(row.Text)));
    else if (auto* button = dynamic_cast<TButtonEditor*>(editor))
        button->edit->setText(row.EditText());
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(row.EditText());
}

// Every editor kind commits as edit-role text, so setData's refusal path covers typed, picked and
// button-edited values alike.
void TParamsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, EditorText(editor), Qt::EditRole);
}

// AllEditTriggers opens an editor on any click or key, and the custom menu policy sends right
// clicks to the window's duration menu. The header slot records an operator's drag of the name
// column as a share of the viewport width, clamped to 0.1–0.9, and ignores the resizes resizeEvent
// makes itself.
TParamsTreeView::TParamsTreeView(QWidget* parent) : QTreeView(parent), captionShare_(kCaptionShare) {
    setAlternatingRowColors(true);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setStretchLastSection(true);
    setUniformRowHeights(true);
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!applyingSplit_ && section == TParamsModel::kCaptionColumn && viewport()->width() > 0)
            captionShare_ = std::clamp(double(size) / viewport()->width(), 0.1, 0.9);
    });
}

// Example: with a 7 px letter and 20 px indentation a column is 28 × 7 + 3 × 20 = 256 px, so the
// width is 512 plus the vertical scroll bar and two frame widths.
QSize TParamsTreeView::minimumSizeHint() const {
    // Both columns alike, as the split starts: a row's name sits two levels
    // in, behind its bullet. Measured in a Cyrillic letter of middle width.
    const int column = kReadableNameChars * fontMetrics().horizontalAdvance(QChar(u'о')) + 3 * indentation();
    const int rows = kReadableRows * fontMetrics().lineSpacing() + header()->sizeHint().height();
    return QSize(2 * column + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                 rows + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth());
}

// The stored share is applied again after each resize so the split scales with the window; the
// flag keeps the resulting sectionResized from replacing the share with a rounded value.
void TParamsTreeView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    applyingSplit_ = true;
    setColumnWidth(TParamsModel::kCaptionColumn, static_cast<int>(viewport()->width() * captionShare_));
    applyingSplit_ = false;
}
