// The schedule window: a thin widget over TAsunoScheduleModel. Control
// names follow the window's design (SpeedButton2 is "Расписание на год",
// dxTreeList1 the day grid ...) so that tests and later handlers find them.
#pragma once

#include "ScheduleModel.h"

#include <QWidget>

#include <array>

class IControllerLink;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTableWidget;

// What the window takes from the program around it; an empty member means
// the usual: today's year and an error box.
struct TScheduleWindowServices {
    TAsunoScheduleModel::YearSource Year;
    TAsunoScheduleModel::MessageSink Message;
};

class TAsunoSheduleForm : public QWidget {
    Q_OBJECT
public:
    TAsunoSheduleForm(const TSelectedState& station, IControllerLink* link, TScheduleWindowServices services,
                      QWidget* parent = nullptr);

    TAsunoScheduleModel& Model() { return model_; }
    IControllerLink* Link() const { return link_; }

    // Auto-poll would read the schedule again and drop edits not yet written.
    bool MayAutoPoll() const { return false; }

private:
    QWidget* BuildDayGridArea();
    QWidget* BuildLegend();
    QWidget* BuildCorrections();
    QWidget* BuildGeneration();
    QWidget* BuildEconomy();
    QLineEdit* AddField(class QGridLayout* grid, int row, const char* edit, const char* text, const char* label,
                        const char* caption);

    void ComboBox1Change(int month);
    void SpeedButton2Click();
    void TrackBarChange(int event, int position);
    void RefreshDayGrid();
    void RefreshCorrectionsGrid();
    void ShowEventTime(int event);

    TAsunoScheduleModel model_;
    IControllerLink* link_;

    QLabel* panStationName_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QTableWidget* dayGrid_ = nullptr;
    QTableWidget* correctionsGrid_ = nullptr;
    QLineEdit* latitude_ = nullptr;
    QLineEdit* longitude_ = nullptr;
    QLineEdit* timeZone_ = nullptr;
    QLineEdit* twilight_ = nullptr;
    QLineEdit* minimumWork_ = nullptr;
    QLineEdit* precision_ = nullptr;
    QCheckBox* summerTime_ = nullptr;
    std::array<QCheckBox*, 4> takesPart_{};  // KM1, KM2, KM3, dimmer
    std::array<QSlider*, EconomyEventCount> trackBars_{};
    std::array<QLabel*, EconomyEventCount> eventTimes_{};
    QSpinBox* dimmerLevel_ = nullptr;
};

// Opens one more schedule window for the station: inside the owner when it
// is a multiple-document area, else as a window of its own over the owner.
TAsunoSheduleForm* ShowAsunoSheduleForm(QWidget* owner, IControllerLink* link, const TSelectedState& station,
                                        TScheduleWindowServices services = {});
