/*
 * Base behaviour shared by device windows: the context reference to the link and message boxes,
 * the close rule checked through DeviceWindowMayClose, and the grey panels built on top of a
 * window. AddDeviceWindow and ShowFixedDeviceWindow place a window into the MDI area and make its
 * sub-window delete itself on close.
 */
#include "devices/DeviceWindow.h"

#include "devices/ConsoleTrace.h"
#include "messages/OperatorMessages.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>

TDeviceWindow::TDeviceWindow(const TDeviceWindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {}

void TDeviceWindow::NotOffered() { context_.messages.ShowInfo(kFormNotSupported); }

void TDeviceWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the sub-window open.
    if (DeviceWindowMayClose(context_.link))
        event->accept();
    else
        event->ignore();
}

void TDeviceWindow::ReportFileFailure(const QString& text) {
    context_.messages.ShowError(text);
    context_.link.AddLogLine(text);
}

QLabel* TDeviceWindow::NewStationPanel(const QString& stationName) {
    auto* panel = new QLabel(stationName);
    // NewStationTimePanel renames this panel to panStationName.
    panel->setObjectName(QStringLiteral("StancName"));
    ShowAsPanel(panel);
    return panel;
}

void TDeviceWindow::ShowAsPanel(QLabel* label) {
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background-color: grey; color: white; font-weight: bold; padding: 4px;"));
}

void TDeviceWindow::ShowAsReadTimePanel(QLabel* label) {
    label->setObjectName(QStringLiteral("panDateTime"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShowAsPanel(label);
}

bool DeviceWindowMayClose(IControllerLink& link) {
    // Checked on every close attempt; the link's selected state must be present, because it is
    // dereferenced below.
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

QWidget* TDeviceWindow::NewStationTimePanel(const QString& stationName, QLabel* readTime) {
    auto* top = new QSplitter;
    top->setObjectName(QStringLiteral("panTop"));
    QLabel* station = NewStationPanel(stationName);
    station->setObjectName(QStringLiteral("panStationName"));
    ShowAsReadTimePanel(readTime);
    top->addWidget(station);
    top->addWidget(readTime);
    // The station panel takes any extra width, so the read-time label stays at its own size, and
    // neither one can be collapsed by dragging the splitter.
    top->setStretchFactor(0, 1);
    top->setChildrenCollapsible(false);
    return top;
}

QMdiSubWindow* AddDeviceWindow(QMdiArea& frame, TDeviceWindow* window) {
    QMdiSubWindow* child = frame.addSubWindow(window);
    // Closing the sub-window deletes it together with the device window it holds.
    child->setAttribute(Qt::WA_DeleteOnClose);
    return child;
}

QMdiSubWindow* ShowFixedDeviceWindow(QMdiArea& frame, TDeviceWindow* window, Qt::WindowFlags buttons) {
    QMdiSubWindow* child = AddDeviceWindow(frame, window);
    child->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          buttons);
    // Fixes the window at its layout's size hint; with no maximise button unless buttons adds one,
    // the window cannot be resized.
    window->setFixedSize(window->sizeHint());
    child->show();
    return child;
}
