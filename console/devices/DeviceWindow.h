// The common frame of the device child windows: what they reach the link and
// the operator through, the answer to an operation a window does not offer,
// the close rule and the grey station-name panel on top.
#pragma once

#include "MessageBoxes.h"
#include "core/ControllerLink.h"
#include "forms/DeviceForm.h"

#include <QWidget>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

struct TDeviceWindowContext {
    IControllerLink& link;
    IMessageBoxes& messages;
};

class TDeviceWindow : public QWidget, public IDeviceForm {
    Q_OBJECT
public:
    explicit TDeviceWindow(const TDeviceWindowContext& context, QWidget* parent = nullptr);

    // Every operation is "not offered" until a window overrides it.
    void ReadFromDevice() override { NotOffered(); }
    void WriteToDevice() override { NotOffered(); }
    void ExportToFile(uint8_t) override { NotOffered(); }
    void Print() override { NotOffered(); }
    void Preview() override { NotOffered(); }
    bool MayAutoPoll() const override { return false; }

protected:
    void NotOffered();
    // A file the operator named that could not be written or read: the
    // error box, and the same text in the log, which outlives the box.
    void ReportFileFailure(const QString& text);
    // Refuses to close while a request runs or continuous polling is on.
    void closeEvent(QCloseEvent* event) override;
    static QLabel* NewStationPanel(const QString& stationName);
    // The look of the panels on top, white on grey; every window draws its
    // station and its time of the last read alike.
    static void ShowAsPanel(QLabel* label);
    // The panel "panDateTime" with the time of the last read, at its right.
    static void ShowAsReadTimePanel(QLabel* label);
    // The top of a window that reads: the station panel and, at the right
    // behind a splitter, the label with the time of the last read.
    static QWidget* NewStationTimePanel(const QString& stationName, QLabel* readTime);

    TDeviceWindowContext context_;
};

// The close rule of device windows: none closes while a request runs or
// continuous polling is on.
bool DeviceWindowMayClose(IControllerLink& link);

// Shows the window as a child of the frame; the child is freed when it closes.
QMdiSubWindow* AddDeviceWindow(QMdiArea& frame, TDeviceWindow* window);
// The same for a window with a fixed single border at the size its layout
// asks for: a title with the system menu, close and the extra buttons.
QMdiSubWindow* ShowFixedDeviceWindow(QMdiArea& frame, TDeviceWindow* window,
                                     Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint);
