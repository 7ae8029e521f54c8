#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/sound_library.h"
#include "platform/data/asset_library.h"
#include "platform/data/scene_data.h"
#include "platform/scene/type_info.h"

namespace fw {

class World;

// Everything read from the scene-data folder: the sound clips synthesised from their recipes,
// the assets by kind ("clip", "picture", "material") and the templates and scenes. Used by
// the app and by tests that run real catalog items.
class Content {
 public:
  Content(World& world, std::filesystem::path dataDir);
  // Synthesises the clips and reads the scene data; false with error() set on any fault.
  bool load();
  // The same in two steps, so the loader scene can run while the rest loads: first the loader
  // scene alone, then (on a worker thread if need be) the clips and everything else. The second
  // step touches only the world's template store and this object, which nobody else uses
  // until it has finished.
  bool loadLoaderScene();
  bool loadRest();
  // The second step in pieces (one sound recipe, the materials, the scene data), for a page
  // without threads: one piece a call, so the loader scene goes on pulsing in between. Called
  // until it gives Done or Failed (error() says why).
  enum class Progress { More, Done, Failed };
  Progress loadRestPiece();
  const std::string& error() const { return error_; }
  // Where clips made by an earlier run are read from and new ones kept (none by default).
  void setCache(DiskCache cache) { cache_ = std::move(cache); }

  SceneData& scenes() { return *scenes_; }
  AssetLibrary& assets() { return assets_; }
  const SoundLibrary& sounds() const { return sounds_; }
  const TypeRegistry& types() const { return types_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // Where the scene-data folder is when none is given: next to the executable, or the
  // source tree's data/ for a build that has not been installed.
  static std::filesystem::path defaultDataDir();

 private:
  void registerAssetKinds();
  bool loadMaterials();
  bool loadScenes();
  World& world_;
  std::filesystem::path dataDir_;
  TypeRegistry types_;
  AssetLibrary assets_;
  SoundLibrary sounds_;
  DiskCache cache_;
  std::optional<RecipeSet> recipes_;  // read, not all made into clips yet
  size_t recipesMade_ = 0;
  bool materialsLoaded_ = false;
  std::unique_ptr<SceneData> scenes_;
  std::string error_;
};

}  // namespace fw
