// The station named on the command line at start-up.
#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>

// The first argument as a station Id: decimal, or hexadecimal after a
// leading "$". Nothing when there is no argument or the first one is no
// number (the pool argument "-devpool 2", say); the caller then shows the
// station dialog. The arguments come without the program's own name.
std::optional<int32_t> StationIdArgument(const QStringList& arguments);
