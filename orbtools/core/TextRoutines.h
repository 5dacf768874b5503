// Text routines of the family: positions and cuts counted in characters,
// blanks and line ends, padding, file and registry path parts, and numbers
// in fixed-width blocks. An empty sub-text is never found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orb {

// 1-based character position of the first occurrence; 0 when none.
int32_t Pos(std::u32string_view sub, std::u32string_view text);
// Position of the last character of the last occurrence, occurrences
// counted without overlap from the left; 0 when none.
int32_t BackPos(std::u32string_view sub, std::u32string_view text);
// Pos of sub, or 0 when any of the others occurs earlier.
int32_t LeadingPos(std::u32string_view sub, std::u32string_view text, const std::vector<std::u32string>& others);
// From the 1-based start to the end; empty for a start outside the text.
std::u32string CopyToEnd(std::u32string_view text, int32_t start);
std::u32string LeadingZeros(std::u32string_view text, int width);
// Every space removed; other white space stays.
std::string RemoveSpaces(std::string_view text);
// Carriage returns and line feeds removed at both ends.
std::string TrimEol(std::string_view text);

std::string SlashedPath(std::string_view path);
// Without folder (up to the last "/") and without the last extension.
std::string ExtractOnlyName(std::string_view path);
// The part after the last backslash of a registry path.
std::string LastKey(std::string_view path);

// The whole number in block index (from 1) of blocks of width characters,
// blanks around it allowed; the last block may be shorter.
std::optional<int32_t> BlockInteger(std::u32string_view text, int32_t index, int width);

}  // namespace orb
