#pragma once
#include <functional>
#include <vector>

namespace fw {

// A list of handlers an advertising or consent object calls when something happens to it.
// A handler may clear the list, or drop the last reference to the object raising it, while it
// runs: raise works on a copy of the list.
template <class... Args>
class Notification {
 public:
  using Handler = std::function<void(Args...)>;

  void subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
  void clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }

  void raise(Args... args) const {
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) h(args...);
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace fw
