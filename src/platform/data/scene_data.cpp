/*
 * Turns JSON text into template node trees in the world's store, in two passes so that references
 * can point at nodes not yet made when they are written down. Registering splits each text into
 * pending entries; building then makes an entry's nodes and components, and only afterwards reads
 * the component fields queued on the way. Each entry's state drives this: it lets one entry build
 * another on demand, skips work already done and exposes cycles. Faults thrown below travel up as
 * JSON locations, gain the file's name near the top and end in one stored message with a false
 * return. Making a scene live is a separate step that copies a finished tree.
 */
#include "platform/data/scene_data.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/core/euler.h"
#include "platform/core/json_nesting.h"
#include "platform/core/text_position.h"
#include "platform/scene/data_error.h"
#include "platform/scene/world.h"

namespace fw {

namespace {

// A DataError that already says where it happened.
struct LocatedError {
  std::string message;
};

// Gives "/templates/0/use: no template 'x'"; the file's name is put in front where the error is
// caught, in registerText or buildFrom.
[[noreturn]] void failAt(const std::string& at, const std::string& what) { throw LocatedError{at + ": " + what}; }


// Null for a missing key and also for a value that is not an object, since find then returns end.
// The pointer goes into `j` and lasts only as long as that value stays unchanged.
const nlohmann::json* member(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}
}  // namespace

// One template or scene on its way from JSON to a node tree. It is held by unique_ptr, so its
// address survives growth of the list; byId_, the jobs and the resolver rely on that.
struct SceneData::Pending {
  // States only move forward. Structuring and Filling mark an entry whose work is still on the
  // call stack, so meeting one of them again reveals a cycle.
  enum class State { Parsed, Structuring, Structured, Filling, Done };
  std::string id;
  std::string file;
  // JSON location of the template in its file, such as "/templates/2"; stays empty for a scene.
  std::string pointer;
  nlohmann::json json;
  bool isScene = false;
  int sceneIndex = 0;
  State state = State::Parsed;
  Node* root = nullptr;
  // A component whose fields are still to be read. `json` points into the entry's own document,
  // which must therefore stay untouched until the jobs have run.
  struct FieldJob {
    const nlohmann::json* json;
    std::string at;
    Component* component;
  };
  std::vector<FieldJob> jobs;
};

// Answers the references met while one entry's fields are read. Node paths are looked up in that
// entry's own tree, templates by id among all registered ones. Failures are DataErrors without a
// location; fill adds the field's.
class SceneData::Resolver : public RefResolver {
 public:
  Resolver(SceneData& data, Pending& p, std::vector<std::function<void()>>& checks)
      : data_(data), p_(p), checks_(checks) {}

  Node* resolveNode(const nlohmann::json& j) override {
    if (j.is_string()) return lookPath(j.get<std::string>());
    if (j.is_object()) {
      if (auto* n = member(j, "node")) {
        if (!n->is_string()) throw DataError("\"node\" must be a path string");
        return lookPath(n->get<std::string>());
      }
      if (auto* t = member(j, "template")) {
        if (!t->is_string()) throw DataError("\"template\" must be a template id");
        Pending& target = data_.pendingFor(t->get<std::string>());
        // A template whose structure is still being built is made, directly or through
        // others, from the one being filled now: it has no root to point at yet.
        if (target.state == Pending::State::Structuring)
          throw DataError("template '" + p_.id + "' refers to template '" + target.id + "', which is made from '" +
                          p_.id + "': a reference cycle between '" + p_.id + "' and '" + target.id + "'");
        // Only the structure is needed to have a root to point at; the fields wait for the
        // target's own turn. That lets two templates refer to each other: while A is being filled
        // B gets its nodes, and when B is filled later A's root already exists.
        if (target.state == Pending::State::Parsed) data_.buildStructure(target);
        return target.root;
      }
    }
    throw DataError("expected a reference: {\"node\": \"path\"} or {\"template\": \"id\"}");
  }

  std::shared_ptr<const void> resolveAsset(const std::string& kind, const std::string& name) override {
    return data_.assets_.get(kind, name);
  }

  // Queues the check in the list fill owns; it runs once every field of this entry has been read,
  // so it may look at values set after the one that asked for it.
  void afterLoad(std::function<void()> check) override { checks_.push_back(std::move(check)); }

