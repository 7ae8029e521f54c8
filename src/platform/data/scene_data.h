#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/data/asset_library.h"
#include "platform/scene/type_info.h"

namespace fw {

class World;
class Node;

// Scene data: item and effect templates and the scenes, read from JSON files into the world's
// template store. A file holds
//
//   {"templates": [ NODE, ... ]}   or   {"scene": INDEX, "nodes": [ NODE, ... ]}
//
// and a NODE is
//
//   {"name": "Fitil", "id": "template id (roots only; default: the name)", "tag": "Exp",
//    "active": true, "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//    "use": "another template id (start from a copy of it)",
//    "components": [{"type": "fitil", "enabled": true, "<field>": value, ...}],
//    "children": [ NODE, ... ]}
//
// Field values are numbers, strings, booleans and arrays, or references:
// {"node": "Fitil/FIT"} (a path from the root of the template or scene being read; "." is the
// root), {"node": "Fitil", "component": "fitil"}, {"template": "id"}, and asset names for
// pictures, clips and materials. Comments are allowed.
//
// Faults become one message naming the file, the JSON location and what is wrong.
class SceneData {
 public:
  SceneData(World& world, const TypeRegistry& types, AssetLibrary& assets);
  ~SceneData();

  // Every *.json under `dir`, recursively, in name order, but for files already loaded and the
  // folders directly under `dir` named in `otherReaders` (files that other readers check, so
  // that a fault in one of them is theirs to report). False on the first fault.
  bool loadDirectory(const std::filesystem::path& dir, const std::set<std::string>& otherReaders = {});
  bool loadFile(const std::filesystem::path& file);
  // `source` names the text in messages.
  bool loadText(const std::string& text, const std::string& source);
  const std::string& error() const { return error_; }

  Node* findTemplate(const std::string& id) const;
  std::vector<std::string> templateIds() const;
  bool hasScene(int index) const { return scenes_.count(index) != 0; }
  // Replaces the live scene with a fresh copy of scene `index`.
  bool loadScene(int index);

 private:
  struct Pending;
  class Resolver;
  bool readText(const std::filesystem::path& file, std::string& text);
  bool registerText(const std::string& text, const std::string& source, bool skipOtherFiles);
  bool buildFrom(size_t first);
  void build(Pending& p);
  void buildStructure(Pending& p);
  void fill(Pending& p);
  Node& makeNode(const nlohmann::json& j, const std::string& at, Node* parent, Pending& p);
  void applyNode(const nlohmann::json& j, const std::string& at, Node& node, Pending& p, bool refine);
  Pending& pendingFor(const std::string& id);

  World& world_;
  const TypeRegistry& types_;
  AssetLibrary& assets_;
  std::vector<std::unique_ptr<Pending>> pending_;
  std::map<std::string, Pending*> byId_;
  std::map<int, Node*> scenes_;
  std::set<std::filesystem::path> loadedFiles_;
  std::string error_;
};

}  // namespace fw
