/*
 * Edits the time-server value as rows of a QTreeWidget, one row per entry with host, protocol and
 * catalogue description. GetText composes the rows back into text. Rows arrive through SetText,
 * the add dialog, the public-server dialog, the Рекомендуемые button, or an in-place host edit.
 * Catalogue entries were filtered when loaded, while typed and edited hosts are checked on
 * arrival; SetText itself checks nothing. AskNewServer and SelectPublicServers are std::function
 * members that the constructor points at the free functions. Up and down moves rebuild every row
 * from Entries and Selection through the pure move functions.
 */
#include "params/TimeServersForm.h"

#include "params/DialogButtons.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These indexes are shared by setText, setData and the column widths, and must follow the header
// order in the constructor.
enum { kHostColumn = 0, kProtocolColumn = 1, kDescriptionColumn = 2 };

// Used by both list dialogs. It gives a flat list in which several whole rows can be selected with
// Ctrl or Shift, and the last column takes the remaining width.
QTreeWidget* NewReportList(const QStringList& headers, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("List"));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(headers);
    list->header()->setStretchLastSection(true);
    return list;
}

}  // namespace

// ---- the list editor ------------------------------------------------------------

TTimeServersForm::TTimeServersForm(const QString& catalogueFile, IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setWindowTitle(QStringLiteral("Сервера точного времени"));
    // The catalogue must be loaded before the Рекомендуемые button's visibility is set below.
    // After a refusal the dialog still opens, with an empty catalogue.
    if (const auto refusal = LoadServerCatalogue(catalogue_, catalogueFile))
        messages_.ShowError(*refusal);
    // The leading :: selects the free function rather than this member of the same name. The
    // lambda captures this to reach messages_.
    AskNewServer = [this](QWidget* owner, QString& protocol, QString& server) {
        return ::AskNewServer(owner, messages_, protocol, server);
    };
    SelectPublicServers = ::SelectPublicServers;

    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // tools is captured by reference, so the lambda is used only inside the constructor. With
    // WidgetWithChildrenShortcut, Insert and Delete act only while the focus is inside this
    // dialog. An empty key sequence means no shortcut.
    const auto command = [&](const QString& caption, QKeySequence key, void (TTimeServersForm::*slot)()) {
        QAction* action = tools->addAction(caption, this, slot);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    };
    command(QStringLiteral("Добавить"), Qt::Key_Insert, &TTimeServersForm::AddClicked);
    command(QStringLiteral("Публичные SNTP"), {}, &TTimeServersForm::PublicClicked);
    command(QStringLiteral("Удалить из списка"), Qt::Key_Delete, &TTimeServersForm::DeleteClicked);
    command(QStringLiteral("Вверх"), {}, &TTimeServersForm::UpClicked);
    command(QStringLiteral("Вниз"), {}, &TTimeServersForm::DownClicked);

    List = NewReportList({QStringLiteral("Сервер"), QStringLiteral("Протокол"), QStringLiteral("Описание")}, this);
    List->setColumnWidth(kHostColumn, 160);
    List->setColumnWidth(kProtocolColumn, 80);
    // Only the host is edited in place.
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Double-clicking any column opens the editor on the host column.
    connect(List, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { List->editItem(item, kHostColumn); });
    // itemChanged fires for a change in any column, so AddRow and HostEdited block the list's
    // signals while they set texts, to avoid re-entering here.
    connect(List, &QTreeWidget::itemChanged, this, &TTimeServersForm::HostEdited);
    Recommended = new QPushButton(QStringLiteral("Рекомендуемые"), this);
    // This keeps the button from becoming the dialog's default button when it gets the focus.
    Recommended->setAutoDefault(false);
    // Visibility is decided once, here. It stays hidden when the catalogue gave no usable
    // recommended list.
    Recommended->setVisible(!catalogue_.Recommended.isEmpty());
    connect(Recommended, &QPushButton::clicked, this, &TTimeServersForm::RecommendedClicked);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Recommended);
    bottom->addStretch(1);
    bottom->addWidget(NewOkCancel(this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(List, 1);
    layout->addLayout(bottom);
    setMinimumSize(480, 300);
    resize(560, 360);
}

void TTimeServersForm::AddRow(const TTimeServerEntry& entry) {
    // Without the blocker, each setText would emit itemChanged and run HostEdited on a half-built
    // row.
    QSignalBlocker quiet(List);
    auto* item = new QTreeWidgetItem(List);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setText(kHostColumn, entry.Host);
    // The UserRole copy is the last accepted host, which HostEdited restores after a refused edit.
    item->setData(kHostColumn, Qt::UserRole, entry.Host);  // the host before an edit
    item->setText(kProtocolColumn, entry.Protocol);
    item->setText(kDescriptionColumn, catalogue_.HostDescription(entry.Host));
}

void TTimeServersForm::HostEdited(QTreeWidgetItem* item, int column) {
    if (column != kHostColumn)
        return;
    QSignalBlocker quiet(List);
    const QString host = item->text(kHostColumn);
    // The new host is checked together with the row's protocol. For example, editing a host to "a
    // b" is refused and the old host comes back.
    const QString problem = TimeServerEntryProblem({item->text(kProtocolColumn), host});
    if (!problem.isEmpty()) {
        messages_.ShowError(problem);
        item->setText(kHostColumn, item->data(kHostColumn, Qt::UserRole).toString());
        return;
    }
    // Only an accepted host updates the restore copy and the description looked up in the
    // catalogue.
    item->setData(kHostColumn, Qt::UserRole, host);
    item->setText(kDescriptionColumn, catalogue_.HostDescription(host));
}

void TTimeServersForm::SetText(const QString& text) {
    // The rows are neither validated nor deduplicated.
    for (const TTimeServerEntry& entry : ParseTimeServers(text))
        AddRow(entry);
}

std::vector<TTimeServerEntry> TTimeServersForm::Entries() const {
    std::vector<TTimeServerEntry> entries;
    // Current cell texts are read, so a host accepted in place is included.
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        entries.push_back({List->topLevelItem(i)->text(kProtocolColumn), List->topLevelItem(i)->text(kHostColumn)});
    return entries;
}

std::vector<bool> TTimeServersForm::Selection() const {
    std::vector<bool> selected;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        selected.push_back(List->topLevelItem(i)->isSelected());
    return selected;
}

void TTimeServersForm::ShowEntries(const std::vector<TTimeServerEntry>& entries, const std::vector<bool>& selected) {
    List->clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        AddRow(entries[i]);
        // The selection is restored by index, and flags beyond the vector's end count as
        // unselected.
        List->topLevelItem(int(i))->setSelected(i < selected.size() && selected[i]);
    }
}

