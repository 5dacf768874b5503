// Shared helpers of the lighting tests: readable day texts and the
// independent sunrise and sunset reference kept under reference/.
#pragma once

#include "asuno/AsunoRecords.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// "06:15 00 0, 19:04 E0 0": time, contactor bits in hex, dimmer level.
std::string DayText(const TAsunoDay& day);

// Rows of a reference CSV file split at commas; the header is skipped.
std::vector<std::vector<std::string>> ReadReferenceCsv(const char* fileName);

// A minutes field of the reference, empty when the day has no such event.
std::optional<double> ReferenceMinutes(const std::string& field);

bool IsRealDate(int year, int month1, int day);
