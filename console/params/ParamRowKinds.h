// How the parameter editor shows each parameter, kept beside the rows it
// picks: a small table keyed by parameter id names the parameters that have
// a row kind of their own (a structured text with its value editor, an
// address in hexadecimal, a password, a list); every other parameter is
// shown by its wire type.
#pragma once

#include <cstdint>

enum class TParamRowKind : uint8_t {
    ByType,  // no entry of its own: the wire type decides
    Gprs,
    Serial,
    TimeServers,
    Duration,
    TimeZone,
    Hex,
    PortModes,
    Clients,
    RegModes,
    AlarmEvents,
    Password,
    Brightness,
    Holidays,
};

TParamRowKind ParamRowKind(int id);
