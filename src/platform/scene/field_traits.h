#pragma once
// How each kind of component field is read from scene data, copied into a clone and remapped
// so that references inside a cloned tree point at the clone's own nodes and components.
// A new field type gets a FieldTraits specialisation next to its own declaration.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/scene/data_error.h"
#include "platform/scene/object.h"

namespace fw {

class Node;
class Component;

// Resolves references written in scene data: {"node": "path"} inside the template or scene
// being read, {"template": "name"} for another template's root, {"asset": "kind:name"}.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual Node* resolveNode(const nlohmann::json& j) = 0;
  virtual std::shared_ptr<const void> resolveAsset(const std::string& kind, const std::string& name) = 0;
  // A check to run once every node and component of the file exists (it throws DataError).
  virtual void afterLoad(std::function<void()> check) { check(); }
};

// For reading plain values, which hold no references: asking it for one is a data fault.
inline RefResolver& plainValues() {
  struct None : RefResolver {
    Node* resolveNode(const nlohmann::json&) override { throw DataError("a reference is not allowed here"); }
    std::shared_ptr<const void> resolveAsset(const std::string&, const std::string&) override {
      throw DataError("an asset is not allowed here");
    }
  };
  static None none;
  return none;
}

struct CloneMap {
  std::unordered_map<const Node*, Node*> nodes;
  std::unordered_map<const Component*, Component*> components;
};

template <class T, class Enable = void>
struct FieldTraits {
  static_assert(sizeof(T) == 0, "no FieldTraits for this field type");
};

template <>
struct FieldTraits<float> {
  static void read(float& v, const nlohmann::json& j, RefResolver&) {
    if (!j.is_number()) throw DataError("expected a number");
    v = j.get<float>();
  }
  static nlohmann::json write(const float& v) { return v; }
};

template <>
struct FieldTraits<int> {
  static void read(int& v, const nlohmann::json& j, RefResolver&) {
    if (!j.is_number_integer()) throw DataError("expected an integer");
    v = j.get<int>();
  }
  static nlohmann::json write(const int& v) { return v; }
};

template <>
struct FieldTraits<bool> {
  static void read(bool& v, const nlohmann::json& j, RefResolver&) {
    if (!j.is_boolean()) throw DataError("expected true or false");
    v = j.get<bool>();
  }
  static nlohmann::json write(const bool& v) { return v; }
};

template <>
struct FieldTraits<std::string> {
  static void read(std::string& v, const nlohmann::json& j, RefResolver&) {
    if (!j.is_string()) throw DataError("expected a string");
    v = j.get<std::string>();
  }
  static nlohmann::json write(const std::string& v) { return v; }
};

template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void read(V& v, const nlohmann::json& j, RefResolver&) {
    if (!j.is_array() || int(j.size()) != N) throw DataError("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) throw DataError("expected an array of " + std::to_string(N) + " numbers");
      v[i] = j[i].get<float>();
    }
  }
  static nlohmann::json write(const V& v) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

// Enumerations are stored as their integer value.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void read(E& v, const nlohmann::json& j, RefResolver&) {
    if (!j.is_number_integer()) throw DataError("expected an integer");
    v = E(j.get<int>());
  }
  static nlohmann::json write(const E& v) { return int(v); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void read(std::vector<T>& v, const nlohmann::json& j, RefResolver& r) {
    if (!j.is_array()) throw DataError("expected an array");
    v.assign(j.size(), T{});
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<T>::read(v[i], j[i], r);
      } catch (const DataError& e) {
        throw DataError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static nlohmann::json write(const std::vector<T>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const T& e : v) a.push_back(FieldTraits<T>::write(e));
    return a;
  }
  static void remap(std::vector<T>& v, const CloneMap& m) {
    if constexpr (requires(T& t) { FieldTraits<T>::remap(t, m); })
      for (T& e : v) FieldTraits<T>::remap(e, m);
  }
};

}  // namespace fw
