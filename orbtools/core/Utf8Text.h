// UTF-8 as the exports take and give it: strict validation (no overlong
// forms, no surrogates, nothing above U+10FFFF), and the code points that
// text positions and lengths count.
#pragma once

#include <string>
#include <string_view>

namespace orb {

bool IsUtf8(std::string_view bytes);
// bytes must be valid UTF-8.
std::u32string DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace orb
