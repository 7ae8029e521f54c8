#pragma once
#include <cstdint>
#include <string_view>

namespace fw {

// Characters that show nothing on their own: Unicode white space (ASCII spaces and controls,
// no-break, em, thin, ideographic space ...) and the zero-width marks.
bool isInvisibleCharacter(uint32_t codePoint);

// True when `utf8` is empty or made only of invisible characters, so that a name typed as
// such would show as an empty label.
bool isBlankText(std::string_view utf8);

}  // namespace fw
