// The texts of the About box: the about text from the host program's
// version texts and file time, and the maker's three addresses with what a
// click on each opens.
#pragma once

#include "core/FamilyDateTime.h"

#include <array>
#include <optional>
#include <string>

namespace orb {

enum TAboutLink { kEmailLink, kSupportLink, kWebsiteLink, kAboutLinkCount };

struct TAboutSource {
    std::string description;  // FileDescription
    std::string version;      // FileVersion
    std::string maker;        // CompanyName
    std::optional<TDateTimeFields> fileTime;
    std::array<std::string, kAboutLinkCount> addresses;  // e-mail, support e-mail, web site
};

// The version file's entries for the three addresses.
inline constexpr std::array<const char*, kAboutLinkCount> kAddressEntries = {"Email", "Support", "Website"};

// "<description>\nВерсия <version> (<file time>)\n\n© <year> <maker>\n"; the
// time is left out of a file time at midnight, the maker line when no maker
// is known.
std::string AboutText(const TAboutSource& source);
// "mailto:" before the e-mail addresses; the web site as it is.
std::string LinkTarget(TAboutLink link, const std::string& address);

}  // namespace orb
