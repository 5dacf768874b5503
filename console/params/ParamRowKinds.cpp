/*
 * Turns the list of id and kind pairs into a 256-entry table at compile time, so that the runtime
 * lookup is just a bounds check and an array index.
 */
#include "params/ParamRowKinds.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

using K = TParamRowKind;

// Parameter id and its row kind; ids not listed are shown by their type.
constexpr std::pair<uint8_t, TParamRowKind> kRowKinds[] = {
    {1, K::Gprs},       {117, K::Gprs},     {2, K::Serial},     {20, K::Serial},      {70, K::Serial},
    {71, K::Serial},    {80, K::Serial},    {81, K::Serial},    {5, K::TimeServers},  {6, K::Duration},
    {7, K::Duration},   {12, K::Duration},  {13, K::Duration},  {14, K::Duration},    {21, K::Duration},
    {22, K::Duration},  {23, K::Duration},  {24, K::Duration},  {26, K::Duration},    {91, K::Duration},
    {103, K::Duration}, {107, K::Duration}, {108, K::Duration}, {118, K::Duration},   {148, K::Duration},
    {149, K::Duration}, {160, K::Duration}, {161, K::Duration}, {176, K::Duration},   {177, K::Duration},
    {183, K::Duration}, {184, K::Duration}, {8, K::TimeZone},   {10, K::Hex},         {72, K::Hex},
    {73, K::Hex},       {82, K::Hex},       {83, K::Hex},       {95, K::Hex},         {96, K::Hex},
    {51, K::PortModes}, {74, K::Clients},   {84, K::Clients},   {90, K::RegModes},    {92, K::AlarmEvents},
    {98, K::Password},  {101, K::Password}, {102, K::Password}, {180, K::Brightness}, {181, K::Holidays},
};

constexpr std::array<TParamRowKind, 256> BuildIndex() {
    // Value-initialised, so every id that is not listed holds ByType, the first enumerator; if an
    // id appeared twice, its later pair would win.
    std::array<TParamRowKind, 256> index{};
    for (const auto& [id, kind] : kRowKinds)
        index[id] = kind;
    return index;
}

constexpr std::array<TParamRowKind, 256> kRowKindById = BuildIndex();

}  // namespace

TParamRowKind ParamRowKind(int id) {
    // An id outside 0..255 has no table slot and is shown by its type.
    return id >= 0 && id < static_cast<int>(kRowKindById.size()) ? kRowKindById[static_cast<size_t>(id)]
                                                                 : TParamRowKind::ByType;
}
