// The events window: the events of its registrators over its interval,
// newest first, sortable by any column, exported as text, HTML or a
// spreadsheet.
#pragma once

#include "devices/DeviceWindow.h"
#include "events/EventLog.h"

#include <functional>

class QStandardItemModel;
class QTableView;

class TEventsForm : public TDeviceWindow {
    Q_OBJECT
public:
    // Asks for the file to write an export format to; empty means cancelled.
    using TFileNameAsker = std::function<QString(uint8_t format, const QString& proposedName)>;

    TEventsForm(const TDeviceWindowContext& context, const QString& caption, const TEventInterval& interval,
                const TSelectedState& state, std::vector<uint8_t> registrators, QWidget* parent = nullptr);

    void ReadFromDevice() override;
    void ExportToFile(uint8_t format) override;
    bool MayAutoPoll() const override { return !log_.Reading(); }

    void SetFileNameAsker(TFileNameAsker asker) { askFileName_ = std::move(asker); }
    QTableView* Grid() const { return grid_; }
    QString ReadTimeText() const;

private:
    void FillGrid();
    std::vector<size_t> ShownOrder() const;

    TEventLog log_;
    QLabel* readTime_;
    QStandardItemModel* model_;
    QTableView* grid_;
    TFileNameAsker askFileName_;
};

// Asks the interval for the events to show; true unless cancelled.
using TIntervalAsker = std::function<bool(TEventInterval& interval)>;

// A registrator command ("Все регистраторы" and the single registrators):
// asks the interval (the interval dialog unless another asker is given),
// opens the window maximised and reads. 0 opened, 1 cancelled.
int ShowEventsForm(QMdiArea& frame, const TDeviceWindowContext& context, const QString& caption,
                   const std::vector<uint8_t>& registrators, const TIntervalAsker& askInterval = nullptr);
