#pragma once
#include <memory>

namespace fw {

// Base of everything a reference can point at (nodes, components). A destroyed object is
// marked dead before it is freed, and every Ref to it then reads as empty.
class Object {
 public:
  Object() : alive_(std::make_shared<bool>(true)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { *alive_ = false; }

  bool alive() const { return *alive_; }
  const std::shared_ptr<bool>& aliveToken() const { return alive_; }

 protected:
  void markDead() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

// A weak reference that reads as empty once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), alive_(p ? p->aliveToken() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return (ptr_ && *alive_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  // The target as stored, even if dead: only for remapping clones.
  T* raw() const { return ptr_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace fw