bool TTimeServersForm::GetText(QString& text) {
    text = ComposeTimeServers(Entries());
    // Always true: any list, empty included, can be written.
    return true;
}

bool TTimeServersForm::Execute() { return ExecuteDialog(*this); }

// An in-place editor is a child of the list that holds the focus.
bool TTimeServersForm::EditingInPlace() const {
    const QWidget* focus = QApplication::focusWidget();
    // The list itself holding the focus does not count, only a child editor does.
    return focus && focus != List && List->isAncestorOf(focus);
}

void TTimeServersForm::AddClicked() {
    QString protocol;
    QString server;
    // AskNewServer can be replaced, so its result is checked again here. A failing entry is
    // dropped without a message.
    if (AskNewServer(this, protocol, server) && TimeServerEntryProblem({protocol, server}).isEmpty())
        AddRow({protocol, server});
}

void TTimeServersForm::PublicClicked() {
    // Empty after Cancel or an empty selection. Otherwise the chosen servers are appended to the
    // rows already there, duplicates included.
    const QString chosen = SelectPublicServers(this, catalogue_);
    if (!chosen.isEmpty())
        SetText(chosen);
}

void TTimeServersForm::DeleteClicked() {
    // While a host is edited in place the rows are left alone, so the row under edit is neither
    // deleted nor rebuilt beneath its editor.
    if (EditingInPlace())
        return;
    // Deleting a QTreeWidgetItem takes it out of its tree.
    qDeleteAll(List->selectedItems());
}

void TTimeServersForm::MoveSelected(TMove move) {
    if (EditingInPlace())
        return;
    auto entries = Entries();
    // The move works on copies taken from the rows, and the whole list is then rebuilt from its
    // result.
    const auto selected = move(entries, Selection());
    ShowEntries(entries, selected);
}