 private:
  Node* lookPath(const std::string& path) {
    Node* n = p_.root->find(path);
    if (!n) throw DataError("no node '" + path + "' in '" + p_.id + "'");
    return n;
  }
  SceneData& data_;
  Pending& p_;
  std::vector<std::function<void()>>& checks_;
};

SceneData::SceneData(World& world, const TypeRegistry& types, AssetLibrary& assets)
    : world_(world), types_(types), assets_(assets) {}

// Defined here because destroying the unique_ptrs needs the complete Pending, which the header
// only declares.
SceneData::~SceneData() = default;

bool SceneData::readText(const std::filesystem::path& file, std::string& text) {
  // Cleared first so that the message does not quote an error left by some earlier call.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  text.clear();
  char chunk[1 << 14];
  while (in) {
    in.read(chunk, sizeof chunk);
    // The last read usually comes up short and sets the fail bit, yet its bytes count: a file of
    // 20000 bytes arrives as 16384 and then 3616. An empty file gives an empty text and succeeds
    // here.
    text.append(chunk, size_t(in.gcount()));
  }
  // A read that ends anywhere but at the end of the file (a folder, an I/O error) failed.
  if (!in.eof() || in.bad()) {
    const int why = errno;
    error_ = file.string() + ": cannot be read" + (why ? std::string(" (") + std::strerror(why) + ")" : "");
    return false;
  }
  return true;
}

bool SceneData::loadFile(const std::filesystem::path& file) {
  std::error_code ec;
  // Remembered in canonical form so that a later loadDirectory over the same folder passes the
  // file by instead of meeting its template ids twice.
  loadedFiles_.insert(std::filesystem::weakly_canonical(file, ec));
  std::string text;
  return readText(file, text) && loadText(text, file.string());
}

bool SceneData::loadDirectory(const std::filesystem::path& dir, const std::set<std::string>& otherReaders) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error_ = dir.string() + ": no such data folder";
    return false;
  }
  std::vector<std::filesystem::path> files;
  // The folder being listed when listing fails: the data folder itself or the last subfolder
  // entered.
  std::filesystem::path listing = dir;
  auto it = std::filesystem::recursive_directory_iterator(dir, ec);
  // The error_code overloads report a folder that cannot be listed through `ec` instead of
  // throwing; the loop ends on it and the failure is handled below.
  for (; !ec && it != std::filesystem::end(it); it.increment(ec)) {
    std::error_code kindError;
    if (it->is_directory(kindError)) {
      // Depth 0 is an entry directly under `dir`, so a folder of the same name further down is
      // still read.
      if (it.depth() == 0 && otherReaders.count(it->path().filename().string())) {
        it.disable_recursion_pending();
        continue;
      }
      listing = it->path();
    }
    if (it->is_regular_file(kindError) && it->path().extension() == ".json") {
      std::error_code canonicalError;
      if (loadedFiles_.insert(std::filesystem::weakly_canonical(it->path(), canonicalError)).second)
        files.push_back(it->path());
    }
  }
  if (ec) {
    error_ = listing.string() + ": cannot be read (" + ec.message() + ")";
    return false;
  }
  // Directory iteration has no fixed order; sorting makes the build order, and which fault is
  // reported first, the same on every machine.
  std::sort(files.begin(), files.end());
  // All files are registered before any is built, so templates may use and reference
  // templates of any other file.
  const size_t first = pending_.size();
  for (const auto& f : files) {
    std::string text;
    if (!readText(f, text) || !registerText(text, f.string(), true)) return false;
  }
  return buildFrom(first);
}

bool SceneData::loadText(const std::string& text, const std::string& source) {
  // Marks where this text's entries begin, so only they are built. They may use templates
  // registered earlier, but not ones from a text loaded later.
  const size_t first = pending_.size();
  return registerText(text, source, false) && buildFrom(first);
}

// Builds entries in the order they were registered. One that was already finished because an
// earlier entry uses it passes through build without effect.
bool SceneData::buildFrom(size_t first) {
  for (size_t i = first; i < pending_.size(); ++i) {
    try {
      build(*pending_[i]);
    } catch (const LocatedError& e) {
      error_ = pending_[i]->file + ": " + e.message;
      return false;
    }
  }
  return true;
}

