/*
 * Answers reflection queries by walking from a type up its base pointers. The nearest declaration
 * wins, so a derived type can redeclare a base's field or method name.
 */
#include "platform/scene/type_info.h"

namespace fw {

bool TypeInfo::isA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

bool TypeInfo::makesCloneOwner() const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->ownsClones) return true;
  return false;
}

const MethodFn* TypeInfo::method(std::string_view methodName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->methods.find(std::string(methodName));
    if (it != t->methods.end()) return &it->second;
  }
  return nullptr;
}

// Walks the same way as method, so the kind returned belongs to the function found there.
ArgKind TypeInfo::methodArg(std::string_view methodName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->methodArgs.find(std::string(methodName));
    if (it != t->methodArgs.end()) return it->second;
  }
  return ArgKind::None;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
  // Each base is put in front: for C derived from B derived from A the chain ends as A, B, C. The
  // result points into the types' own field vectors, so those must not change while it is in use.
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
  std::vector<const FieldInfo*> out;
  for (const TypeInfo* t : chain)
    for (const FieldInfo& f : t->fields) out.push_back(&f);
  return out;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second;
}

}  // namespace fw
