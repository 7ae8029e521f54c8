/*
 * Gives the constructor tests a complete screen without any scene asset. ConstructorScreen creates
 * the nodes, hands their components to Create through its public fields and keeps pointers to the
 * widgets that tests press or inspect. ScreenFixture owns the world and the data folder; open()
 * builds a screen in that world and steps one frame, which has to happen before tests look at the
 * layout or the charge table. Closing the screens and opening another on the same folder plays a
 * restart.
 */
#pragma once
// The constructor screen in small, built in code: the panel strip with ten charge buttons, the
// charge editor (nine effect buttons wired to ChangeEffect, two colour sliders wired to the
// colour handlers, step labels), the preset panel with its plate template, the drag ghost,
// the help overlay and the magazine switch, and a per-user data folder of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "constructor/create.h"
#include "constructor/effect_button.h"
#include "constructor/zarad_button.h"
#include "constructor/zarad_copy.h"
#include "constructor/zarad_save.h"
#include "game_world.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_text_input.h"

namespace fw::test {

inline PicturePtr picture(const std::string& name) { return std::make_shared<Picture>(Picture{name, name}); }

// Builds one screen in `game`'s world; a second screen on the same folder is a restart.
struct ConstructorScreen {
  // The order matters: Create is made first because the charge buttons point back to it, and the
  // two side panels exist before the editor and preset widgets that are parented to them.
  explicit ConstructorScreen(GameWorld& game) : world(game.world) {
    World& w = world;
    Node& root = w.createNode("Create");
    create = &root.add<Create>();
    Node& strip = w.createNode("Main", &root);
    create->Main = &strip.add<UiRect>();
    group = &strip.add<UiGroup>();
    create->Zarad = &w.createNode("Zarad", &strip).add<UiRect>();
    create->Save = &w.createNode("Save", &strip).add<UiRect>();
    create->Zarad->node().setActive(false);
    create->Save->node().setActive(false);
    create->Speed = 3000.0f;  // 50 units a frame at 60 frames per second

    Node& ghost = w.createNode("Ghost", &root);
    ghostCopy = &ghost.add<ZaradCopy>();
    ghostCopy->RT = &ghost.add<UiRect>();
    ghostCopy->Eff1 = &w.createNode("Eff1", &ghost).add<UiImage>();
    ghostCopy->Eff2 = &w.createNode("Eff2", &ghost).add<UiImage>();
    create->ZC = ghostCopy;

    // Each picture is its own shared object, so tests can compare pointers to tell which effect an
    // image shows.
    for (int k = 0; k < 9; ++k) create->Effects.push_back(picture("effect" + std::to_string(k)));
    for (int k = 0; k < 10; ++k) create->Colors.push_back({0.1f * float(k), 0.5f, 1.0f - 0.1f * float(k), 1.0f});
    for (int r = 0; r < 10; ++r) {
      Node& b = w.createNode("Charge" + std::to_string(r), &strip);
      b.add<UiRect>();
      b.add<UiImage>();
      ZaradButton& zb = b.add<ZaradButton>();
      zb.Id = r;
      zb.Create = create;
      zb.Eff1 = &w.createNode("Eff1", &b).add<UiImage>();
      zb.Eff2 = &w.createNode("Eff2", &b).add<UiImage>();
      create->ZaradsList.push_back(&zb);
      buttons.push_back(&zb);
    }

    Node& editor = create->Zarad->node();
    create->ZaradS = &w.createNode("Preview1", &editor).add<UiImage>();
    create->ZaradS2 = &w.createNode("Preview2", &editor).add<UiImage>();
    create->StartInText = &w.createNode("StartIn", &editor).add<UiText>();
    create->LifeTimeText = &w.createNode("LifeTime", &editor).add<UiText>();
    for (int k = 0; k < 9; ++k) {
      Node& n = w.createNode("Effect" + std::to_string(k), &editor);
      EffectButton& eb = n.add<EffectButton>();
      eb.Img = &n.add<UiImage>();
      // The handler is named by strings and gets k as its argument, so a press on button 7 calls
      // ChangeEffect(7). Renaming the method means changing the string here too.
      eb.Click.add(root, "Create", "ChangeEffect", k);
      create->EffectButtons.push_back(&eb);
      effectButtons.push_back(&eb);
    }
    create->ColorSlider1 = &slider(editor, "Color1", "ColorChange1");
    create->ColorSlider2 = &slider(editor, "Color2", "ColorChange2");

    Node& presets = create->Save->node();
    create->SaveText = &w.createNode("Name", &presets).add<UiTextInput>();
    create->SaveScroll = &w.createNode("Plates", &presets).add<UiRect>();
    create->MessageText = &w.createNode("Message", &presets).add<UiText>();
    // The template stays outside SaveScroll, so plates() does not list it among the presets.
    Node& plate = w.createTemplateNode("Plate");
    plate.add<UiRect>();
    ZaradSave& zs = plate.add<ZaradSave>();
    zs.NameText = &w.createTemplateNode("Label", &plate).add<UiText>();
    create->SavePlate = &zs;

    create->HelpScreen = &w.createNode("Help", &root);
    create->HelpScreen->setActive(false);
    back = &w.createNode("Back").add<UiButton>();
    autoZoom = &w.createNode("AutoZoom").add<UiButton>();
    create->BackButton = back;
    create->AutoZoomButton = autoZoom;
    create->MrtImage = &w.createNode("Magazine", &root).add<UiImage>();
    create->Mrt1Button = &w.createNode("Magazine1", &root).add<UiButton>();
    create->Mrt2Button = &w.createNode("Magazine2", &root).add<UiButton>();
    create->MrtSprite = {picture("mrt0"), picture("mrt1")};
  }

