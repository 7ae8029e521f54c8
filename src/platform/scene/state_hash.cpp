/*
 * Folds the clock and then the node trees, depth first, into one 64-bit FNV-1a value. The order of
 * siblings and components matters, and inactive nodes count as well.
 */
#include "platform/scene/state_hash.h"

#include <cstring>
#include <string_view>

#include "platform/scene/world.h"

namespace fw {
namespace {
struct Fnv {
  uint64_t h = 0xcbf29ce484222325ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 0x100000001b3ull;
    }
  }
  void str(std::string_view s) {
    bytes(s.data(), s.size());
    // The closing zero byte keeps neighbours apart: without it "ab" then "c" would hash like "a"
    // then "bc".
    bytes("\0", 1);
  }
  // Hashes the raw bytes, so a type with padding or pointers would make equal states differ.
  template <class T>
  void pod(const T& v) {
    bytes(&v, sizeof v);
  }
};

void hashNode(Fnv& f, const Node& n) {
  f.str(n.name());
  f.str(n.tag());
  f.pod(n.activeSelf());
  f.pod(n.localPosition());
  f.pod(n.localRotation());
  f.pod(n.localScale());
  for (const auto& c : n.components()) {
    if (!c->alive()) continue;
    f.str(c->type().name);
    f.pod(c->enabled());
    f.pod(c->runtimeStateHash());
    for (const FieldInfo* field : c->type().allFields()) {
      f.str(field->name);
      f.str(field->write(*c).dump());
    }
  }
  for (size_t i = 0; i < n.childCount(); ++i) hashNode(f, *n.child(i));
}
}  // namespace

uint64_t stateHash(const World& world) {
  Fnv f;
  f.pod(world.clock().time());
  f.pod(world.clock().frameCount());
  for (const auto& root : world.roots()) hashNode(f, *root);
  return f.h;
}

}  // namespace fw