bool SceneData::registerText(const std::string& text, const std::string& source, bool skipOtherFiles) {
  // Has to come before the parse: the bound protects the recursive walks over the parsed values.
  if (std::string deep = jsonNestingError(text); !deep.empty()) {
    error_ = source + ": " + deep;
    return false;
  }
  nlohmann::json j;
  try {
    // The arguments after the text are no callback, exceptions on, and comments ignored.
    j = nlohmann::json::parse(text, nullptr, true, true);
  } catch (const nlohmann::json::parse_error& e) {
    std::string why = e.what();
    if (auto colon = why.find("]: "); colon != std::string::npos) why = why.substr(colon + 3);
    error_ = source + ": " + lineAndColumn(text, e.byte) + ": not valid JSON (" + why + ")";
    return false;
  }
  // In a data folder, files that are neither templates nor scenes (sound recipes,
  // configuration) belong to other readers.
  if (skipOtherFiles && (!j.is_object() || (!j.contains("templates") && !j.contains("nodes")))) return true;
  try {
    if (!j.is_object()) failAt("/", "expected an object with \"templates\" or \"nodes\"");
    // A text with both keys is read as templates; its "nodes" are then not looked at.
    if (auto* t = member(j, "templates")) {
      if (!t->is_array()) failAt("/templates", "expected an array of nodes");
      for (size_t i = 0; i < t->size(); ++i) {
        const auto& node = (*t)[i];
        const std::string at = "/templates/" + std::to_string(i);
        if (!node.is_object()) failAt(at, "expected a node object");
        std::string id;
        // An "id" wins over the "name", so two templates may share a node name as long as their
        // ids differ.
        if (auto* idj = member(node, "id")) {
          if (!idj->is_string()) failAt(at + "/id", "expected a string");
          id = idj->get<std::string>();
        } else if (auto* nj = member(node, "name"); nj && nj->is_string()) {
          id = nj->get<std::string>();
        } else {
          failAt(at, "a template needs a \"name\" or an \"id\"");
        }
        if (auto it = byId_.find(id); it != byId_.end())
          failAt(at, "template id '" + id + "' is already defined in " + it->second->file);
        auto p = std::make_unique<Pending>();
        p->id = id;
        p->file = source;
        p->pointer = at;
        // A copy, since the parsed document ends with this call while the entry is built later.
        p->json = node;
        byId_[id] = p.get();
        pending_.push_back(std::move(p));
      }
    } else if (auto* nodes = member(j, "nodes")) {
      auto* idx = member(j, "scene");
      if (!idx || !idx->is_number_integer()) failAt("/scene", "expected the scene's index");
      if (!nodes->is_array()) failAt("/nodes", "expected an array of nodes");
      const int index = idx->get<int>();
      for (const auto& other : pending_)
        if (other->isScene && other->sceneIndex == index)
          failAt("/scene", "scene " + std::to_string(index) + " is already defined in " + other->file);
      // A scene is not entered in byId_, so no "use" or template reference can reach it; its id
      // serves as the root node's name and in messages.
      auto p = std::make_unique<Pending>();
      p->id = "scene " + std::to_string(index);
      p->file = source;
      p->json = *nodes;
      p->isScene = true;
      p->sceneIndex = index;
      pending_.push_back(std::move(p));
    } else {
      failAt("/", "expected \"templates\" or \"nodes\"");
    }
  } catch (const LocatedError& e) {
    error_ = source + ": " + e.message;
    return false;
  }
  return true;
}

SceneData::Pending& SceneData::pendingFor(const std::string& id) {
  auto it = byId_.find(id);
  if (it == byId_.end()) throw DataError("no template '" + id + "'");
  return *it->second;
}

// The two tests run in sequence: a parsed entry goes through both passes, one whose structure was
// made early for a reference is only filled, and anything in progress or done is left alone.
void SceneData::build(Pending& p) {
  if (p.state == Pending::State::Parsed) buildStructure(p);
  if (p.state == Pending::State::Structured) fill(p);
}

