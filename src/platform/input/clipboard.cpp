#include "platform/input/clipboard.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <cstdlib>
#else
#include <SDL.h>
#endif

namespace fw {

#ifdef __EMSCRIPTEN__

namespace {
// A page cannot read the system clipboard when it likes: what the user last pasted into the
// page (Ctrl+V, a phone's paste) stands for it. Copies go out to the system clipboard.
EM_JS(char*, fw_clipboard_pasted, (), {
  if (!Module.fwPasted) {
    Module.fwPasted = {text: ""};
    document.addEventListener("paste", function(e) {
      var t = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
      if (t) Module.fwPasted.text = t;
    });
  }
  var v = Module.fwPasted.text;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(int, fw_clipboard_copy, (const char* text), {
  if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
  navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {});
  return 1;
});
}  // namespace

std::string Clipboard::text() const {
  char* pasted = fw_clipboard_pasted();
  std::string out = pasted ? pasted : "";
  std::free(pasted);
  return out.empty() ? local_ : out;
}

bool Clipboard::setText(const std::string& text) {
  local_ = text;
  return fw_clipboard_copy(text.c_str()) != 0;
}

#else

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

#endif

}  // namespace fw
