/*
 * Pulses a loading label while a sequence waits one second, starts a scene load and then polls it
 * once per frame until it is done. `start` sets `loadScene`, which lets `update` animate the
 * label.
 */
#include "shell/scene_loader.h"

#include <algorithm>
#include <cmath>

#include "platform/core/app_control.h"
#include "platform/core/scene_loading.h"
#include "platform/scene/world.h"

namespace fw {

void SceneLoader::reflect(TypeBuilder<SceneLoader>& t) {
  t.base<Component>();
  t.field("loadScene", &SceneLoader::loadScene);
  t.field("loadingText", &SceneLoader::loadingText);
}

void SceneLoader::onCreate() {
  if (AppControl* app = world().service<AppControl>()) app->setTargetFrameRate(60);
}

void SceneLoader::start() {
  loadScene = true;
  if (UiText* label = loadingText.get()) label->text = "LOADING";
  startSequence("LoadNewScene", LoadNewScene());
}

Sequence SceneLoader::LoadNewScene() {
  co_await seconds(1.0);
  SceneLoading* loading = world().service<SceneLoading>();
  if (!loading) co_return;
  const std::shared_ptr<const SceneLoadOperation> load = loading->loadSceneAsync(1);
  while (load && !load->isDone()) co_await nextFrame();
}

float SceneLoader::pulseOpacity(double t) {
  // Folds time into a two-second cycle, from which the next line makes a triangle: t = 2.5 gives r
  // = 0.5 and opacity 0.5, t = 3 full opacity, t = 4 none.
  const double r = std::clamp(t - 2.0 * std::floor(t / 2.0), 0.0, 2.0);
  return float(1.0 - std::abs(r - 1.0));
}

void SceneLoader::update() {
  if (!loadScene) return;
  if (UiText* label = loadingText.get()) label->color.a = pulseOpacity(time());
}

}  // namespace fw
