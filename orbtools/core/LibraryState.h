// Everything the library keeps between calls, made when the library is
// loaded and released when it is unloaded, so each load starts afresh.
// Members are made in the order of the library's units and released in
// reverse: a unit with state adds its member in its place in that order.
#pragma once

#include "core/IntegerAddresses.h"
#include "core/ValuesCount.h"

namespace orb {

struct TLibraryState {
    TCSUserValuesCount ValuesCount;
    TIntegerAddressTable IntegerAddresses;
};

// Valid from the library's load to its unload.
TLibraryState& State();

}  // namespace orb
