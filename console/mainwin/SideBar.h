// The side bar: a dock on the left of the main window holding the group
// "Основные", large-icon shortcuts to the device windows an engineer opens
// most. An item runs exactly what its menu command runs. It does not follow
// the enabled state of the menus: a request greys the menus and the route
// and station buttons only.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <vector>

class QDockWidget;
class QMainWindow;

// The pictures of the items, drawn by the program (a picture per kind of
// window, in the program's own colours, at no cost of image files).
enum class TSideBarGlyph { Clock, List, Journal, Channels, Inputs, Outputs };

struct TSideBarItem {
    QString Name;  // object name of its action
    QString Caption;
    TSideBarGlyph Glyph;
    std::function<void()> Action;
};

class TSideBar {
public:
    static constexpr int kIconSide = 32;

    // Docks the bar in the window's left area, the items one below the other
    // in the group of the given caption; the dock.
    static QDockWidget* Build(QMainWindow& window, const QString& group, const std::vector<TSideBarItem>& items);
    static QIcon Icon(TSideBarGlyph glyph);
};
