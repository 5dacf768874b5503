// The settings of "Configurators.ini" as the link uses them, and back: what
// the link host's state and port settings take at start, and what the
// program writes back at close.
#pragma once

#include "DeskSettings.h"
#include "host/LinkState.h"
#include "host/PortSettings.h"

// Time-outs, retries, modem settings, the selected state's flags, the
// device password's preset, the database folder and the transport.
void ApplyLinkSettings(const TDeskSettings& settings, TLinkState& state, TPortSettings& ports);

// The values in effect now, for the keys that are written back.
void CollectLinkSettings(const TLinkState& state, const TPortSettings& ports, TDeskSettings& settings);
