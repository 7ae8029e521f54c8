/*
 * Finds assets under a joined "kind:name" key and runs the kind's loader on a miss.
 */
#include "platform/data/asset_library.h"

#include "platform/scene/data_error.h"

namespace fw {

std::shared_ptr<const void> AssetLibrary::get(const std::string& kind, const std::string& name) {
  const std::string key = kind + ":" + name;
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;
  auto loader = loaders_.find(kind);
  if (loader == loaders_.end()) throw DataError("no assets of kind '" + kind + "'");
  std::string why;
  std::shared_ptr<const void> asset = loader->second(name, why);
  if (!asset) throw DataError("no " + kind + " named '" + name + "'" + (why.empty() ? "" : ": " + why));
  // Only successes are stored, so a name that failed goes to its loader again when next asked for.
  assets_[key] = asset;
  return asset;
}

}  // namespace fw
