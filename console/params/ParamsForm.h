// The parameter window: a thin widget over TParamsWindowLogic with the
// station name, the time of the last read, the import button and the
// inspector.
#pragma once

#include "params/ParamsInspector.h"
#include "params/ParamsWindowLogic.h"

#include "forms/DeviceForm.h"

#include "MessageBoxes.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;

// The message boxes and file dialogs of the window; tests replace them with
// a script.
struct TMessageBoxes {
    std::function<void(const QString&)> Error;
    std::function<void(const QString&)> Info;
    std::function<bool(const QString&)> YesNo;
    // The low port-rate warning: OK and Cancel, caption "Предупреждение".
    std::function<bool(const QString&)> OkCancelWarning;
    // Which file to export to (and whether with passwords), which to import.
    std::function<QString(QWidget*, uint8_t format, bool& includeSecrets)> ExportFileName;
    std::function<QString(QWidget*)> ImportFileName;

    // Error, information and question boxes through the program's boxes;
    // the low-rate warning (OK and Cancel) and the file dialogs are Qt's own.
    static TMessageBoxes Over(IMessageBoxes& boxes);
    // Over the Qt message boxes.
    static TMessageBoxes Standard();
};

class TParamsForm2 : public QWidget, public IDeviceForm, private IParamsWindowUi {
    Q_OBJECT
public:
    TParamsForm2(IControllerLink& link, const TSelectedState& state, bool serviceFlag, int32_t version,
                 TMessageBoxes boxes = TMessageBoxes::Standard(), TParamsEnvironment environment = {},
                 QWidget* parent = nullptr);

    void ReadFromDevice() override;
    void WriteToDevice() override;
    void ExportToFile(uint8_t format) override;
    void Print() override;
    void Preview() override;
    bool MayAutoPoll() const override;

    TParamsWindowLogic& Logic() { return logic_; }
    TParamsModel& Model() { return *model_; }
    TParamsTreeView& Inspector() { return *inspector_; }
    TParamsDelegate& Delegate() { return *delegate_; }
    // The duration menu for a row (nothing when it does not apply).
    QMenu* DurationMenuFor(int rowIndex);
    void ImportClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowError(const QString& text) override;
    void ShowInfo(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void FocusRow(int index) override;
    void RowsChanged() override;
    void ShowReadTime(const QString& text) override;
    void ContextMenuRequested(const QPoint& position);

    IControllerLink& link_;
    TMessageBoxes boxes_;
    TParamsWindowLogic logic_;
    QLabel* stationName_ = nullptr;
    QLabel* readTime_ = nullptr;
    TParamsTreeView* inspector_ = nullptr;
    TParamsModel* model_ = nullptr;  // made after the rows are built
    TParamsDelegate* delegate_ = nullptr;
    QMenu* durationMenu_ = nullptr;
    int durationRow_ = -1;
};

// Reads the controller's userware version, warns about newer userware and
// opens the window in the area (maximised) with its first read; nothing
// when the version cannot be read or the operator declines. The main window
// passes an environment whose SetDataAttempts reaches the link's settings.
TParamsForm2* ShowParamsForm(QMdiArea* area, bool serviceFlag, IControllerLink& link, const TSelectedState& state,
                             const QString& supportPage, TMessageBoxes boxes = TMessageBoxes::Standard(),
                             TParamsEnvironment environment = {});
