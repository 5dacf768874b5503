// Everything the library keeps between calls, made when the library is
// loaded and released when it is unloaded, so each load starts afresh.
// Members are made in the order of the library's units and released in
// reverse: a unit with state adds its member in its place in that order.
#pragma once

#include "core/FamilyConfiguration.h"
#include "core/FormLayout.h"
#include "core/IntegerAddresses.h"
#include "core/ValuesCount.h"

namespace orb {

struct TLibraryState {
    TBLDMaket BLDMaket;
    TStatusTexts StatusTexts;
    TCSUserValuesCount ValuesCount;
    TIntegerAddressTable IntegerAddresses;
    TRestoredForms RestoredForms;
};

// Valid from the library's load to its unload.
TLibraryState& State();

}  // namespace orb
