#include "platform/storage/data_folder.h"

#ifdef __EMSCRIPTEN__
#include "platform/storage/browser_storage.h"
#else
#include <SDL.h>
#endif

namespace fw {

DataFolder::DataFolder(const std::filesystem::path& overridePath) {
  if (!overridePath.empty()) {
    path_ = overridePath;
#ifdef __EMSCRIPTEN__
  } else {
    path_ = kBrowserUserFolder;
  }
#else
  } else if (char* p = SDL_GetPrefPath("Fireworks", "fireworks")) {
    path_ = p;
    SDL_free(p);
  } else {
    const char* home = std::getenv("HOME");
    path_ = std::filesystem::path(home ? home : ".") / ".local/share/fireworks";
  }
#endif
  std::error_code ec;
  std::filesystem::create_directories(path_, ec);
  if (ec) error_ = "cannot create data folder " + path_.string() + ": " + ec.message();
}

bool DataFolder::exists(const std::string& name) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(file(name), ec);
}

}  // namespace fw