// First pass: makes the nodes and components and queues the fields. The state is set before any
// node is made, so that an entry reached again from its own nodes is recognised.
void SceneData::buildStructure(Pending& p) {
  if (p.state == Pending::State::Structuring) failAt(p.pointer, "template '" + p.id + "' uses itself");
  if (p.state != Pending::State::Parsed) return;
  p.state = Pending::State::Structuring;
  if (p.isScene) {
    // The scene's nodes hang under one holder node, which gives paths a root to start from;
    // loadScene copies only its children.
    p.root = &world_.createTemplateNode(p.id);
    for (size_t i = 0; i < p.json.size(); ++i) makeNode(p.json[i], "/nodes/" + std::to_string(i), p.root, p);
  } else {
    p.root = &makeNode(p.json, p.pointer, nullptr, p);
  }
  p.state = Pending::State::Structured;
  if (p.isScene) scenes_[p.sceneIndex] = p.root;
}

Node& SceneData::makeNode(const nlohmann::json& j, const std::string& at, Node* parent, Pending& p) {
  if (!j.is_object()) failAt(at, "expected a node object");
  Node* node = nullptr;
  const nlohmann::json* use = member(j, "use");
  if (use) {
    if (!use->is_string()) failAt(at + "/use", "expected a template id");
    auto it = byId_.find(use->get<std::string>());
    if (it == byId_.end()) failAt(at + "/use", "no template '" + use->get<std::string>() + "'");
    Pending& base = *it->second;
    // Filling counts as a cycle too. If A is being filled and refers to template B, B's structure
    // is made at once; should B use A, it would copy a tree whose fields are half read. When B
    // comes first, the resolver reports the same loop from the other side.
    if (base.state == Pending::State::Structuring || base.state == Pending::State::Filling)
      failAt(at + "/use", "template '" + base.id + "' uses itself");
    // The base must be finished, fields included, before it is cloned; the new node's own fields
    // are then read on top of the copied ones.
    build(base);
    node = &world_.cloneToTemplateStore(*base.root, parent);
  } else {
    const nlohmann::json* n = member(j, "name");
    if (!n || !n->is_string()) failAt(at, "a node needs a \"name\"");
    node = &world_.createTemplateNode(n->get<std::string>(), parent);
  }
  applyNode(j, at, *node, p, use != nullptr);
  return *node;
}

// Applies only the keys present, so on a copied node whatever the JSON leaves out keeps the
// template's value. `refine` says that the node came with content and its children may be matched
// by name.
void SceneData::applyNode(const nlohmann::json& j, const std::string& at, Node& node, Pending& p, bool refine) {
  if (!j.is_object()) failAt(at, "expected a node object");
  if (auto* n = member(j, "name")) {
    if (!n->is_string()) failAt(at + "/name", "expected a string");
    node.setName(n->get<std::string>());
  }
  if (auto* t = member(j, "tag")) {
    if (!t->is_string()) failAt(at + "/tag", "expected a string");
    node.setTag(t->get<std::string>());
  }
  if (auto* a = member(j, "active")) {
    if (!a->is_boolean()) failAt(at + "/active", "expected true or false");
    node.setActive(a->get<bool>());
  }
  // Reads an optional vector without any reference lookup and turns a reader's fault into one with
  // a location; an absent key leaves the node's value as it is.
  auto vec3 = [&](const char* key, auto apply) {
    const nlohmann::json* v = member(j, key);
    if (!v) return;
    glm::vec3 out;
    try {
      FieldTraits<glm::vec3>::read(out, *v, plainValues());
    } catch (const DataError& e) {
      failAt(at + "/" + key, e.what());
    }
    apply(out);
  };
  vec3("position", [&](const glm::vec3& v) { node.setLocalPosition(v); });
  vec3("rotation", [&](const glm::vec3& v) { node.setLocalEulerAngles(v); });
  vec3("scale", [&](const glm::vec3& v) { node.setLocalScale(v); });

  if (auto* comps = member(j, "components")) {
    if (!comps->is_array()) failAt(at + "/components", "expected an array");
    for (size_t i = 0; i < comps->size(); ++i) {
      const auto& cj = (*comps)[i];
      const std::string cat = at + "/components/" + std::to_string(i);
      if (!cj.is_object() || !member(cj, "type") || !cj["type"].is_string())
        failAt(cat, "expected a component object with a \"type\"");
      const std::string typeName = cj["type"].get<std::string>();
      const TypeInfo* type = types_.find(typeName);
      // A type that is registered but has no create function cannot be put on a node and is
      // reported like an unknown one.
      if (!type || !type->create) failAt(cat + "/type", "unknown component type '" + typeName + "'");
      // A node made from another template keeps its components; listing one of the same
      // type again sets fields on it instead of adding a second one.
      Component* c = nullptr;
      // Types are compared by the address of their TypeInfo. The search covers every node, so a
      // type listed twice on a new node also gives one component with two jobs, the later one's
      // fields winning.
      for (const auto& existing : node.components())
        if (&existing->type() == type) c = existing.get();
      if (!c) c = &node.addComponent(type->create());
      if (auto* e = member(cj, "enabled")) {
        if (!e->is_boolean()) failAt(cat + "/enabled", "expected true or false");
        c->setEnabled(e->get<bool>());
      }
      // Fields wait because a reference may name a node further on in the document that does not
      // exist yet.
      p.jobs.push_back({&cj, cat, c});
    }
  }
  if (auto* children = member(j, "children")) {
    if (!children->is_array()) failAt(at + "/children", "expected an array");
    for (size_t i = 0; i < children->size(); ++i) {
      const auto& ch = (*children)[i];
      const std::string chat = at + "/children/" + std::to_string(i);
      // In a node made from another template, a child named like one it already has refines
      // that child in place.
      Node* existing = nullptr;
      // With a base child "Glow", an entry named "Glow" changes that child and one named "Smoke"
      // adds a new one. An entry with "use" is a copy of its own and is added even if the name
      // matches.
      if (refine && ch.is_object() && !member(ch, "use"))
        if (auto* n = member(ch, "name"); n && n->is_string()) existing = node.findChild(n->get<std::string>());
      if (existing)
        applyNode(ch, chat, *existing, p, true);
      else
        makeNode(ch, chat, &node, p);
    }
  }
}

