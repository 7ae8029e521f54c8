#pragma once
// Reflection declared once beside each component type: its name, its base, its fields by their
// scene-data names and the methods that may be called by name (delayed calls, editor-wired
// events, scripts). The loader, cloning, the tests and the inspector all read it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/arg.h"
#include "platform/scene/field_traits.h"

namespace fw {

class Component;

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&, RefResolver&)> read;
  std::function<nlohmann::json(const Component&)> write;
  std::function<void(Component&, const Component&)> copy;
  std::function<void(Component&, const CloneMap&)> remap;  // empty for plain values
};

using MethodFn = std::function<void(Component&, const Arg&)>;

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;  // this type's own, in declaration order
  std::unordered_map<std::string, MethodFn> methods;
  std::unordered_map<std::string, ArgKind> methodArgs;  // what each method takes
  // A node with a component of this type (or of a derived one) owns the clones it makes.
  bool ownsClones = false;

  // True for this type and for every type derived from `typeName`.
  bool isA(std::string_view typeName) const;
  // Looks in this type, then its bases.
  const FieldInfo* field(std::string_view fieldName) const;
  const MethodFn* method(std::string_view methodName) const;
  // The argument the method takes; None also when there is no such method.
  ArgKind methodArg(std::string_view methodName) const;
  // Fields of the bases first, then this type's.
  std::vector<const FieldInfo*> allFields() const;
  // This type or one of its bases owns clones.
  bool makesCloneOwner() const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class B>
  void base();
  // Clones made while a component of this type (or of a clone it owns) runs are destroyed
  // with its node.
  void ownsClones() { info_.ownsClones = true; }

  template <class C, class M>
  void field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](Component& c, const nlohmann::json& j, RefResolver& r) {
      FieldTraits<M>::read(static_cast<T&>(c).*member, j, r);
    };
    f.write = [member](const Component& c) { return FieldTraits<M>::write(static_cast<const T&>(c).*member); };
    f.copy = [member](Component& dst, const Component& src) {
      static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
    };
    if constexpr (requires(M& m, const CloneMap& cm) { FieldTraits<M>::remap(m, cm); }) {
      f.remap = [member](Component& c, const CloneMap& m) { FieldTraits<M>::remap(static_cast<T&>(c).*member, m); };
    }
    info_.fields.push_back(std::move(f));
  }

  // Methods callable by name: no argument, or one int, float, bool or string argument.
  template <class C>
  void method(const std::string& name, void (C::*fn)()) {
    info_.methodArgs[name] = ArgKind::None;
    info_.methods[name] = [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); };
  }
  template <class C>
  void method(const std::string& name, void (C::*fn)(int)) {
    info_.methodArgs[name] = ArgKind::Int;
    info_.methods[name] = [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(argToInt(a)); };
  }
  template <class C>
  void method(const std::string& name, void (C::*fn)(float)) {
    info_.methodArgs[name] = ArgKind::Float;
    info_.methods[name] = [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(argToFloat(a)); };
  }
  template <class C>
  void method(const std::string& name, void (C::*fn)(bool)) {
    info_.methodArgs[name] = ArgKind::Bool;
    info_.methods[name] = [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(argToBool(a)); };
  }
  template <class C>
  void method(const std::string& name, void (C::*fn)(const std::string&)) {
    info_.methodArgs[name] = ArgKind::String;
    info_.methods[name] = [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(argToString(a)); };
  }

 private:
  TypeInfo& info_;
};

// The reflection of T, built on first use from T::kTypeName and T::reflect.
template <class T>
const TypeInfo& typeOf() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = T::kTypeName;
    if constexpr (!std::is_abstract_v<T>) i.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(i);
    T::reflect(b);
    return i;
  }();
  return info;
}

template <class T>
template <class B>
void TypeBuilder<T>::base() {
  static_assert(std::is_base_of_v<B, T>);
  info_.base = &typeOf<B>();
}

// Name-to-type table that the scene loader uses to make components.
class TypeRegistry {
 public:
  template <class T>
  void add() {
    const TypeInfo& t = typeOf<T>();
    types_[t.name] = &t;
  }
  const TypeInfo* find(std::string_view name) const;

 private:
  std::unordered_map<std::string, const TypeInfo*> types_;
};

// Declares a component type's reflection hooks inside its class body.
#define FW_COMPONENT(Type)                                                            \
 public:                                                                              \
  static constexpr const char* kTypeName = #Type;                                     \
  const ::fw::TypeInfo& type() const override { return ::fw::typeOf<Type>(); }        \
  static void reflect(::fw::TypeBuilder<Type>& t);                                    \
                                                                                      \
 private:

}  // namespace fw
