/*
 * Fills a registry with component types in one pass: a direct add for each engine and shell type,
 * then one call into each of three subsystems that add their own. The registry belongs to the
 * caller and comes in by reference, so all the additions land in the same object and nothing is
 * kept here.
 */
#include "app/all_types.h"

#include "ads/em_ads.h"
#include "app/clip_button.h"
#include "app/demo_director.h"
#include "camera/camera_controller.h"
#include "camera/director_camera.h"
#include "camera/pointer_handler.h"
#include "ignition/fitil.h"
#include "ignition/fitilold.h"
#include "platform/ads/consent_dialog_view.h"
#include "platform/ads/house_ad_view.h"
#include "platform/effects/emitter_light.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/decal.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/type_info.h"
#include "platform/sound/sound_source.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_back_key.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_scroll_rect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_text_input.h"
#include "shell/fps.h"
#include "shell/catalog_caption.h"
#include "shell/catalog_pages.h"
#include "shell/light_hint.h"
#include "shell/show_hint.h"
#include "shell/replay_offer.h"
#include "shell/menu.h"
#include "platform/ui/ui_panel_toggle.h"
#include "platform/ui/ui_row_layout.h"
#include "shell/pyrotechnics.h"
#include "shell/quality_button.h"
#include "shell/scene_loader.h"
#include "shell/show.h"
#include "shell/time_scale_button.h"

// Subsystems with many types register them through one function each.
#include "aerial/register_aerial.h"
#include "constructor/register_constructor.h"
#include "ground/register_ground.h"

namespace fw {

// The type is the only thing each add is given, as a template argument, so its header has to be
// included above. Nothing is returned, so a caller gets no result to check.
void registerAllTypes(TypeRegistry& r) {
  // Engine.
  r.add<Camera>();
  r.add<MeshRenderer>();
  r.add<PointLight>();
  r.add<Decal>();
  r.add<ParticleEmitter>();
  r.add<EmitterLight>();
  r.add<SoundSource>();
  r.add<UiRect>();
  // This type and UiSafeArea have no include of their own name; their declarations arrive through
  // the other headers above.
  r.add<UiLandscapeRect>();
  r.add<UiSafeArea>();
  r.add<UiBackKey>();
  r.add<UiImage>();
  r.add<UiText>();
  r.add<UiGroup>();
  r.add<UiButton>();
  r.add<UiCanvas>();
  r.add<Selectable>();
  r.add<UiSlider>();
  r.add<UiTextInput>();
  r.add<UiScrollRect>();
  r.add<HouseAdView>();
  r.add<ConsentDialogView>();
  // Application shell, camera, ignition, advertising.
  r.add<Pyrotechnics>();
  r.add<Menu>();
  r.add<Show>();
  r.add<CameraController>();
  r.add<DirectorCamera>();
  r.add<PointerHandler>();
  // This is the component from shell/scene_loader.h, not Application::SceneLoader, which is a
  // service that holds a pending load until the next frame.
  r.add<SceneLoader>();
  r.add<FPS>();
  r.add<fitil>();
  r.add<fitilold>();
  r.add<EmAds>();
  r.add<DemoDirector>();
  r.add<ClipButton>();
  r.add<TimeScaleButton>();
  r.add<QualityButton>();
  r.add<CatalogPages>();
  r.add<CatalogCaption>();
  r.add<LightHint>();
  r.add<ShowHint>();
  r.add<ReplayOffer>();
  // The row layout and the panel toggle are platform UI types, although they are registered among
  // the shell's.
  r.add<UiRowLayout>();
  r.add<UiPanelToggle>();
  // The same registry goes on to each subsystem, so a new aerial, ground or constructor type
  // belongs in that subsystem's function and needs no include here.
  registerAerialTypes(r);
  registerGroundTypes(r);
  registerConstructorTypes(r);
}

}  // namespace fw
