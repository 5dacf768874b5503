/*
 * Builds the About text from the version texts, file time and maker, and the target a click on an
 * address opens.
 */
#include "core/AboutText.h"

namespace orb {

std::string AboutText(const TAboutSource& source) {
    std::string text = source.description + "\nВерсия " + source.version;
    if (source.fileTime)
        text += " (" + DateTimeText(*source.fileTime) + ")";
    text += "\n\n";
    if (!source.maker.empty())
        text += "© " + (source.fileTime ? std::to_string(source.fileTime->Year) + " " : std::string()) + source.maker;
    return text + "\n";
}

std::string LinkTarget(TAboutLink link, const std::string& address) {
    // An empty address stays empty instead of becoming a bare mailto:.
    return link == kWebsiteLink || address.empty() ? address : "mailto:" + address;
}

}  // namespace orb
