// Takes back the hover frames the toolkit leaves behind on the main window.
// A command chosen in a menu runs inside the menu's handling of the click.
// When it runs an event loop of its own (a modal dialog, a request waiting
// for its answer), the pointer rests meanwhile on the tool-bar or side-bar
// button that the closed menu uncovered, and that button is entered; when
// the command returns, the toolkit takes the closed menu for the widget
// under the pointer, so the leave of the pointer's next move goes to the
// menu and the button keeps its raised frame, as if pressed. A modal window
// or pop-up also withholds the leave events of the widgets it blocks while
// it is open. So every widget of the main window that was entered is checked
// against the pointer when it moves, when it leaves a window, and when a
// pop-up or modal window closes; one the pointer is not over gets the leave
// event it missed.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <vector>

class QWidget;

class THoverReset : public QObject {
    Q_OBJECT
public:
    // Watches the application's pointer, pop-ups and modal windows for the
    // window's sake.
    explicit THoverReset(QWidget& window);

    // Sends the missed leave events for the pointer at the given place.
    void ClearStaleHover(const QPoint& pointer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Entered(QWidget& widget);

    QPointer<QWidget> window_;
    // The widgets of the window the toolkit sent an enter to; those it has
    // since left drop out at the next check.
    std::vector<QPointer<QWidget>> entered_;
};
