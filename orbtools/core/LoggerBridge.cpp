/*
 * Formats log lines and sends each to a logger. AddToLogger turns a task into a prefix and that
 * task's logger. AddMsgToLogger tries the task's logger first and falls back to the general one
 * when there is none or it throws. AddMsg builds the timed line and writes it under the logger's
 * recursive lock. When the task's logger throws, the time and the exception's text are appended to
 * the message that the general logger then gets.
 */
#include "core/LoggerBridge.h"

#include "core/FamilyDateTime.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace orb {

namespace {

constexpr const char* kMessageTypeNames[] = {
    "", "Синтаксическая ошибка", "Ошибка", "Предупреждение", "Фатальная ошибка", "Информация", "Debug",
};

// The demangled type of the exception being handled, and its message.
std::string CurrentExceptionText() {
    std::string typeName = "unknown exception";
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        // __cxa_demangle returns a malloc'd buffer, which std::free releases here; on a nonzero
        // status the raw mangled name is kept.
        std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
        typeName = status == 0 && demangled ? demangled.get() : type->name();
    }
    std::string message;
    // Call this only inside a catch handler, as AddMsgToLogger does: the bare throw rethrows the
    // current exception to read what() from a std::exception. Any other type leaves the message
    // empty.
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    return typeName + " under Logger.AddMsg: " + message;
}

std::string TaskPrefix(TCSUserTask& task) {
    std::string caption = task.GetTaskCaption();
    if (!caption.empty())
        return caption;
    // A task without a caption is named by its numbers, e.g. major 3, minor 1, index 0 gives "Task
    // 3.1[0]: ". A caption is used unchanged.
    return "Task " + std::to_string(task.GetTaskMajor()) + '.' + std::to_string(task.GetTaskMinor()) + '[' +
           std::to_string(task.GetTaskIndex()) + "]: ";
}

}  // namespace

std::string LoggerTimeText(std::string_view timeFormat) {
    const std::string formatted = FormatDateTime(timeFormat, NowFields());
    std::string text;
    text.reserve(formatted.size());
    for (size_t i = 0; i < formatted.size(); ++i) {
        // E.g. a formatted "10:15%s%%" becomes "10:15", TAB, "%". A "%" before any other
        // character, or at the end, is kept.
        if (formatted[i] == '%' && i + 1 < formatted.size() && (formatted[i + 1] == 's' || formatted[i + 1] == '%')) {
            text.push_back(formatted[i + 1] == 's' ? '\t' : '%');
            ++i;
        } else {
            text.push_back(formatted[i]);
        }
    }
    return text;
}

std::string MessageTypeName(uint8_t type) {
    return type < std::size(kMessageTypeNames) ? kMessageTypeNames[type] : std::to_string(type);
}

void AddMsg(TLogger& logger, uint8_t type, std::string_view source, std::string_view text) {
    // The lock is recursive, so an OnMessage handler on this thread may log to the same logger
    // again. Write and OnMessage both run while it is held.
    std::lock_guard<std::recursive_mutex> lock(logger.CriticalSection());
    std::string line = LoggerTimeText(logger.TimeFormat);
    line += '\t';
    if (type != 0) {
        line += MessageTypeName(type);
        line += '\t';
    }
    line += source;
    line += '\t';
    line += text;
    logger.Write(line);
    if (logger.OnMessage)
        logger.OnMessage(line);
}

void AddMsgToLogger(uint8_t type, std::string_view source, std::string_view prefix, std::string_view text,
                    TLogger* taskLogger, TLogger* logger) {
    std::string message = std::string(prefix) + '\t' + std::string(text);
    if (taskLogger) {
        try {
            AddMsg(*taskLogger, type, source, message);
            return;
        } catch (...) {
            message += ' ' + DateTimeText(NowFields()) + ' ' + CurrentExceptionText();
        }
    }
    if (!logger)
        return;
    try {
        AddMsg(*logger, type, source, message);
    } catch (...) {
        // A failing general logger is left alone: there is nowhere else to write.
    }
}

void AddToLogger(TCSUserTask* task, uint8_t type, std::string_view source, std::string_view text, TLogger* logger) {
    if (!task) {
        // With no task the prefix is empty, so the message starts with a TAB.
        AddMsgToLogger(type, source, {}, text, nullptr, logger);
        return;
    }
    AddMsgToLogger(type, source, TaskPrefix(*task), text, task->GetTaskLogger(), logger);
}

}  // namespace orb
