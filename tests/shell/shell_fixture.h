/*
 * Builds the scene that the shell tests share and hands out raw pointers into it. The constructor
 * makes the templates and button prefab first, then the rig, ads and panels, and last Menu and
 * Show, whose fields point at what came before. No frame runs here, so a test must step the world,
 * or call start() itself, before it relies on what a component does at its start.
 */
#pragma once
#include <gtest/gtest.h>

#include "ads/em_ads.h"
#include "game_world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect.h"
#include "shell/menu.h"
#include "shell/pyrotechnics.h"
#include "shell/show.h"

namespace fw::test {

// The main scene in small: a menu with its panels, two catalog pages, a camera rig, the
// advertising controller and show mode, plus `items` item templates.
class ShellFixture : public testing::Test {
 protected:
  // The name becomes part of the temporary preferences folder. The default of 8 items fills one
  // page of six and starts a second.
  explicit ShellFixture(const std::string& name, int items = 8) : game(name) {
    World& w = game.world;
    for (int i = 0; i < items; ++i) {
      Node& t = w.createTemplateNode("Item" + std::to_string(i));
      Pyrotechnics& p = t.add<Pyrotechnics>();
      // Values grow with the index so that a test can tell which template a copy came from: item 4
      // has height 4.5, angle 24 and start distance -14.
      p._height = 0.5f + float(i);
      p.StartAngle = 20.0f + float(i);
      p._startDistance = -10.0f - float(i);
      p._minDistance = -4.0f;
      p._maxDistance = -25.0f;
      p.AutoZoom = true;
      p._sprite = std::make_shared<Picture>(Picture{"item" + std::to_string(i), "item" + std::to_string(i)});
      templates.push_back(&p);
    }
    Node& prefab = w.createTemplateNode("Button");
    prefab.add<UiRect>();
    prefab.add<UiImage>();
    prefab.add<UiButton>();

    Node& rigNode = w.createNode("Rig");
    w.createNode("Main Camera", &rigNode).add<Camera>();
    rig = &rigNode.add<CameraController>();
    rig->Cam = rigNode.child(0)->get<Camera>();
    for (int i = 0; i < 2; ++i) rig->LupaImage.push_back(&w.createNode("Lupa" + std::to_string(i)).add<UiImage>());
    ads = &w.createNode("Ads").add<EmAds>();

    Node& canvas = w.createNode("Canvas");
    menuPanel = &w.createNode("MenuPanel", &canvas);
    gamePanel = &w.createNode("GamePanel", &canvas);
    showPanel = &w.createNode("ShowPanel", &canvas);
    // Start as if the menu were open: the game and show panels are hidden, and so are both
    // sub-menus.
    gamePanel->setActive(false);
    showPanel->setActive(false);
    mainMenu = &w.createNode("MainMenu", menuPanel);
    singleMenu = &w.createNode("SingleMenu", menuPanel);
    mrtMenu = &w.createNode("MrtMenu", menuPanel);
    singleMenu->setActive(false);
    mrtMenu->setActive(false);
    content = &w.createNode("Content", singleMenu);
    content->add<UiRect>();
    for (int p = 0; p < 2; ++p) w.createNode("Page" + std::to_string(p), content).add<UiRect>();
    autoZoomImage = &w.createNode("AutoZoom", gamePanel).add<UiImage>();
    azOn = std::make_shared<Picture>(Picture{"az_on", "az_on"});
    azOff = std::make_shared<Picture>(Picture{"az_off", "az_off"});

    Node& menuNode = w.createNode("Menu");
    menu = &menuNode.add<Menu>();
    menu->MenuPanel = menuPanel;
    menu->GamePanel = gamePanel;
    menu->ShowPanel = showPanel;
    menu->MainMenu = mainMenu;
    menu->SingleMenu = singleMenu;
    menu->MrtMenu = mrtMenu;
    // Same order as templates, so CreatePyro(i) and templates[i] mean the same entry.
    for (Pyrotechnics* p : templates) menu->PyroList.push_back(p);
    menu->ButtonPrefab = &prefab;
    menu->Content = content;
    for (int k = 0; k < 6; ++k) menu->ButtonsPos.push_back({100.0f * float(k), 50.0f});
    menu->Camera = rig;
    menu->AutoZoomButton = autoZoomImage;
    menu->AutoZoomOn = azOn;
    menu->AutoZoomOff = azOff;
    menu->Ads = ads;

    Node& showNode = w.createNode("Show");
    show = &showNode.add<Show>();
    for (Pyrotechnics* p : templates) show->Pyrotechnics.push_back(p);
    // A 3 x 3 grid, 10 apart and centred on the origin, x running fastest: cell 0 is (-10, -10),
    // cell 4 is (0, 0), cell 6 is (-10, 10).
    for (int c = 0; c < 9; ++c) show->PyroPos.push_back({float(c % 3) * 10.0f - 10.0f, float(c / 3) * 10.0f - 10.0f});
    show->ButtonPrefab = &prefab;
    show->ScrollContent = &w.createNode("Strip", showPanel).add<UiGroup>();
  }

  // The world lists templates among its components too, so they are filtered out and only placed
  // items count.
  std::vector<Node*> itemsInScene() const {
    std::vector<Node*> out;
    for (Pyrotechnics* p : game.world.componentsOf<Pyrotechnics>())
      if (!p->node().isTemplate()) out.push_back(&p->node());
    return out;
  }

  // Owns the world that the pointers below lead into; they are borrowed and must not be deleted or
  // used after it is gone.
  GameWorld game;
  std::vector<Pyrotechnics*> templates;
  CameraController* rig = nullptr;
  EmAds* ads = nullptr;
  Menu* menu = nullptr;
  Show* show = nullptr;
  Node *menuPanel, *gamePanel, *showPanel, *mainMenu, *singleMenu, *mrtMenu, *content;
  UiImage* autoZoomImage = nullptr;
  PicturePtr azOn, azOff;
};

}  // namespace fw::test
