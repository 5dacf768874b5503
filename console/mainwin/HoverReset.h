// Takes back the hover frames that a menu or dialog leaves behind. While a
// modal dialog is open the toolkit delivers no leave event to the widgets
// it blocks, and a pop-up menu takes the pointer the same way: a tool-bar
// button or side-bar item the pointer left meanwhile keeps its raised
// frame, as if pressed, until the pointer next crosses it. When such a
// window closes, every widget of the main window that still counts itself
// under the pointer but is not gets the leave event it missed.
#pragma once

#include <QObject>
#include <QPointer>

class THoverReset : public QObject {
    Q_OBJECT
public:
    // Watches the application's pop-ups and modal windows for the window's sake.
    explicit THoverReset(QWidget& window);

    // Sends the missed leave events now.
    void ClearStaleHover();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
};
