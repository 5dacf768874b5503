// The schedule window: a thin widget over TAsunoScheduleLogic. Control names
// follow the window's design (SpeedButton2 is "Расписание на год",
// dxTreeList1 the day grid ...) so that tests find them. Everything the
// window shows is drawn again from the model after each operation.
#pragma once

#include "ScheduleLogic.h"
#include "devices/DeviceWindow.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSlider;
class QTableWidget;
class QTableWidgetItem;
class TSpinEdit;

class TAsunoSheduleForm : public TDeviceWindow {
    Q_OBJECT
public:
    // year gives the generator's year (today's when empty).
    TAsunoSheduleForm(const TDeviceWindowContext& context, const TSelectedState& station,
                      TAsunoScheduleModel::YearSource year = {}, QWidget* parent = nullptr);

    TAsunoScheduleModel& Model() { return logic_.Model(); }

    void ReadFromDevice() override;
    void WriteToDevice() override;
    // Auto-poll would read the schedule again and drop edits not yet written.
    bool MayAutoPoll() const override { return false; }
    // The whole content; a smaller window scrolls it.
    QSize sizeHint() const override;

    // The point menu and the corrections menu, for the tests and the
    // screenshots; each opens over the grid's cell under the mouse.
    QMenu* PointMenu() const { return pointMenu_; }
    QMenu* CorrectionsMenu() const { return correctionsMenu_; }

private:
    QWidget* BuildContent();
    QWidget* BuildDayGridArea(QWidget* parent);
    QWidget* BuildLegendAndCorrections(QWidget* parent);
    QWidget* BuildChart(QWidget* parent);
    QWidget* BuildGeneration(QWidget* parent);
    QWidget* BuildEconomy(QWidget* parent);
    QLineEdit* AddField(QGridLayout* grid, int row, int column, const char* edit, const char* text, const char* label,
                        const char* caption);
    void BuildPointMenu();
    void BuildCorrectionsMenu();

    // Runs an operation of the model, shows what it has to say and draws
    // the window again.
    void Edit(const std::function<TNoticeResult(TAsunoScheduleModel&)>& operation);
    // The same for an operation that has nothing to say.
    void Change(const std::function<void(TAsunoScheduleModel&)>& operation);
    void DayGridCellChanged(QTableWidgetItem* item);
    void CorrectionsCellChanged(QTableWidgetItem* item);
    void SpeedButton2Click();
    void SpeedButton7Click();
    void ChoosePlace(const QString& text, const QString& zone);
    void TrackBarChange(int event, int position);
    TGeneratorTexts GeneratorTexts() const;
    void ShowGeneratorTexts(const TGeneratorTexts& texts);

    void RefreshDayGrid();
    void RefreshSelectedPoint();
    void RefreshCorrectionsGrid();
    void ShowEventTime(int event);

    TAsunoScheduleLogic logic_;
    QWidget* content_ = nullptr;
    int correctionsRow_ = 0;

    QComboBox* comboBox1_ = nullptr;
    TSpinEdit* edit6_ = nullptr;
    QTableWidget* dayGrid_ = nullptr;
    QTableWidget* correctionsGrid_ = nullptr;
    std::array<QLabel*, 3> contactorLabels_{};  // Label11..Label13
    QLabel* label17_ = nullptr;
    QLabel* label44_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label43_ = nullptr;
    QLabel* image1_ = nullptr;
    QLineEdit* edit5_ = nullptr;
    QComboBox* comboBox2_ = nullptr;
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
    TSpinEdit* edit7_ = nullptr;
    QMenu* pointMenu_ = nullptr;
    QMenu* correctionsMenu_ = nullptr;
};

// "АСУ НО Расписание": one more schedule window for the console's current
// station, as a child of the frame.
TAsunoSheduleForm* ShowAsunoSheduleForm(QMdiArea& frame, const TDeviceWindowContext& context,
                                        TAsunoScheduleModel::YearSource year = {});
