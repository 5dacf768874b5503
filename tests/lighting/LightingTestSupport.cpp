/*
 * Shared helpers for the lighting tests. DayText renders a day's switch points as one
 * comma-separated text. ReadReferenceCsv loads a file under LIGHTING_REFERENCE_DIR into rows of
 * string fields, and ReferenceMinutes turns one such field into an optional number. IsRealDate
 * asks QDate whether a calendar date exists.
 */
#include "LightingTestSupport.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

std::string DayText(const TAsunoDay& day) {
    std::string text;
    for (const TAsunoSwitch& point : day) {
        char item[32];
        // Only the first point gets no ", " prefix, because the text is still empty then. Hour and
        // minute are zero-padded to two digits and the contactors are printed as uppercase hex, so
        // one point comes out as "18:30 C0 2".
        std::snprintf(item, sizeof item, "%s%02d:%02d %02X %d", text.empty() ? "" : ", ", point.GetHour(),
                      point.GetMinute(), point.GetContactors(), point.GetDimmer());
        text += item;
    }
    return text;
}

std::vector<std::vector<std::string>> ReadReferenceCsv(const char* fileName) {
    const std::string path = std::string(LIGHTING_REFERENCE_DIR) + "/" + fileName;
    std::ifstream file(path);
    // This is EXPECT rather than ASSERT, so a missing file fails the test but the function still
    // returns, with no rows.
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // The first line is the header and is read only to be dropped.
    std::getline(file, line);
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, ','))
            fields.push_back(field);
        // getline at ',' yields no field after a trailing comma, so one is appended by hand:
        // "a,b," gives {"a", "b", ""}. An empty line gives an empty row.
        if (!line.empty() && line.back() == ',')
            fields.emplace_back();
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::optional<double> ReferenceMinutes(const std::string& field) {
    if (field.empty())
        return std::nullopt;
    // std::stod throws on text that is not a number, so a malformed reference field aborts the
    // calling test.
    return std::stod(field);
}

// QDate expects months 1 to 12, so month1 is 1-based here; for example 2025-02-29 is rejected.
bool IsRealDate(int year, int month1, int day) { return QDate(year, month1, day).isValid(); }
