// The zone list of the time-zone editor: the display texts of the Windows
// zones brought to "(GMT±hh:mm) name", the offset a text names, and the
// list sorted by offset. "GMT+03:00" (the 9 characters after the opening
// parenthesis) is the offset text the parameter row shows.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// "(UTC" becomes "(GMT", then "(GMT)" becomes "(GMT+00:00)", both without
// regard to case; a text that does not begin with "(" gets one. Nothing
// when the result does not begin with "(GMT±hh:mm)" (it is not listed).
std::optional<QString> NormaliseZoneText(const QString& display);

// The signed offset in milliseconds of a normalised text; 0 for a text
// that is not of that form.
int64_t GmtOffsetOfZone(const QString& text);

// The offset text of a listed zone: "GMT+03:00".
QString ZoneOffsetText(const QString& text);

// The Windows zones as normalised texts, sorted by offset, then by text,
// each text once.
QStringList LoadTimeZones(int year);
// Sorts texts by offset, then by text.
void SortZones(QStringList& zones);
