/*
 * Steps the world clock's time scale through three speeds, one per tap, and writes the nearest
 * one's label to the text, reading the scale back from the clock rather than storing an index.
 */
#include "shell/time_scale_button.h"

#include "platform/scene/world.h"

namespace fw {
namespace {

struct Speed {
  double scale;
  const char* label;
};
constexpr Speed kSpeeds[] = {{1.0, "1x"}, {0.25, "0.25x"}, {0.0, "Paused"}};

// The listed speed nearest the clock's (a scale set elsewhere shows as the nearest one).
size_t speedIndex(double scale) {
  size_t best = 0;
  // The strict comparison lets the earlier entry win a tie: 0.625 is 0.375 away from both 1 and
  // 0.25 and shows as 1x.
  for (size_t i = 1; i < std::size(kSpeeds); ++i)
    if (std::abs(kSpeeds[i].scale - scale) < std::abs(kSpeeds[best].scale - scale)) best = i;
  return best;
}

}  // namespace

void TimeScaleButton::reflect(TypeBuilder<TimeScaleButton>& t) {
  t.base<Component>();
  t.field("Label", &TimeScaleButton::Label);
  t.method("Cycle", &TimeScaleButton::Cycle);
}

void TimeScaleButton::Cycle() {
  Clock& clock = world().clock();
  // From Paused, index 2, (2 + 1) % 3 gives 0, which is 1x.
  const size_t next = (speedIndex(clock.timeScale()) + 1) % std::size(kSpeeds);
  clock.setTimeScale(kSpeeds[next].scale);
  if (world().tracing()) world().trace("time_scale", {{"scale", kSpeeds[next].scale}});
  update();
}

void TimeScaleButton::update() {
  if (UiText* label = Label.get()) label->text = kSpeeds[speedIndex(world().clock().timeScale())].label;
}

}  // namespace fw
