#pragma once
#include <atomic>
#include <memory>

namespace fw {

// One scene load in flight; the app sets `done` (from whichever thread does the work) once the
// new scene has replaced the old one.
struct SceneLoadOperation {
  std::atomic<bool> done{false};
  bool isDone() const { return done.load(std::memory_order_acquire); }
};

// Loading scenes by index, a World service the app provides. The load runs off the frame loop;
// callers poll the operation each frame.
class SceneLoading {
 public:
  virtual ~SceneLoading() = default;
  virtual std::shared_ptr<const SceneLoadOperation> loadSceneAsync(int sceneIndex) = 0;
};

}  // namespace fw