// Second pass: reads the queued fields in document order, a node's components before those of its
// children, with the whole tree in place for path lookups.
void SceneData::fill(Pending& p) {
  if (p.state != Pending::State::Structured) return;
  p.state = Pending::State::Filling;
  std::vector<std::function<void()>> checks;
  Resolver resolver(*this, p, checks);
  for (const auto& job : p.jobs) {
    const TypeInfo& type = job.component->type();
    for (auto& [key, value] : job.json->items()) {
      // Both were dealt with when the component was made.
      if (key == "type" || key == "enabled") continue;
      const FieldInfo* f = type.field(key);
      if (!f) {
        // Lists the type's fields in the message, so that a misspelt key can be put right from the
        // message alone.
        std::string known;
        for (const FieldInfo* k : type.allFields()) known += (known.empty() ? "" : ", ") + k->name;
        failAt(job.at + "/" + key, "unknown field of " + type.name + " (fields: " + known + ")");
      }
      try {
        f->read(*job.component, value, resolver);
      } catch (const DataError& e) {
        failAt(job.at + "/" + key, e.what());
      } catch (const nlohmann::json::exception& e) {
        failAt(job.at + "/" + key, e.what());
      }
    }
  }
  for (auto& check : checks) {
    try {
      check();
    } catch (const DataError& e) {
      // By now the field that queued the check is no longer known, so the fault is placed at the
      // template, or at "/" for a scene.
      failAt(p.pointer.empty() ? "/" : p.pointer, e.what());
    }
  }
  // The jobs point into the document released next, so they go first.
  p.jobs.clear();
  // The template's node tree holds everything its document said; templates made from it later
  // clone that tree, so the document is let go.
  p.json = nlohmann::json();
  p.state = Pending::State::Done;
}

// Null for an unknown id and also for a template not yet filled, so callers never get a half-read
// tree.
Node* SceneData::findTemplate(const std::string& id) const {
  auto it = byId_.find(id);
  return it == byId_.end() || it->second->state != Pending::State::Done ? nullptr : it->second->root;
}

// Sorted, as the map is ordered by id; it lists what is registered, whatever its state.
std::vector<std::string> SceneData::templateIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, p] : byId_) ids.push_back(id);
  return ids;
}

bool SceneData::loadScene(int index) {
  // Looked up before anything is cleared, so an unknown index leaves the live scene as it was.
  auto it = scenes_.find(index);
  if (it == scenes_.end()) {
    error_ = "no scene " + std::to_string(index);
    return false;
  }
  world_.clearScene();
  if (world_.tracing()) world_.trace("scene", {{"index", index}});
  // The holder's children are copied without a parent, and the stored tree stays as the source for
  // the next load of the same scene.
  world_.instantiateChildren(*it->second, nullptr);
  return true;
}

}  // namespace fw
