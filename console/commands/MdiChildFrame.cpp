/*
 * Presents a Qt MDI area as the commands' child frame. Sub-windows are wrapped in TChild objects
 * that the frame owns and reuses, and the operator messages go to optional callbacks that do
 * nothing when unset.
 */
#include "commands/MdiChildFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>

class TMdiChildFrame::TChild : public IFrameChild {
public:
    explicit TChild(QMdiSubWindow* window) : window_(window) {}

    // A child whose widget is no IDeviceForm, or whose sub-window is gone, gives null.
    IDeviceForm* DeviceForm() override { return window_ ? dynamic_cast<IDeviceForm*>(window_->widget()) : nullptr; }
    bool IsMinimised() const override { return window_ && window_->isMinimized(); }
    bool Holds(const QMdiSubWindow* window) const { return window_ == window; }
    bool Gone() const { return window_.isNull(); }

private:
    // QPointer turns null when the sub-window is destroyed, which is what Gone reads.
    QPointer<QMdiSubWindow> window_;
};

TMdiChildFrame::TMdiChildFrame(QMdiArea& area, TFrameUi ui) : area_(area), ui_(std::move(ui)) {}

TMdiChildFrame::~TMdiChildFrame() = default;

IFrameChild* TMdiChildFrame::Wrap(QMdiSubWindow* window) {
    if (!window)
        return nullptr;
    // Children come and go while reads serve events; wrappers of closed ones
    // are dropped, and a child keeps one wrapper while it lives.
    std::erase_if(wrapped_, [](const auto& child) { return child->Gone(); });
    // Reusing the wrapper keeps a pointer handed out earlier valid while its sub-window lives.
    for (const auto& child : wrapped_)
        if (child->Holds(window))
            return child.get();
    wrapped_.push_back(std::make_unique<TChild>(window));
    return wrapped_.back().get();
}

int TMdiChildFrame::ChildCount() { return int(area_.subWindowList(QMdiArea::CreationOrder).size()); }

IFrameChild* TMdiChildFrame::Child(int index) {
    // Both calls use creation order, so an index below ChildCount names the same child; an index
    // out of range gives a null window and so a null child.
    return Wrap(area_.subWindowList(QMdiArea::CreationOrder).value(index));
}

IFrameChild* TMdiChildFrame::ActiveChild() {
    // The current child stays current while another application has the focus.
    return Wrap(area_.currentSubWindow());
}

void TMdiChildFrame::ShowPlainMessage(const QString& text) {
    if (ui_.showPlainMessage)
        ui_.showPlainMessage(text);
}

void TMdiChildFrame::ShowStatusText(const QString& text) {
    if (ui_.showStatusText)
        ui_.showStatusText(text);
}

void TMdiChildFrame::NotifyPlugins(int code) {
    if (ui_.notifyPlugins)
        ui_.notifyPlugins(code);
}
