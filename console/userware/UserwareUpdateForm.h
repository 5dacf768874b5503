// The userware update window: the controller's userware beside the chosen
// package, and the upload with its progress.
#pragma once

#include "devices/DeviceWindow.h"
#include "userware/UserwareUpdateLogic.h"

#include <functional>

class QLabel;
class QLineEdit;
class QMdiArea;
class QProgressBar;
class QToolButton;

class TUserwareUpdateForm : public TDeviceWindow {
    Q_OBJECT
public:
    // Asks for the JAD to upload; empty means cancelled.
    using TJadChooser = std::function<QString()>;

    TUserwareUpdateForm(const TDeviceWindowContext& context, TProtocolSettings& settings, const TSelectedState& state,
                        const TControllerUserware& controller, double minBlockWaitMs = TUserwareUpload::kMinBlockWaitMs,
                        QWidget* parent = nullptr);

    // Uploads the chosen package.
    void WriteToDevice() override;

    void SetJadChooser(TJadChooser chooser) { chooseJad_ = std::move(chooser); }
    // The chooser's button: asks for a JAD and loads its package.
    void ChooseJad();

    const TUserwareUpdateLogic& Logic() const { return logic_; }
    QLineEdit* JadFileName() const { return jadFileName_; }
    QString ProgressText() const;
    QProgressBar* Progress() const { return progress_; }
    QString NewVersionText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPackage();
    void ShowProgress(const QString& name, qint64 position, qint64 total);
    void EnableChooser(bool enabled);

    TUserwareUpdateLogic logic_;
    QLineEdit* jadFileName_;
    QToolButton* chooseButton_;
    QLabel* currentVersion_;
    QLabel* currentDate_;
    QLabel* newVersion_;
    QLabel* newDate_;
    QLabel* fileName_;
    QProgressBar* progress_;
    TJadChooser chooseJad_;
};

// "Удалённое обновление": reads the controller's userware with the link's
// selected state and opens the window only when that worked. settings: the
// link's own. 0 opened, 1 not opened.
int ShowUserwareUpdateForm(QMdiArea& frame, const TDeviceWindowContext& context, TProtocolSettings& settings);
