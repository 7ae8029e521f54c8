/*
 * Reads the data folder into sound clips, materials and scenes, and resolves assets by kind and
 * name. The loader scene comes first, with the asset kinds registered just before it; the rest
 * follows in one go through loadRest() or a step at a time through loadRestPiece(). Both go
 * through clips, materials and scenes in that order, and a step that fails leaves its reason in
 * error_.
 */
#include "app/content.h"

#include <fstream>

#include <unistd.h>

#include "app/all_types.h"
#include "platform/core/json_nesting.h"
#include "platform/core/log.h"
#include "platform/graphics/material.h"
#include "platform/render/texture_gen.h"
#include "platform/scene/data_error.h"
#include "platform/ui/picture.h"

#ifndef FW_SOURCE_DATA_DIR
// A relative fallback, so it is looked up from the working directory.
#define FW_SOURCE_DATA_DIR "data"
#endif

namespace fw {

Content::Content(World& world, std::filesystem::path dataDir) : world_(world), dataDir_(std::move(dataDir)) {
  registerAllTypes(types_);
  scenes_ = std::make_unique<SceneData>(world_, types_, assets_);
}

// A candidate counts only if it has a scenes folder. For an executable at /opt/fw/bin/app the
// first tried is /opt/fw/bin/data, then /opt/fw/share/fireworks/data; if neither fits, or the link
// cannot be read, the compiled-in folder is returned unchecked.
std::filesystem::path Content::defaultDataDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const auto& candidate : {exe.parent_path() / "data", exe.parent_path().parent_path() / "share/fireworks/data"})
      if (std::filesystem::is_directory(candidate / "scenes", ec)) return candidate;
  }
  return FW_SOURCE_DATA_DIR;
}

bool Content::load() { return loadLoaderScene() && loadRest(); }

bool Content::loadLoaderScene() {
  std::error_code ec;
  if (!std::filesystem::is_directory(dataDir_, ec)) {
    error_ = dataDir_.string() + ": no such data folder";
    return false;
  }
  registerAssetKinds();
  const auto loader = dataDir_ / "scenes" / "loader.json";
  // A folder without a loader scene is accepted; only one that is there and does not load is an
  // error.
  if (std::filesystem::exists(loader) && !scenes_->loadFile(loader)) {
    error_ = scenes_->error();
    return false;
  }
  return true;
}

void Content::registerAssetKinds() {
  // Looks in sounds_ at the time of the call, so clips made after this registration are found too.
  assets_.registerKind("clip", [this](const std::string& name, std::string& why) -> std::shared_ptr<const void> {
    SoundClipPtr c = sounds_.find(name);
    if (!c) why = "no recipe data/sounds/" + name + ".json";
    return c;
  });
  // A picture names a generated texture or a .png under the data folder. A missing picture
  // file is not worth refusing to start over: it is reported and shows as a plain tile.
  assets_.registerKind("picture", [this](const std::string& name, std::string&) -> std::shared_ptr<const void> {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png" && !std::filesystem::exists(dataDir_ / name)) {
      logWarning("no picture file " + (dataDir_ / name).string());
      return std::make_shared<Picture>(Picture{name, ""});
    }
    return std::make_shared<Picture>(Picture{name, name, {0.0f, 0.0f, 1.0f, 1.0f}, generatedSliceBorder(name)});
  });
  // Materials are put in by loadMaterials(), so this makes nothing and only supplies the reason
  // for a name that is not there.
  assets_.registerKind("material", [](const std::string&, std::string& why) -> std::shared_ptr<const void> {
    why = "not in data/materials.json";
    return nullptr;
  });
}

bool Content::loadRest() {
  // Uses cache_, so setCache() has to be called before this.
  sounds_ = SoundLibrary::load(dataDir_ / "sounds", 0, cache_);
  if (!sounds_.errors().empty()) {
    error_ = sounds_.errors().front();
    return false;
  }
  return loadMaterials() && loadScenes();
}

// Each call does the first step still open. With three recipes, call 1 reads them, calls 2 to 4
// make one clip each, call 5 loads the materials and call 6 the scenes, giving Done.
Content::Progress Content::loadRestPiece() {
  if (!recipes_) {
    recipes_ = loadSoundRecipes(dataDir_ / "sounds");
    if (!recipes_->errors.empty()) {
      error_ = recipes_->errors.front();
      return Progress::Failed;
    }
    return Progress::More;
  }
  if (recipesMade_ < recipes_->recipes.size()) {
    sounds_.add(recipes_->recipes[recipesMade_++]);
    return Progress::More;
  }
  if (!materialsLoaded_) {
    materialsLoaded_ = true;
    return loadMaterials() ? Progress::More : Progress::Failed;
  }
  return loadScenes() ? Progress::Done : Progress::Failed;
}

// Shared materials live in data/materials.json as {"name": {material}, ...}.
bool Content::loadMaterials() {
  const auto materialsFile = dataDir_ / "materials.json";
  if (!std::filesystem::exists(materialsFile)) return true;
  try {
    std::ifstream in(materialsFile, std::ios::binary);
    if (!in) throw DataError("cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (std::string deep = jsonNestingError(text); !deep.empty()) throw DataError(deep);
    // The last two arguments make a syntax error throw, to be caught below, and let the file
    // contain comments.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, true, true);
    if (!j.is_object()) throw DataError("expected an object of named materials");
    for (auto& [name, m] : j.items()) {
      Material mat;
      try {
        mat = Material::fromJson(m);
      } catch (const DataError& e) {
        // Adds the material's name, so a fault in "gold" reads as the file's path, then "/gold",
        // then the reason.
        throw DataError("/" + name + ": " + e.what());
      }
      mat.name = name;
      assets_.add("material", name, std::make_shared<Material>(mat));
    }
  } catch (const std::exception& e) {
    error_ = materialsFile.string() + ": " + e.what();
    return false;
  }
  return true;
}

bool Content::loadScenes() {
  // House-ad cards, the advertising configuration and sound recipes have readers of their own.
  if (!scenes_->loadDirectory(dataDir_, {"ads", "config", "sounds"})) {
    error_ = scenes_->error();
    return false;
  }
  return true;
}

}  // namespace fw
