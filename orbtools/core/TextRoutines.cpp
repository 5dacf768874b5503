/*
 * Character-counted text routines work on UTF-32 views, and byte routines work on plain strings.
 * Positions follow the family's 1-based convention, with 0 meaning not found. BlockInteger cuts a
 * block of characters, encodes it as UTF-8 and hands it to the number parser.
 */
#include "core/TextRoutines.h"

#include "core/NumberTexts.h"
#include "core/Utf8Text.h"

#include <algorithm>

namespace orb {

int32_t Pos(std::u32string_view sub, std::u32string_view text) {
    if (sub.empty())
        return 0;
    const size_t found = text.find(sub);
    // For example, "b" in "abc" is found at index 1 and reported as 2.
    return found == std::u32string_view::npos ? 0 : static_cast<int32_t>(found) + 1;
}

int32_t BackPos(std::u32string_view sub, std::u32string_view text) {
    if (sub.empty())
        return 0;
    size_t last = std::u32string_view::npos;
    // Each search resumes after the previous match, so matches never overlap. For "aa" in "aaa"
    // the only match starts at 0, and the result is 2, not 3.
    for (size_t found = text.find(sub); found != std::u32string_view::npos; found = text.find(sub, found + sub.size()))
        last = found;
    return last == std::u32string_view::npos ? 0 : static_cast<int32_t>(last + sub.size());
}

int32_t LeadingPos(std::u32string_view sub, std::u32string_view text, const std::vector<std::u32string>& others) {
    const int32_t position = Pos(sub, text);
    if (position == 0)
        return 0;
    // An empty other text is never found, so it cannot block sub.
    const bool otherFirst = std::any_of(others.begin(), others.end(), [&](const std::u32string& other) {
        const int32_t otherPosition = Pos(other, text);
        return otherPosition > 0 && otherPosition < position;
    });
    return otherFirst ? 0 : position;
}

std::u32string CopyToEnd(std::u32string_view text, int32_t start) {
    // A start of 1 gives the whole text, and a start equal to the length gives the last character.
    if (start < 1 || static_cast<size_t>(start) > text.size())
        return {};
    return std::u32string(text.substr(static_cast<size_t>(start) - 1));
}

std::u32string LeadingZeros(std::u32string_view text, int width) {
    // For example, "42" at width 5 becomes "00042". A text already as wide as width or wider is
    // returned unchanged.
    const size_t pad = static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
    return std::u32string(pad, U'0') + std::u32string(text);
}

std::string RemoveSpaces(std::string_view text) {
    std::string result(text);
    result.erase(std::remove(result.begin(), result.end(), ' '), result.end());
    return result;
}

std::string TrimEol(std::string_view text) {
    const auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    while (!text.empty() && isLineEnd(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isLineEnd(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string SlashedPath(std::string_view path) {
    // An empty path stays empty rather than becoming "/".
    if (path.empty() || path.back() == '/')
        return std::string(path);
    return std::string(path) + '/';
}

std::string ExtractOnlyName(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The dot is searched for only in the name, so a dot in a folder name does not count.
    // "x.tar.gz" gives "x.tar", and ".cfg" gives an empty name.
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string LastKey(std::string_view path) {
    const size_t backslash = path.rfind('\\');
    return std::string(backslash == std::string_view::npos ? path : path.substr(backslash + 1));
}

std::optional<int32_t> BlockInteger(std::u32string_view text, int32_t index, int width) {
    if (index < 1 || width < 1)
        return std::nullopt;
    // The start is computed in 64 bits so that index times width cannot overflow. For example,
    // with width 4 and index 2 the block starts at 4, so in "  12  34" it is "  34".
    const int64_t start = int64_t(index - 1) * width;
    if (start >= static_cast<int64_t>(text.size()))
        return std::nullopt;
    // substr stops at the end of the text, which is what makes the last block shorter.
    const std::u32string_view block = text.substr(static_cast<size_t>(start), static_cast<size_t>(width));
    const std::string bytes = EncodeUtf8(block);
    return ParseInteger(TrimBlanks(bytes));
}

}  // namespace orb