void TTimeServersForm::UpClicked() { MoveSelected(MoveSelectedUp); }

void TTimeServersForm::DownClicked() { MoveSelected(MoveSelectedDown); }

void TTimeServersForm::RecommendedClicked() {
    if (catalogue_.Recommended.isEmpty())
        return;
    // Unlike Публичные SNTP, which appends, this replaces the list with the recommended one.
    List->clear();
    SetText(catalogue_.Recommended);
}

// ---- public servers --------------------------------------------------------------

TTimeServersListForm::TTimeServersListForm(const THostsHierarchy& catalogue, QWidget* parent)
    : QDialog(parent), Tabs(new QTabBar(this)), catalogue_(catalogue) {
    setWindowTitle(QStringLiteral("Публичные сервера точного времени"));
    Tabs->setObjectName(QStringLiteral("Tabs"));
    // Tabs are added in catalogue order, so a tab index is also a region index.
    for (int i = 0; i < catalogue_.Count(); ++i)
        Tabs->addTab(catalogue_.Items(i)->Name);
    List = NewReportList({QStringLiteral("Сервер"), QStringLiteral("Описание")}, this);
    List->setColumnWidth(0, 200);
    // The signal is connected after the tabs are added, so the first region is shown explicitly
    // below. With no regions the current index is -1, Items returns nullptr, and the list stays
    // empty.
    connect(Tabs, &QTabBar::currentChanged, this, &TTimeServersListForm::ShowRegion);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    layout->addWidget(List, 1);
    layout->addWidget(NewOkCancel(this));
    setMinimumSize(480, 320);
    ShowRegion(Tabs->currentIndex());
}

void TTimeServersListForm::ShowRegion(int index) {
    // Clearing also drops the previous tab's selection, so only the current region can be chosen.
    List->clear();
    const THosts* region = catalogue_.Items(index);
    for (int i = 0; region && i < region->Count(); ++i) {
        auto* item = new QTreeWidgetItem(List);
        item->setText(0, region->Items(i)->Host);
        item->setText(1, region->Items(i)->Name);
    }
}

QString TTimeServersListForm::ChosenText() const {
    std::vector<TTimeServerEntry> chosen;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        if (List->topLevelItem(i)->isSelected())
            chosen.push_back({QStringLiteral("sntp"), List->topLevelItem(i)->text(0)});
    return ComposeTimeServers(chosen);
}

QString SelectPublicServers(QWidget* owner, const THostsHierarchy& catalogue) {
    TTimeServersListForm form(catalogue, owner);
    // Cancel gives an empty text, which PublicClicked ignores.
    return ExecuteDialog(form) ? form.ChosenText() : QString();
}

// ---- one server by hand -------------------------------------------------------------

TAddTimeServerForm::TAddTimeServerForm(IMessageBoxes& messages, QWidget* parent)
    : QDialog(parent), cbProtocol(new QComboBox(this)), eServer(new QLineEdit(this)), messages_(messages) {
    setWindowTitle(QStringLiteral("Новый сервер точного времени"));
    cbProtocol->addItems(TimeServerProtocols());
    cbProtocol->setCurrentIndex(0);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Протокол"), cbProtocol);
    form->addRow(QStringLiteral("Сервер"), eServer);
    form->addRow(NewOkCancel(this));
    eServer->setFocus();
    setMinimumWidth(340);
}

void TAddTimeServerForm::accept() {
    // The dialog stays open until the entry passes the same check the list editor applies.
    const QString problem = TimeServerEntryProblem({cbProtocol->currentText(), eServer->text()});
    if (!problem.isEmpty()) {
        messages_.ShowError(problem);
        // The name is what the operator corrects next.
        eServer->setFocus();
        return;
    }
    QDialog::accept();
}

bool AskNewServer(QWidget* owner, IMessageBoxes& messages, QString& protocol, QString& server) {
    TAddTimeServerForm form(messages, owner);
    if (!ExecuteDialog(form))
        return false;
    // The fields are read after the dialog has closed, while the form object still exists.
    protocol = form.cbProtocol->currentText();
    server = form.eServer->text();
    return true;
}
