/*
 * Builds the main window's command table: a fixed list of menu-bar, menu and tool-bar rows written
 * out in full, plus registrator, trend, export-format and auto-poll rows that helpers generate and
 * that are appended after it. Every action is a lambda or function holding a shared copy of the
 * handlers, so the struct handed to MainCommandRows need not outlive the call, while the objects
 * it refers to must. The tool-bar list is a separate static table built once. A submenu's rows are
 * tied to it by their Menu id, not by where they stand.
 */
#include "MainCommandRows.h"

#include "DeskMdiArea.h"
#include "StartupLogic.h"
#include "WindowOpeners.h"
#include "commands/DeviceCommands.h"
#include "commands/DeviceDispatch.h"
#include "host/LinkHost.h"
#include "stations/StationRoute.h"
#include "trend/TrendLogic.h"

#include <iterator>
#include <memory>

namespace {

// A one-shot device command as a row's action.
std::function<void()> DeviceCommand(const std::shared_ptr<const TMainCommandHandlers>& h,
                                    void (TDeviceCommands::*command)()) {
    // The member-function pointer is applied to the DeviceCommands reference of the shared copy;
    // capturing h keeps that copy alive for as long as the action exists.
    return [h, command] { (h->DeviceCommands.*command)(); };
}

// "Регистраторы": each command opens the events of its registrators under
// its own caption.
std::vector<TCommandRow> RegistratorRows(const std::shared_ptr<const TMainCommandHandlers>& h) {
    // Name is the row's object name; caption is both the menu text and the title passed to the
    // events opener; numbers are the registrators whose events it opens.
    struct TRegistrator {
        const char* name;
        QString caption;
        std::vector<uint8_t> numbers;
    };
    // Only the last entry lists more than one registrator, so it alone starts a group; it passes 0
    // to 5 in one Events call.
    const TRegistrator registrators[] = {
        {"dxBarButtonReg0", QStringLiteral("Включение, выключение, перезапуск"), {0}},
        {"dxBarButtonReg1", QStringLiteral("Установка и коррекция времени"), {1}},
        {"dxBarButtonReg2", QStringLiteral("Связь и обмен данными"), {2}},
        {"dxBarButtonReg3", QStringLiteral("Конфигурирование"), {3}},
        {"dxBarButtonReg4", QStringLiteral("Телесигнализация и телеуправление"), {4}},
        {"dxBarButtonReg5", QStringLiteral("Служебные события"), {5}},
        {"dxRegistrAsuno6", QStringLiteral("События АСУНО"), {6}},
        {"dxBarButtonRegAll", QStringLiteral("Все регистраторы"), {0, 1, 2, 3, 4, 5}},
    };
    // Eight registrator rows, then the clear row: nine in all.
    std::vector<TCommandRow> rows;
    // The action copies r, caption and numbers included, because the array is local and is gone
    // once this function returns.
    for (const TRegistrator& r : registrators)
        rows.push_back({.Name = QLatin1String(r.name),
                        .Caption = r.caption,
                        .Menu = TMenuId::Registrators,
                        .BeginGroup = r.numbers.size() > 1,
                        .Action = [h, r] { h->Openers.Events(r.caption, r.numbers); }});
    // Clearing is a device command rather than an opener, and it sits in its own group after the
    // registrator items.
    rows.push_back({.Name = "dxBarButtonRegClear",
                    .Caption = "Очистка регистраторов",
                    .Menu = TMenuId::Registrators,
                    .BeginGroup = true,
                    .Action = DeviceCommand(h, &TDeviceCommands::ClearRegistrators)});
    return rows;
}

// "Тренды": one parameter of the controller plotted, each.
std::vector<TCommandRow> TrendRows(const std::shared_ptr<const TMainCommandHandlers>& h) {
    std::vector<TCommandRow> rows;
    // One row per item TrendItems returns, in its order. The name carries the parameter id as two
    // lowercase hex digits, so id 10 gives dxBarButtonTrend0a and id 255 gives dxBarButtonTrendff.
    // The action captures the id by value.
    for (const TTrendItem& item : TrendItems())
        rows.push_back({.Name = QStringLiteral("dxBarButtonTrend%1").arg(item.ParamId, 2, 16, QLatin1Char('0')),
                        .Caption = item.Caption,
                        .Menu = TMenuId::Trends,
                        .Action = [h, id = item.ParamId] { h->Openers.Trend(id); }});
    return rows;
}

// The drop-down of "Сохранить": the export formats of the active child;
// "Как XML" is never shown.
std::vector<TCommandRow> ExportRows(const std::shared_ptr<const TMainCommandHandlers>& h) {
    // format is what Dispatch.Export receives when the row is chosen.
    struct TExport {
        const char* name;
        QString caption;
        TExportFormat format;
    };
    // XML stays in the table with TFeature::Never, so its row exists under its name but is not
    // shown; the other three use TFeature::Always.
    const TExport exports[] = {
        {"dxBarButton29", QStringLiteral("Как текст"), efText},
        {"dxBarButton30", QStringLiteral("Файл HTML"), efHtml},
        {"dxBarButton31", QStringLiteral("Таблица Excel"), efSpreadsheet},
        {"dxBarButton69", QStringLiteral("Как XML"), efXml},
    };
    std::vector<TCommandRow> rows;
    // The format is captured by value because the exports array is local.
    for (const TExport& e : exports)
        rows.push_back({.Name = QLatin1String(e.name),
                        .Caption = e.caption,
                        .Menu = TMenuId::ExportFormats,
                        .Action = [h, format = e.format] { h->Dispatch.Export(format); },
                        .Feature = e.format == efXml ? TFeature::Never : TFeature::Always});
    return rows;
}

// The drop-down of "Автоопрос": its periods, one checked ("Непрерывно" at start).
std::vector<TCommandRow> AutoPollRows(const std::shared_ptr<const TMainCommandHandlers>& h) {
    std::vector<TCommandRow> rows;
    // The index i is both the name's suffix (AutoPollPeriod2 for the third period) and the
    // argument SelectPeriod takes, so the row order follows AutoPollPeriods; only index 0 starts
    // checked.
    for (size_t i = 0; i < AutoPollPeriods().size(); ++i)
        rows.push_back({.Name = QStringLiteral("AutoPollPeriod%1").arg(i),
                        .Caption = AutoPollPeriods()[i].caption,
                        .Menu = TMenuId::AutoPollPeriods,
                        .Action = [h, i] { h->AutoPoll.SelectPeriod(i); },
                        .Kind = TItemKind::Radio,
                        .Checked = i == 0});
    return rows;
}

}  // namespace