  // The range 0 to 9 matches the ten entries of Colors, which lets a whole slider value serve as a
  // palette index. The handler is attached last, so nothing done while setting up the slider can
  // reach Create.
  UiSlider& slider(Node& parent, const std::string& name, const std::string& handler) {
    Node& n = world.createNode(name, &parent);
    n.add<UiRect>();
    UiSlider& s = n.add<UiSlider>();
    s.minValue = 0.0f;
    s.maxValue = 9.0f;
    s.wholeNumbers = true;
    Node& handle = world.createNode("Handle", &n);
    s.handleRect = &handle.add<UiRect>();
    handle.add<UiImage>();
    s.onValueChanged.add(create->node(), "Create", handler);
    return s;
  }

  // Plates in child order.
  std::vector<ZaradSave*> plates() const {
    // Gathered afresh on each call, since saving and deleting change the children; do not hold on
    // to the pointers across such a change.
    std::vector<ZaradSave*> out;
    Node& scroll = create->SaveScroll->node();
    for (size_t i = 0; i < scroll.childCount(); ++i) out.push_back(scroll.child(i)->get<ZaradSave>());
    return out;
  }
  // at() throws when there is no plate i, so a missing plate fails the test instead of reading
  // past the end.
  std::string plateName(size_t i) const { return plates().at(i)->NameText->text; }
  const std::string& message() const { return create->MessageText->text; }
  void save(const std::string& name) {
    create->SaveText->setText(name);
    create->AddSave();
  }

  World& world;
  Create* create = nullptr;
  UiGroup* group = nullptr;
  ZaradCopy* ghostCopy = nullptr;
  std::vector<ZaradButton*> buttons;
  std::vector<EffectButton*> effectButtons;
  UiButton* back = nullptr;
  UiButton* autoZoom = nullptr;
};

class ScreenFixture : public testing::Test {
 protected:
  // The data folder is registered here, before a test body can call open(), because the first
  // frame already loads presets from it.
  explicit ScreenFixture(const std::string& name) : game("constructor_" + name) { useDataFolder(); }

  void useDataFolder() { game.world.setService(std::make_shared<DataFolder>(dataDir())); }
  std::filesystem::path dataDir() const { return game.dir / "data"; }
  std::filesystem::path presetPath() const { return dataDir() / "FireworksSave.dat"; }
  // Builds the screen and runs its first frame (layout and preset load).
  ConstructorScreen& open() {
    // Held by unique_ptr so that the returned reference stays valid when a later open() makes the
    // vector grow.
    screens.push_back(std::make_unique<ConstructorScreen>(game));
    game.steps(1);
    return *screens.back();
  }

  // Removes every open screen from the scene, as the end of a run of the app does.
  void closeScreens() {
    // A null create marks a screen as closed, which makes a second call harmless. The entry itself
    // stays in the list, but its other pointers are not reset and must not be used afterwards.
    for (auto& s : screens)
      if (s->create) {
        game.world.destroyImmediate(s->create->node());
        s->create = nullptr;
      }
  }

  // Declared before screens, so it is destroyed after them and their World reference outlives its
  // use.
  GameWorld game;
  std::vector<std::unique_ptr<ConstructorScreen>> screens;
};

}  // namespace fw::test
