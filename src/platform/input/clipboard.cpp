#include "platform/input/clipboard.h"

#include <SDL.h>

namespace fw {
namespace {
bool systemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

std::string Clipboard::text() const {
  if (!systemClipboard()) return local_;
  char* text = SDL_GetClipboardText();  // "" when there is none
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

bool Clipboard::setText(const std::string& text) {
  local_ = text;
  return !systemClipboard() || SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace fw
