// Which of the main window's commands are enabled. The main window mirrors
// this model into its menus and tool bar; the auto-poll, "Стоп" and the link
// host's enabling around every exchange change it.
#pragma once

#include "host/LinkHostUi.h"

#include <array>
#include <functional>

enum class TConsoleCommand {
    Write,       // "Запись"
    Refresh,     // "Обновить"
    Stop,        // "Стоп"
    Save,        // "Сохранить" with its export menu
    Print,       // "Печать"
    Preview,     // "Просмотр"
    AutoPoll,    // "Автоопрос"
    Route,       // "Маршрут"
    Controller,  // "Контроллер"
    MenuControl,
    MenuTools,
    MenuSettings,
    MenuView,
    MenuHelp,
    Count_,
};

class TCommandStates {
public:
    using ChangeHandler = std::function<void(TConsoleCommand, bool enabled)>;

    TCommandStates();

    bool IsEnabled(TConsoleCommand command) const;
    void SetEnabled(TConsoleCommand command, bool enabled);
    void SetChangeHandler(ChangeHandler handler) { onChange_ = std::move(handler); }

    // The five menus and the "Маршрут" and "Контроллер" buttons.
    void EnableViewCommands(bool enable);
    // "Запись", "Обновить", "Сохранить", "Печать" and "Просмотр".
    void EnableWindowCommands(bool enable);
    // The link host's enabling around an exchange.
    void SetToolButtonEnabled(TToolButton button, bool enabled);

private:
    std::array<bool, size_t(TConsoleCommand::Count_)> enabled_{};
    ChangeHandler onChange_;
};
