#include "platform/ui/blank_text.h"

#include "platform/render/text_layout.h"

namespace fw {

bool isInvisibleCharacter(uint32_t cp) {
  switch (cp) {
    case 0x0085:  // next line
    case 0x00A0:  // no-break space
    case 0x1680:  // ogham space mark
    case 0x180E:  // Mongolian vowel separator
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
    case 0x202F:  // narrow no-break space
    case 0x205F:  // medium mathematical space
    case 0x2060:  // word joiner
    case 0x3000:  // ideographic space
    case 0xFEFF:  // zero-width no-break space
      return true;
    default:
      return cp <= 0x20 || cp == 0x7F ||      // ASCII space and control characters
             (cp >= 0x2000 && cp <= 0x200D);  // en quad ... hair space, zero-width marks
  }
}

bool isBlankText(std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size())
    if (!isInvisibleCharacter(decodeUtf8(utf8, i))) return false;
  return true;
}

}  // namespace fw
