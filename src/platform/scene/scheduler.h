#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/sequence.h"

namespace fw {

class Component;
class World;

// Delayed calls by method name and timed sequences. Both belong to a component and are
// dropped when it is destroyed. Run once per frame, after the per-frame steps: first the
// delayed calls that have come due, in order of due time then of scheduling, then the
// sequences whose wait has passed, in order of starting.
class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();

  void invoke(Component& owner, std::string method, double delay);
  void start(Component& owner, std::string name, Sequence seq);
  void runDue();

  size_t pendingCalls() const { return calls_.size(); }
  size_t runningSequences() const { return sequences_.size(); }
  // How many calls of `method` on `owner` are pending (for inspection and tests).
  int pendingCallsOf(const Component& owner, const std::string& method) const;

 private:
  struct Call {
    Component* owner;
    std::shared_ptr<bool> alive;
    std::string method;
    double due;
    uint64_t order;
  };
  struct Running {
    Component* owner;
    std::shared_ptr<bool> alive;
    std::string name;
    Sequence seq;
    double resumeAt;
    uint64_t resumeFrame;
  };
  // Sets the resume point of a sequence from the wait it stopped at; false if it has ended.
  bool arm(Running& r);

  World& world_;
  std::vector<Call> calls_;
  std::vector<Running> sequences_;
  uint64_t nextOrder_ = 0;
};

}  // namespace fw
