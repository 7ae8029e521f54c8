/*
 * Holds delayed method calls and suspended coroutines until the world clock reaches them, then
 * runs both in one pass per frame. Queued entries carry their owner's alive token, which is tested
 * before the owner pointer is used. New work may be queued while the pass runs, so both loops work
 * on what was there when they began.
 */
#include "platform/scene/scheduler.h"

#include <algorithm>

#include "platform/scene/component.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {
namespace {
// Running time is a sum of frame times; a wait that lands on a frame boundary must not slip a
// frame because of rounding.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

Scheduler::~Scheduler() = default;

void Scheduler::invoke(Component& owner, std::string method, double delay) {
  calls_.push_back({&owner, owner.aliveToken(), std::move(method), world_.clock().time() + delay, nextOrder_++});
}

void Scheduler::start(Component& owner, std::string name, Sequence seq) {
  if (world_.tracing()) world_.trace("sequence", {{"name", name}, {"path", owner.node().path()}});
  Running r{&owner, owner.aliveToken(), std::move(name), std::move(seq), 0.0, 0};
  if (arm(r)) sequences_.push_back(std::move(r));
}

bool Scheduler::arm(Running& r) {
  if (r.seq.done()) return false;
  // Both kinds of wait resume in the next frame at the earliest: a wait of 0 seconds armed in
  // frame 10 gets resumeFrame 11, so a looping sequence cannot spin within one pass.
  const SequenceWait w = r.seq.pendingWait();
  if (w.kind == SequenceWait::Kind::Seconds) {
    r.resumeAt = world_.clock().time() + w.seconds;
    r.resumeFrame = world_.clock().frameCount() + 1;
  } else {
    r.resumeAt = world_.clock().time();
    r.resumeFrame = world_.clock().frameCount() + 1;
  }
  return true;
}

void Scheduler::runDue() {
  const double now = world_.clock().time();
  const uint64_t frame = world_.clock().frameCount();

  std::vector<Call> due;
  // Calls of dead owners leave the queue here too and are skipped below. Taking the batch out
  // first lets a called method invoke again: that call lands in calls_ and waits for the next
  // pass, even with no delay.
  auto split = std::stable_partition(calls_.begin(), calls_.end(),
                                     [&](const Call& c) { return !(c.due <= now + kTimeEpsilon) && *c.alive; });
  std::move(split, calls_.end(), std::back_inserter(due));
  calls_.erase(split, calls_.end());
  std::sort(due.begin(), due.end(),
            [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (const Call& c : due) {
    if (!*c.alive) continue;
    if (world_.tracing()) world_.trace("call", {{"method", c.method}, {"path", c.owner->node().path()}});
    c.owner->call(c.method);
  }

  const size_t count = sequences_.size();
  std::vector<bool> finished(count, false);
  for (size_t i = 0; i < count; ++i) {
    Running& r = sequences_[i];
    if (!*r.alive) {
      finished[i] = true;
      continue;
    }
    const bool ready = r.seq.pendingWait().kind == SequenceWait::Kind::Seconds ? r.resumeAt <= now + kTimeEpsilon
                                                                               : r.resumeFrame <= frame;
    if (!ready || r.resumeFrame > frame) continue;
    // Resuming may start other sequences and reallocate sequences_, so the coroutine runs from a
    // local and the entry is looked up again by index afterwards.
    Sequence seq = std::move(sequences_[i].seq);
    {
      World::Acting acting(world_, *r.owner);
      seq.resume();
    }
    Running& again = sequences_[i];
    again.seq = std::move(seq);
    if (!*again.alive || !arm(again)) finished[i] = true;
  }
  // Closes the gaps in order and keeps entries added during the pass: with three at the start, the
  // second finished and one added, indexes 0, 2 and 3 become 0, 1 and 2.
  size_t w = 0;
  for (size_t i = 0; i < sequences_.size(); ++i) {
    if (i < count && finished[i]) continue;
    if (w != i) sequences_[w] = std::move(sequences_[i]);
    ++w;
  }
  sequences_.resize(w);
}

int Scheduler::pendingCallsOf(const Component& owner, const std::string& method) const {
  int n = 0;
  for (const Call& c : calls_)
    if (c.owner == &owner && *c.alive && c.method == method) ++n;
  return n;
}

}  // namespace fw
