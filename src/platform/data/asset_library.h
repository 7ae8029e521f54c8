#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace fw {

// Shared, read-only assets by kind and name ("picture", "clip", "material", ...). Each kind has
// a loader that makes an asset the first time its name is asked for; a loader returns null
// (and may set a reason) when the name does not exist.
class AssetLibrary {
 public:
  using Loader = std::function<std::shared_ptr<const void>(const std::string& name, std::string& whyNot)>;

  void registerKind(const std::string& kind, Loader loader) { loaders_[kind] = std::move(loader); }
  void add(const std::string& kind, const std::string& name, std::shared_ptr<const void> asset) {
    assets_[kind + ":" + name] = std::move(asset);
  }
  // Throws DataError when the kind is unknown or the asset cannot be made.
  std::shared_ptr<const void> get(const std::string& kind, const std::string& name);
  template <class T>
  std::shared_ptr<const T> getAs(const std::string& kind, const std::string& name) {
    return std::static_pointer_cast<const T>(get(kind, name));
  }

 private:
  std::map<std::string, Loader> loaders_;
  std::map<std::string, std::shared_ptr<const void>> assets_;
};

}  // namespace fw
