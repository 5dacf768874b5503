/*
 * Counts holds on the main window's disabled state. The apply callback runs only on the first hold
 * and the last release, and THostDisableHold adds at most one hold for its holder.
 */
#include "HostDisableCounter.h"

void THostDisableCounter::Hold() {
    if (++holds_ == 1 && apply_)
        apply_(false);
}

void THostDisableCounter::Release() {
    if (holds_ == 0)
        return;
    // Going from one hold to none re-enables the window; a count of two only drops to one and
    // leaves it disabled.
    if (--holds_ == 0 && apply_)
        apply_(true);
}

void THostDisableHold::Set(bool held) {
    if (held == held_)
        return;
    held_ = held;
    if (held)
        counter_.Hold();
    else
        counter_.Release();
}
