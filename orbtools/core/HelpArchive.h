// Compiled help archives (.chm) as the family ships them, unpacked with
// chmlib into the user's cache folder so that any browser can show a page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orb {

// Where an archive entry ("/pages/a.htm") goes below the unpacking folder:
// "pages/a.htm"; nothing for a name that would leave the folder (a ".."
// part) or names no file.
std::optional<std::string> EntryPath(std::string_view entry);

// The folder of the archive's files, unpacked on the first call in this
// process; nothing when the archive cannot be read or the cache written.
std::optional<std::string> UnpackedHelp(const std::string& archive);

// "<folder>/<page>.htm" and "#<anchor>" when there is one; nothing for a
// page whose name would leave the folder.
std::optional<std::string> HelpPageAddress(const std::string& folder, std::string_view page, std::string_view anchor);

}  // namespace orb
