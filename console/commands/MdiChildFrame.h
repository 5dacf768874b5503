// The frame of the device commands over the main window's QMdiArea: its
// sub-windows in frame order, each a device window when its widget
// implements IDeviceForm.
#pragma once

#include "commands/DeviceDispatch.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

class TMdiChildFrame : public IChildFrame {
public:
    struct TFrameUi {
        std::function<void(const QString&)> showPlainMessage;
        std::function<void(const QString&)> showStatusText;
        std::function<void(int code)> notifyPlugins;
    };

    TMdiChildFrame(QMdiArea& area, TFrameUi ui);
    ~TMdiChildFrame() override;

    int ChildCount() override;
    IFrameChild* Child(int index) override;
    IFrameChild* ActiveChild() override;
    void ShowPlainMessage(const QString& text) override;
    void ShowStatusText(const QString& text) override;
    void NotifyPlugins(int code) override;

private:
    class TChild;
    IFrameChild* Wrap(QMdiSubWindow* window);

    QMdiArea& area_;
    TFrameUi ui_;
    std::vector<std::unique_ptr<TChild>> wrapped_;
};
