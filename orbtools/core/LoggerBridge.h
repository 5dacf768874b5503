// The one way the family's programs write a log message: the line is
// formatted here, under the logger's lock, and handed to the host's logger;
// a task's message falls back to the general logger when the task has no
// logger or its logger fails.
#pragma once

#include "OrbToolsHost.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orb {

// The logger's time text for now: its time format with the date letters
// filled in, then "%s" as a TAB and "%%" as "%"; any other "%" stays.
std::string LoggerTimeText(std::string_view timeFormat);
// "Синтаксическая ошибка" ... "Debug" for the types 1 to 6, empty for 0,
// the number for a larger type.
std::string MessageTypeName(uint8_t type);

// Time text, TAB, the type's name and a TAB (nothing for type 0), the
// source, TAB, the text, written under the logger's lock. The host's
// exceptions pass through.
void AddMsg(TLogger& logger, uint8_t type, std::string_view source, std::string_view text);
void AddMsgToLogger(uint8_t type, std::string_view source, std::string_view prefix, std::string_view text,
                    TLogger* taskLogger, TLogger* logger);
void AddToLogger(TCSUserTask* task, uint8_t type, std::string_view source, std::string_view text, TLogger* logger);

}  // namespace orb
