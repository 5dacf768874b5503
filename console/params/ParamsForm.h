// The parameter window: a thin widget over TParamsWindowLogic with the
// station name, the time of the last read, the import button and the
// inspector.
#pragma once

#include "params/ParamsPropertyGrid.h"
#include "params/ParamsWindowLogic.h"

#include "devices/DeviceWindow.h"

#include <functional>

// What the window asks besides the console's message boxes: the low
// port-rate warning (OK and Cancel, caption "Предупреждение") and the
// files to export to and import from. Tests replace them with a script.
struct TParamsDialogs {
    std::function<bool(const QString&)> OkCancelWarning;
    // Empty when cancelled; includeSecrets is the dialog's password option.
    std::function<QString(QWidget*, uint8_t format, bool& includeSecrets)> ExportFileName;
    std::function<QString(QWidget*)> ImportFileName;

    static TParamsDialogs Standard();
};

class TParamsForm2 : public TDeviceWindow, private IParamsWindowUi {
    Q_OBJECT
public:
    TParamsForm2(const TDeviceWindowContext& context, const TSelectedState& state, bool serviceFlag, int32_t version,
                 TParamsDialogs dialogs = TParamsDialogs::Standard(), TParamsEnvironment environment = {},
                 QWidget* parent = nullptr);

    void ReadFromDevice() override;
    void WriteToDevice() override;
    void ExportToFile(uint8_t format) override;
    bool MayAutoPoll() const override;

    TParamsWindowLogic& Logic() { return logic_; }
    TParamsModel& Model() { return *model_; }
    TParamsTreeView& Inspector() { return *inspector_; }
    TParamsDelegate& Delegate() { return *delegate_; }
    // The duration menu for a row (nothing when it does not apply).
    QMenu* DurationMenuFor(int rowIndex);
    void ImportClicked();

private:
    void FocusRow(int index) override;
    void RowsChanged() override;
    void ShowReadTime(const QString& text) override;
    void ContextMenuRequested(const QPoint& position);
    void BuildDurationMenu();

    TParamsDialogs dialogs_;
    TParamsWindowLogic logic_;
    QLabel* readTime_ = nullptr;
    TParamsTreeView* inspector_ = nullptr;
    TParamsModel* model_ = nullptr;  // made after the rows are built
    TParamsDelegate* delegate_ = nullptr;
    QMenu* durationMenu_ = nullptr;
    int durationRow_ = -1;
};

// Reads the controller's userware version, warns about newer userware and
// opens the window in the frame (maximised) with its first read; nothing
// when the version cannot be read or the operator declines. The main window
// passes an environment whose SetDataAttempts reaches the link's settings.
TParamsForm2* ShowParamsForm(QMdiArea& frame, const TDeviceWindowContext& context, bool serviceFlag,
                             const TSelectedState& state, const QString& supportPage,
                             TParamsEnvironment environment = {});
