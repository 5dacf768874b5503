// The family's shared configuration under HKEY_LOCAL_MACHINE
// "Software\K&V\Orbeline2000": texts by parameter id, the ICR switch, the
// database driver list, the COM server's port list, the status-bit texts
// and the library's cyclic request numbers. Every call reads the store
// anew, and once; only the status texts are read once, when the library
// loads.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orb {

inline constexpr char kFamilyKey[] = "Software\\K&V\\Orbeline2000";

std::optional<std::string> ParameterText(int32_t id);
bool IcrSupported();

// "name=library" with the driver id, for each driver with an id of 0 or
// more and a library. Nothing when the driver key is missing.
using TDriverLines = std::vector<std::pair<std::string, intptr_t>>;
std::optional<TDriverLines> DriverList();

// The port settings in the numeric order of their value names (a name
// that is not a number counts as 0); empty when the key is missing.
std::vector<std::string> ReadPortList();
// Replaces the stored list in one rewrite: false leaves the old list.
bool WritePortList(const std::vector<std::string>& lines);

// The texts of value status bits, read once from "Statuses".
class TStatusTexts {
public:
    TStatusTexts();  // the defaults, then the store's overrides
    // The texts of the set bits in ascending order, the absent-bit format
    // (or format, when not empty) filled in for a bit without text; the
    // valid text when no bit is set and addValid.
    std::vector<std::string> Lines(uint64_t status, std::string_view format, bool addValid) const;

private:
    std::array<std::string, 256> bits_;
    std::string absentFormat_;
    std::string validText_;
};

// A printf-like format with one integer directive ("%d", "%.d", "%5i",
// "%-03u") and "%%" filled in; everything else is literal text, so a
// stored or caller's format can never read or write memory. A second
// integer directive stays as written; "%.d" of 0 is "0".
std::string FormatStatusNumber(std::string_view format, int64_t number);

// The cyclic request numbers 129..255, starting at a random place.
class TBLDMaket {
public:
    TBLDMaket();
    uint8_t Next();

private:
    std::mutex lock_;
    uint8_t counter_;
};

}  // namespace orb
