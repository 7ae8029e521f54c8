#pragma once
#include "platform/scene/component.h"
#include "platform/scene/sequence.h"
#include "platform/ui/ui_text.h"

namespace fw {

// The loader scene's controller: fixes the frame rate for the whole run, pulses a "LOADING"
// label, and one second after its first frame asks for the main scene (scene 1), then waits
// frame by frame until the load is done.
class SceneLoader : public Component {
  FW_COMPONENT(SceneLoader)
 public:
  bool loadScene = false;
  Ref<UiText> loadingText;

  void onCreate() override;
  void start() override;
  void update() override;

  // The label's opacity at running time t: a triangle wave, 0 at even seconds, 1 at odd ones.
  static float pulseOpacity(double t);

 private:
  Sequence LoadNewScene();
};

}  // namespace fw
