#include "shell/menu.h"

#include <algorithm>
#include <cmath>

#include "ads/em_ads.h"
#include "platform/core/app_control.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/storage/preferences.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"
#include "shell/pyrotechnics.h"

namespace fw {
namespace {
constexpr const char* kAutoZoomKey = "AZ";
}

void Menu::reflect(TypeBuilder<Menu>& t) {
  t.base<Component>();
  t.field("MenuPanel", &Menu::MenuPanel);
  t.field("GamePanel", &Menu::GamePanel);
  t.field("ShowPanel", &Menu::ShowPanel);
  t.field("MainMenu", &Menu::MainMenu);
  t.field("SingleMenu", &Menu::SingleMenu);
  t.field("MrtMenu", &Menu::MrtMenu);
  t.field("PyroList", &Menu::PyroList);
  t.field("ButtonPrefab", &Menu::ButtonPrefab);
  t.field("Content", &Menu::Content);
  t.field("ButtonsPos", &Menu::ButtonsPos);
  t.field("Camera", &Menu::Camera);
  t.field("PyroObj", &Menu::PyroObj);
  t.field("AutoZoom", &Menu::AutoZoom);
  t.field("AutoZoomButton", &Menu::AutoZoomButton);
  t.field("OtherAutoZoomButtons", &Menu::OtherAutoZoomButtons);
  t.field("AutoZoomOn", &Menu::AutoZoomOn);
  t.field("AutoZoomOff", &Menu::AutoZoomOff);
  t.field("Ads", &Menu::Ads);
  t.field("PyroNames", &Menu::PyroNames);
  t.field("PyroInfo", &Menu::PyroInfo);
  t.method("GoSubMenu", &Menu::GoSubMenu);
  t.method("GoMainMenu", &Menu::GoMainMenu);
  t.method("CreatePyro", &Menu::CreatePyro);
  t.method("GoShow", &Menu::GoShow);
  t.method("GoMenu", &Menu::GoMenu);
  t.method("AutoZoomEvent", &Menu::AutoZoomEvent);
  t.method("ExitApp", &Menu::ExitApp);
}

void Menu::setShown(const Ref<Node>& panel, bool shown) {
  if (Node* n = panel.get()) n->setActive(shown);
}

// A button without that child, or whose child has no text component, is left as it is.
void Menu::setLabel(Node& button, const char* child, const std::string& text) {
  if (Node* n = button.find(child))
    if (UiText* label = n->get<UiText>()) label->text = text;
}

void Menu::start() {
  // Without a stored key the field keeps its value; a stored number other than 1 reads as off.
  if (Preferences* prefs = world().service<Preferences>(); prefs && prefs->hasKey(kAutoZoomKey))
    AutoZoom = prefs->getInt(kAutoZoomKey) == 1;
  showAutoZoomSetting();

  Node* content = Content.get();
  Node* prefab = ButtonPrefab.get();
  if (!content || !prefab) return;
  for (size_t p = 0; p < content->childCount(); ++p) {
    for (int k = 0; k < kButtonsPerPage; ++k) {
      // Entries are numbered through all pages, so button 3 of page 2 is entry 2 * 6 + 3 = 15. A
      // gap in `PyroList` leaves its place empty instead of moving later items up.
      const size_t entry = p * kButtonsPerPage + size_t(k);
      // A short catalog leaves the rest of its last page empty.
      if (entry >= PyroList.size() || !PyroList[entry] || size_t(k) >= ButtonsPos.size()) continue;
      Node& button = world().instantiateUnder(*prefab, content->child(p));
      if (UiRect* rect = button.get<UiRect>()) rect->anchoredPosition = ButtonsPos[size_t(k)];
      if (UiImage* img = button.getInChildren<UiImage>()) img->picture = PyroList[entry]->_sprite;
      // The name and info lists may be shorter than `PyroList`; the button then gets an empty
      // label.
      setLabel(button, "Name", entry < PyroNames.size() ? PyroNames[entry] : std::string());
      setLabel(button, "Info", entry < PyroInfo.size() ? PyroInfo[entry] : std::string());
      if (UiButton* b = button.getInChildren<UiButton>()) {
        // The listener holds a `Ref` and tests it at tap time rather than keeping a bare `this`;
        // `entry` is captured by value because the loop is long over by then.
        Ref<Menu> self(this);
        b->addListener([self, entry] {
          if (Menu* m = self.get()) m->CreatePyro(int(entry));
        });
      }
    }
  }
}

void Menu::GoSubMenu(int i) {
  setShown(MainMenu, false);
  if (i == 1) setShown(MrtMenu, true);
  if (i == 0) setShown(SingleMenu, true);
}

void Menu::GoMainMenu(int i) {
  if (i == 1) setShown(MrtMenu, false);
  if (i == 0) setShown(SingleMenu, false);
  setShown(MainMenu, true);
}

void Menu::CreatePyro(int i) {
  if (i < 0 || size_t(i) >= PyroList.size() || !PyroList[size_t(i)]) return;
  const Pyrotechnics& entry = *PyroList[size_t(i)];
  Node& clone = world().instantiate(entry.node(), {0.0f, entry._height, 0.0f}, glm::quat(1, 0, 0, 0));
  Pyrotechnics* item = clone.get<Pyrotechnics>();
  PyroObj = item;
  PyroIndex = i;
  CameraController* rig = Camera.get();
  if (rig) {
    rig->TargetLupa = 0;
    rig->SidewaysZoom = item->SidewaysZoom;
    rig->DefaultPos(item->StartAngle, 10.0f, 75.0f, item->_startDistance, item->_minDistance, item->_maxDistance,
                    item->_height, item->CamFarMode, item->ViewPos, item->ZoomMin, item->ZoomMax,
                    item->FarStartAngle, item->FarAngleClampMin);
  }
  item->CamContr = rig;
  pyroWantsZoom_ = item->AutoZoom;
  if (!AutoZoom) item->AutoZoom = false;
  GoGame();
}

void Menu::GoGame() {
  setShown(MenuPanel, false);
  setShown(GamePanel, true);
  if (CameraController* rig = Camera.get()) {
    rig->Enabled = true;
    rig->TargetLupa = 0;
  }
}

Menu::ShowView Menu::nearShowView(const fw::Camera* cam) {
  // Upright, the show's width sets the distance: 105 units hold the nine cells' bursts across a
  // 9:16 screen, seen level from 10 units up. A wider view comes in as far as it keeps that width
  // in sight, down to 82 units, where the height of the bursts sets the limit; coming in, it
  // looks up by up to 5 degrees, so the highest bursts still fit under the top edge while the
  // cells stand just above the item strip instead of halfway up the ground. The far view, which
  // looks up 8 degrees upright, looks up 3 degrees less there, so that the cells stay above the
  // strip in it too.
  constexpr float kEye = 10.0f, kUpright = 105.0f, kNearest = 82.0f, kTilt = -5.0f;
  constexpr float kFarUpright = 352.0f, kFarSideways = 355.0f;
  const float uprightTanHalfH = std::tan(glm::radians(60.0f) * 0.5f) * (9.0f / 16.0f);
  const float tanHalfH = cam ? std::tan(glm::radians(cam->fieldOfView) * 0.5f) * cam->aspect() : uprightTanHalfH;
  if (!(tanHalfH > uprightTanHalfH)) return {0.0f, kUpright, kEye, kFarUpright};
  const float distance = std::max(kNearest, kUpright * uprightTanHalfH / tanHalfH);
  const float share = (kUpright - distance) / (kUpright - kNearest);
  const float pitch = kTilt * share;
  // The camera swings round the pivot: the pivot rises as the view tilts up, so that the eye
  // stays at its height.
  return {pitch, distance, kEye - distance * std::sin(glm::radians(pitch)),
          kFarUpright + (kFarSideways - kFarUpright) * share};
}

void Menu::GoShow() {
  setShown(MenuPanel, false);
  setShown(ShowPanel, true);
  if (CameraController* rig = Camera.get()) {
    rig->TargetLupa = 1;
    frameShow();
    rig->Enabled = true;
  }
}

void Menu::frameShow() {
  CameraController* rig = Camera.get();
  if (!rig) return;
  // Near: the nine cells' bursts in the sky above them, seen from below their height; far: the
  // whole sky over the field, the cells still apart.
  showView_ = nearShowView(rig->Cam.get());
  rig->SidewaysZoom = 1.0f;  // the show's own view follows the shape
  rig->DefaultPos(showView_.pitch, showView_.pitch, 60.0f, -showView_.distance, -55.0f, -130.0f,
                  showView_.pivotHeight, true, {0.0f, 15.0f, 110.0f}, 30.0f, 20.0f, showView_.farPitch, 315.0f);
}

void Menu::update() {
  // The screen turned (or the window changed shape) while the show is open: frame it anew for
  // the new shape, once the camera is the user's again (not while it zooms or is directed).
  const Node* panel = ShowPanel.get();
  CameraController* rig = Camera.get();
  if (!panel || !panel->activeSelf() || !rig || !rig->Enabled) return;
  if (nearShowView(rig->Cam.get()) != showView_) frameShow();
}

void Menu::GoMenu(bool Show) {
  // Slow motion and pause belong to the item and show screens.
  world().clock().setTimeScale(1.0);
  if (Show) {
    setShown(ShowPanel, false);
  } else {
    setShown(GamePanel, false);
    // The item's `onDestroy` clears the effects it left in the scene.
    if (Pyrotechnics* item = PyroObj.get()) world().destroy(item->node());
  }
  setShown(MenuPanel, true);
  if (CameraController* rig = Camera.get()) rig->Enabled = false;
  if (EmAds* ads = Ads.get()) ads->ShowAd();
}

// The setting flips first, since the icons, the stored number and the item's flag are all derived
// from it. Switching it on makes the item zoom only if it wanted to when it was placed; an item in
// show mode is left alone.
void Menu::AutoZoomEvent() {
  AutoZoom = !AutoZoom;
  showAutoZoomSetting();
  if (Preferences* prefs = world().service<Preferences>()) prefs->setInt(kAutoZoomKey, AutoZoom ? 1 : 0);
  // The item in play follows the setting at once: switched off, it no longer zooms out.
  if (Pyrotechnics* item = PyroObj.get(); item && !item->ShowMode) item->AutoZoom = AutoZoom && pyroWantsZoom_;
}

void Menu::showAutoZoomSetting() {
  const PicturePtr& icon = AutoZoom ? AutoZoomOn : AutoZoomOff;
  if (UiImage* img = AutoZoomButton.get()) img->picture = icon;
  for (const Ref<UiImage>& other : OtherAutoZoomButtons)
    if (UiImage* img = other.get()) img->picture = icon;
}

void Menu::ExitApp() {
  if (AppControl* app = world().service<AppControl>()) app->quit();
}

}  // namespace fw
