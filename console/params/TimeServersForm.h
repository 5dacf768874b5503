// The time-server list editor, with the catalogue's public servers to pick
// from and a small dialog that adds one server by hand.
#pragma once

#include "params/ParamRows.h"
#include "params/TimeServers.h"

#include "MessageBoxes.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

class TTimeServersForm : public QDialog, public IValueEditor {
    Q_OBJECT
public:
    // Loads the catalogue from the file; a refused one is reported through
    // the boxes and the editor goes on without it.
    TTimeServersForm(const QString& catalogueFile, IMessageBoxes& messages, QWidget* parent = nullptr);

    // Appends the entries of the text; the list is not cleared first.
    void SetText(const QString& text) override;
    bool GetText(QString& text) override;
    bool Execute() override;

    // The tool bar's commands and "Рекомендуемые".
    void AddClicked();
    void PublicClicked();
    void DeleteClicked();
    void UpClicked();
    void DownClicked();
    void RecommendedClicked();
    // A host edited in place; one that cannot stand in the list is refused
    // with a message and the old host comes back.
    void HostEdited(QTreeWidgetItem* item, int column);

    // Asks for one server; false when cancelled. Tests replace it.
    std::function<bool(QWidget*, QString& protocol, QString& server)> AskNewServer;
    // Runs the public-server list; the chosen servers as a value text.
    std::function<QString(QWidget*, const THostsHierarchy&)> SelectPublicServers;

    const THostsHierarchy& Catalogue() const { return catalogue_; }
    QTreeWidget* List;
    QPushButton* Recommended;

private:
    void AddRow(const TTimeServerEntry& entry);
    std::vector<TTimeServerEntry> Entries() const;
    std::vector<bool> Selection() const;
    void ShowEntries(const std::vector<TTimeServerEntry>& entries, const std::vector<bool>& selected);
    bool EditingInPlace() const;
    using TMove = std::vector<bool> (*)(std::vector<TTimeServerEntry>&, std::vector<bool>);
    void MoveSelected(TMove move);

    IMessageBoxes& messages_;
    THostsHierarchy catalogue_;
};

// "Публичные сервера точного времени": one tab per region.
class TTimeServersListForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimeServersListForm(const THostsHierarchy& catalogue, QWidget* parent = nullptr);

    void ShowRegion(int index);
    // "sntp:" and the host of each selected server of the current region.
    QString ChosenText() const;

    QTabBar* Tabs;
    QTreeWidget* List;

private:
    const THostsHierarchy& catalogue_;
};

// "Новый сервер точного времени".
class TAddTimeServerForm : public QDialog {
    Q_OBJECT
public:
    TAddTimeServerForm(IMessageBoxes& messages, QWidget* parent = nullptr);

    void accept() override;

    QComboBox* cbProtocol;
    QLineEdit* eServer;

private:
    IMessageBoxes& messages_;
};

// The standard forms of the two questions.
bool AskNewServer(QWidget* owner, IMessageBoxes& messages, QString& protocol, QString& server);
QString SelectPublicServers(QWidget* owner, const THostsHierarchy& catalogue);
