// The main window's commands as one table: the tool bars and every row of
// the menus, drop-downs and bars, in the order the operator sees them. The
// rows act on what the window wires together, handed in as one struct of
// handlers, so the table is read and built apart from the window; a new
// command is one row here and one opener or handler.
#pragma once

#include "commands/CommandBars.h"
#include "service/PeriodicRestartLogic.h"

#include <QString>

#include <functional>
#include <vector>

class ISerialCommandPort;
class TAutoPoll;
class TDeskMdiArea;
class TDeviceCommands;
class TDeviceDispatch;
class TLinkHost;
class TStartupLogic;
class TWindowOpeners;

// The two items whose text or look the window changes while it runs.
inline const QString kRouteItem = QStringLiteral("dxBarButton1");
inline const QString kReadyItem = QStringLiteral("dxbState");

// What the rows act on. The objects are made before the table and live as
// long as the window; the functions are the window's own.
struct TMainCommandHandlers {
    TWindowOpeners& Openers;
    TDeviceDispatch& Dispatch;
    TAutoPoll& AutoPoll;
    TDeviceCommands& DeviceCommands;
    ISerialCommandPort& CommandPort;
    TLinkHost& Host;
    TStartupLogic& Startup;
    TDeskMdiArea& Frame;
    QWidget* StationName = nullptr;           // the station's name on the object bar
    bool RefreshAfterWrite = false;           // "Обновление при записи" checked at start
    bool LogPane = false;                     // "Панель ЛОГа" checked at start
    std::function<void()> AskPassword;        // "Пароль"
    std::function<void()> ApplyPortSettings;  // "Настройка порта"
    std::function<void()> ShowPacketLog;      // "Журнал приема/передачи"
    std::function<void(bool shown)> ShowLogPane;
    std::function<void()> CloseAllChildren;  // "Закрыть все окна"
    std::function<void()> About;             // "О программе"
    std::function<void(const QString& caption)> ShowRoute;
    TReadyIndicator Ready;  // "Готовность"
};

// The tool bars, top to bottom.
const std::vector<TBarRow>& MainBarRows();
// Every command of the window, in the order of its menu or bar. A row that
// opens a menu is that menu; the rows of a menu follow in any place.
std::vector<TCommandRow> MainCommandRows(const TMainCommandHandlers& handlers);
