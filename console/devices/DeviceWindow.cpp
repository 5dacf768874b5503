#include "devices/DeviceWindow.h"

#include "devices/ConsoleTrace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

TDeviceWindow::TDeviceWindow(const TDeviceWindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {}

void TDeviceWindow::NotOffered() { context_.messages.ShowInfo(kFormNotSupported); }

void TDeviceWindow::closeEvent(QCloseEvent* event) {
    if (DeviceWindowMayClose(context_.link))
        event->accept();
    else
        event->ignore();
}

QLabel* TDeviceWindow::NewStationPanel(const QString& stationName) {
    auto* panel = new QLabel(stationName);
    panel->setObjectName(QStringLiteral("StancName"));
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("background-color: grey; color: white; font-weight: bold; padding: 4px;"));
    return panel;
}

bool DeviceWindowMayClose(IControllerLink& link) {
    if (link.GetBusy()) {
        qCDebug(lcDeskConsole) << "close refused: a request runs";
        return false;
    }
    if (link.GetSelectedState()->ContinuousPoll) {
        qCDebug(lcDeskConsole) << "close refused: continuous polling is on";
        return false;
    }
    return true;
}

QMdiSubWindow* AddDeviceWindow(QMdiArea& frame, TDeviceWindow* window) {
    QMdiSubWindow* child = frame.addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    return child;
}
