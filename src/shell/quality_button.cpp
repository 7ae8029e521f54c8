/*
 * Switches adaptive quality on and off from one button and keeps the label and the stored choice
 * in step with it. Where the service is absent the button hides itself and `Toggle` does nothing.
 */
#include "shell/quality_button.h"

#include "platform/core/adaptive_quality.h"
#include "platform/scene/world.h"
#include "platform/storage/preferences.h"

namespace fw {

void QualityButton::reflect(TypeBuilder<QualityButton>& t) {
  t.base<Component>();
  t.field("Label", &QualityButton::Label);
  t.method("Toggle", &QualityButton::Toggle);
}

void QualityButton::start() { showSetting(); }

void QualityButton::Toggle() {
  AdaptiveQuality* quality = world().service<AdaptiveQuality>();
  if (!quality) return;
  quality->setActive(!quality->active());
  // Stores what the controller reports after the switch, not what was asked of it; the label reads
  // the same state.
  if (Preferences* prefs = world().service<Preferences>()) prefs->setInt(kPreferenceKey, quality->active() ? 1 : 0);
  if (world().tracing()) world().trace("quality_setting", {{"auto", quality->active()}});
  showSetting();
}

void QualityButton::showSetting() {
  const AdaptiveQuality* quality = world().service<AdaptiveQuality>();
  // Without a controller (a build or run that has none) there is nothing to choose.
  node().setActive(quality != nullptr);
  if (UiText* label = Label.get()) label->text = quality && quality->active() ? "QUALITY: AUTO" : "QUALITY: FULL";
}

}  // namespace fw
