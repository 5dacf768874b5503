// The userware update window: the controller's userware beside the chosen
// package, and the upload with its progress.
#pragma once

#include "devices/DeviceWindow.h"
#include "userware/PackageCheck.h"
#include "userware/UserwareUpdateLogic.h"

#include <functional>

class QLabel;
class QLineEdit;
class QMdiArea;
class QProgressBar;
class QPushButton;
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
    // The chooser's button: asks for a JAD and starts the check of its
    // package; the package is taken when the check has passed.
    void ChooseJad();
    // The package check in the background, and its loader for tests.
    bool Checking() const { return check_.Running(); }
    void SetPackageLoader(TPackageCheck::TLoader loader) { check_.SetLoader(std::move(loader)); }
    QPushButton* CancelCheckButton() const { return cancelCheck_; }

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
    void ShowCheckProgress(qint64 done, qint64 total);
    void CheckFinished(const TPackageChoice& choice, bool cancelled);

    TUserwareUpdateLogic logic_;
    QLineEdit* jadFileName_;
    QToolButton* chooseButton_;
    QLabel* currentVersion_;
    QLabel* currentDate_;
    QLabel* newVersion_;
    QLabel* newDate_;
    QLabel* fileName_;
    QProgressBar* progress_;
    QPushButton* cancelCheck_;
    TJadChooser chooseJad_;
    TPackageCheck check_;
    QString checkedPath_;
};

// "Удалённое обновление": reads the controller's userware with the link's
// selected state and opens the window only when that worked. settings: the
// link's own. 0 opened, 1 not opened.
int ShowUserwareUpdateForm(QMdiArea& frame, const TDeviceWindowContext& context, TProtocolSettings& settings);