const std::vector<TBarRow>& MainBarRows() {
    // Built once on the first call and returned by reference, so every caller sees the same three
    // rows in this order.
    static const std::vector<TBarRow> bars = {
        {TBarId::Requests, QStringLiteral("Панель запросов"), QStringLiteral("RequestsBar"), true, false},
        {TBarId::Object, QStringLiteral("Панель объекта"), QStringLiteral("ObjectBar"), false, false},
        // The device commands that have no menu item: hidden at start, shown
        // from the context menu of the tool-bar area.
        {TBarId::DeviceCommands, QStringLiteral("Команды устройства"), QStringLiteral("DeviceCommandsBar"), false,
         true},
    };
    return bars;
}

// Submenu entries carry Opens and no Action, except Автоопрос, whose button starts polling and
// also opens the period drop-down. Rows with Bar belong to a tool bar, and the rest to the menu
// named by Menu. Check items take their start state from the handlers' flags as they are at this
// call, and Toggled gets the new state. F2, F5, F12, F9 and F6 are the only shortcuts. Rows marked
// Service or Lighting depend on their feature. The hidden, right-aligned Готовность item sets the
// indicator to not ready when clicked.
std::vector<TCommandRow> MainCommandRows(const TMainCommandHandlers& handlers) {
    // One const heap copy of the handlers, shared by every action. The std::function members such
    // as AskPassword are copied again into their rows below, so each row calls the function as it
    // was at this moment.
    const auto h = std::make_shared<const TMainCommandHandlers>(handlers);
    using C = TConsoleCommand;
    using M = TMenuId;
    using B = TBarId;
    using D = TDeviceCommands;
    // clang-format off
    std::vector<TCommandRow> rows = {
        // The menu bar.
        {.Name = "mControl", .Caption = "Управление", .Menu = M::MenuBar, .Enabling = C::MenuControl,
         .Opens = M::Control},
        {.Name = "mTools", .Caption = "Инструменты", .Menu = M::MenuBar, .Enabling = C::MenuTools, .Opens = M::Tools},
        {.Name = "mSettings", .Caption = "Настройки", .Menu = M::MenuBar, .Enabling = C::MenuSettings,
         .Opens = M::Settings},
        {.Name = "mView", .Caption = "Вид", .Menu = M::MenuBar, .Enabling = C::MenuView, .Opens = M::View},
        {.Name = "N11", .Caption = "П&омощь", .Menu = M::MenuBar, .Enabling = C::MenuHelp, .Opens = M::Help},

        // "Управление"
        {.Name = "N10", .Caption = "Дата и время", .Menu = M::Control,
         .Action = [h] { h->Openers.DateTime(); }},
        {.Name = "dxBarButtonTimeSync", .Caption = "Синхронизация по серверам", .Menu = M::Control,
         .Action = DeviceCommand(h, &D::TimeSync)},
        {.Name = "dxbItvGetTime", .Caption = "Дата и время на ИТВ", .Menu = M::Control,
         .Action = [h] { h->Openers.ItvTime(); }},
        {.Name = "dxbItvSetTime", .Caption = "Установка времени на ИТВ", .Menu = M::Control,
         .Action = DeviceCommand(h, &D::ItvSetTime)},
        {.Name = "dxBarButtonParams", .Caption = "Параметры и статистика", .Menu = M::Control, .BeginGroup = true,
         .Action = [h] { h->Openers.Params(); }},
        {.Name = "dxBarButtonChangePassword", .Caption = "Смена пароля", .Menu = M::Control,
         .Action = [h] { h->Openers.ChangePassword(); }},
        {.Name = "dxBarButtonDiscretsIn", .Caption = "Дискретные вводы", .Menu = M::Control, .BeginGroup = true,
         .Action = [h] { h->Openers.DiscretsIn(); }},
        {.Name = "dxBarButtonDiscretsOut", .Caption = "Дискретные выводы", .Menu = M::Control,
         .Action = [h] { h->Openers.DiscretsOut(); }},
        {.Name = "dxBarButtonAtCommand", .Caption = "AT-команды", .Menu = M::Control, .BeginGroup = true,
         .Action = [h] { h->Openers.AtCommands(); }},
        {.Name = "dxBarSubItemRegistrators", .Caption = "Регистраторы", .Menu = M::Control, .BeginGroup = true,
         .Opens = M::Registrators},
        {.Name = "dxBarSubItemTrends", .Caption = "Тренды", .Menu = M::Control, .BeginGroup = true,
         .Opens = M::Trends},
        {.Name = "dxBarButtonUpgrade", .Caption = "Удалённое обновление", .Menu = M::Control, .BeginGroup = true,
         .Action = [h] { h->Openers.UserwareUpdate(); }},
        {.Name = "dxbChannelsState", .Caption = "Состояние каналов", .Menu = M::Control, .BeginGroup = true,
         .Action = [h] { h->Openers.Channels(); }},
        {.Name = "dxbQuickStand", .Caption = "Экспресс-параметрирование для стенда", .Menu = M::Control,
         .BeginGroup = true, .Action = [h] { h->Openers.QuickStand(); }, .Feature = TFeature::Service},
        {.Name = "dxbPeriodicalRestart", .Caption = "Периодический перезапуск", .Menu = M::Control,
         .Action = [h] { h->Openers.PeriodicalRestart(h->Ready); }, .Feature = TFeature::Service},
        {.Name = "dxbDebugInfo", .Caption = "Информация о состоянии", .Menu = M::Control,
         .Action = [h] { h->Openers.DebugInfo(); }, .Feature = TFeature::Service},
        {.Name = "dxBarButtonReboot", .Caption = "Горячий перезапуск", .Menu = M::Control, .BeginGroup = true,
         .Action = DeviceCommand(h, &D::HotRestart)},
        {.Name = "dxBarSubItemToggleSim", .Caption = "Переключение SIM-карты", .Menu = M::Control,
         .Action = DeviceCommand(h, &D::ToggleSim)},
        {.Name = "dxBarButtonOutLightening", .Caption = "АСУ НО", .Menu = M::Control, .BeginGroup = true,
         .Action = [h] { h->Openers.OutLightening(); }, .Feature = TFeature::Lighting},
        {.Name = "dxBarButtonAsunoShedule", .Caption = "АСУ НО Расписание", .Menu = M::Control,
         .Action = [h] { h->Openers.AsunoShedule(); }, .Feature = TFeature::Lighting},
        {.Name = "dxBarButtonColdReset", .Caption = "Холодный перезапуск", .Menu = M::Control, .BeginGroup = true,
         .Action = DeviceCommand(h, &D::ColdReset)},

        // "Настройки"
        {.Name = "N8", .Caption = "Пароль", .Menu = M::Settings,
         .Action = h->AskPassword},
        {.Name = "ComMnu", .Caption = "Настройка порта", .Menu = M::Settings,
         .Action = h->ApplyPortSettings},
        {.Name = "N3", .Caption = "Положить трубку", .Menu = M::Settings,
         .Action = [h] { h->Host.HangUp(); }},
        {.Name = "dxBarButton64", .Caption = "Освободить порт", .Menu = M::Settings,
         .Action = [h] { h->Host.ClosePort(); }},
        {.Name = "NRefreshSave", .Caption = "Обновление при записи", .Menu = M::Settings, .BeginGroup = true,
         .Kind = TItemKind::Check, .Checked = h->RefreshAfterWrite,
         .Toggled = [h](bool checked) { h->Host.State().SelectedState.RefreshAfterWrite = checked; }},

        // "Вид"
        {.Name = "dxBarButton28", .Caption = "Панель ЛОГа", .Menu = M::View,
         .Kind = TItemKind::Check, .Checked = h->LogPane,
         .Toggled = h->ShowLogPane},
        {.Name = "dxBarButton81", .Caption = "Журнал приема/передачи", .Menu = M::View,
         .Action = h->ShowPacketLog},
        {.Name = "N29", .Caption = "Окна каскадом", .Menu = M::View, .BeginGroup = true,
         .Action = [h] { h->Frame.Cascade(); }},
        {.Name = "N30", .Caption = "Окна сверху-вниз", .Menu = M::View,
         .Action = [h] { h->Frame.Tile(TTileDirection::TopToBottom); }},
        {.Name = "dxBarButton35", .Caption = "Окна слева-направо", .Menu = M::View,
         .Action = [h] { h->Frame.Tile(TTileDirection::LeftToRight); }},
        {.Name = "dxBarButton36", .Caption = "Следующее", .Menu = M::View, .BeginGroup = true, .Shortcut = Qt::Key_F6,
         .Action = [h] { h->Frame.activateNextSubWindow(); }},
        {.Name = "N34", .Caption = "Закрыть все окна", .Menu = M::View,
         .Action = h->CloseAllChildren},

        // "Помощь"; the documentation items follow at start-up.
        {.Name = "About", .Caption = "О программе", .Menu = M::Help,
         .Action = h->About},

        // "Панель запросов"
        {.Name = "dxBarLargeButton5", .Caption = "Запись", .Bar = B::Requests, .Shortcut = Qt::Key_F2,
         .Enabling = C::Write, .Action = [h] { h->Dispatch.Write(); }},
        {.Name = "dxBarLargeButton3", .Caption = "Обновить", .Bar = B::Requests, .Shortcut = Qt::Key_F5,
         .Enabling = C::Refresh, .Action = [h] { h->Dispatch.Refresh(); }},
        {.Name = "dxBarLargeButton2", .Caption = "Стоп", .Bar = B::Requests, .Shortcut = Qt::Key_F12,
         .Enabling = C::Stop, .Action = [h] { h->AutoPoll.Stop(); }},
        {.Name = "dxBarLargeButton4", .Caption = "Сохранить", .Bar = B::Requests, .BeginGroup = true,
         .Enabling = C::Save, .Opens = M::ExportFormats},
        {.Name = "dxBarLargeButton6", .Caption = "Печать", .Bar = B::Requests, .BeginGroup = true,
         .Enabling = C::Print, .Action = [h] { h->Dispatch.Print(); }},
        {.Name = "dxBarLargeButton7", .Caption = "Просмотр", .Bar = B::Requests,
         .Enabling = C::Preview, .Action = [h] { h->Dispatch.Preview(); }},
        {.Name = "dxBarLargeButton1", .Caption = "Автоопрос", .Bar = B::Requests, .BeginGroup = true,
         .Shortcut = Qt::Key_F9, .Enabling = C::AutoPoll, .Action = [h] { h->AutoPoll.Start(); },
         .Opens = M::AutoPollPeriods},
        // In colour while the controller is ready; shown on the serial port only.
        {.Name = kReadyItem, .Caption = "Готовность", .Bar = B::Requests,
         .Action = [h] { h->Ready.setReady(false); }, .Hidden = true, .RightAligned = true},

        // "Панель объекта"
        {.Name = "dxBarButton63", .Caption = "Контроллер", .Bar = B::Object,
         .Enabling = C::Controller, .Action = [h] { h->Startup.ChangeStation(); }},
        {.Name = "dxBarStatic3", .Bar = B::Object, .Widget = h->StationName},
        {.Name = kRouteItem, .Caption = kRouteCaption, .Bar = B::Object, .BeginGroup = true,
         .Enabling = C::Route, .Action = [h] {
             // Route's result is tested before use; ShowRoute is called only when Route yields a
             // caption.
             if (const auto caption = h->Openers.Route())
                 h->ShowRoute(*caption);
         }},

        // The device commands on no menu.
        {.Name = "dxBarButtonGC", .Caption = "Сборка мусора", .Bar = B::DeviceCommands,
         .Action = DeviceCommand(h, &D::GarbageCollection)},
        {.Name = "dxBarButtonPowerOff", .Caption = "Выключение", .Bar = B::DeviceCommands,
         .Action = DeviceCommand(h, &D::PowerOff)},
        {.Name = "dxBarButtonRestart", .Caption = "Перезагрузка", .Bar = B::DeviceCommands,
         .Action = DeviceCommand(h, &D::Restart)},
        {.Name = "dxBarButtonSetEthalon", .Caption = "Принять параметры как эталонные", .Bar = B::DeviceCommands,
         .Action = DeviceCommand(h, &D::SetEthalon)},
        {.Name = "dxBarButtonStartApp", .Caption = "Запуск (только через COM-порт)", .Bar = B::DeviceCommands,
         .Action = [h] { h->DeviceCommands.StartUserware(h->CommandPort); }},
    };
    // clang-format on
    for (std::vector<TCommandRow> more : {RegistratorRows(h), TrendRows(h), ExportRows(h), AutoPollRows(h)})
        std::ranges::move(more, std::back_inserter(rows));
    // The generated rows follow the fixed ones in the order registrators, trends, exports,
    // auto-poll periods. Each vector is copied out of the initializer list, whose elements are
    // const, and then moved into rows.
    return rows;
}
