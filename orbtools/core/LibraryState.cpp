#include "core/LibraryState.h"

namespace orb {

namespace {

TLibraryState* state = nullptr;

// Load and unload of the library (or start and end of a program that links
// the core). No exception leaves: a library that cannot make its state
// would fail every later call, so the failure ends the load loudly instead.
__attribute__((constructor)) void LoadLibraryState() { state = new TLibraryState(); }

__attribute__((destructor)) void UnloadLibraryState() {
    delete state;
    state = nullptr;
}

}  // namespace

TLibraryState& State() { return *state; }

}  // namespace orb
