#include "shell/fps.h"

#include <string>

#include "platform/scene/world.h"

namespace fw {

void FPS::reflect(TypeBuilder<FPS>& t) {
  t.base<Component>();
  t.field("text", &FPS::text);
  t.field("avgFrameRate", &FPS::avgFrameRate);
}

void FPS::update() {
  const double seconds = time();
  if (seconds > 0.0) avgFrameRate = int(float(world().clock().frameCount()) / float(seconds));
  if (UiText* label = text.get()) label->text = std::to_string(avgFrameRate) + " FPS";
}

}  // namespace fw
