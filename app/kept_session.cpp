/*
 * Turns the user's current state into JSON text and puts it back into a freshly started scene.
 * keepSession reads the menu, show and constructor from the world, leaving out a part whose
 * component is absent. restoreSession checks the version, then drives the same components: show
 * cells first, the constructor's table next, the screen last. The helpers in kept hold the node
 * paths and the field checks, so the writing and reading sides must change together.
 */
#include "app/kept_session.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "constructor/create.h"
#include "platform/core/log.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_panel_toggle.h"
#include "shell/menu.h"
#include "shell/show.h"

namespace fw {
// A named namespace: the app is compiled in unity builds beside files with the same helpers.
namespace kept {

// restoreSession turns away text with any other number, so a change to the JSON's layout or
// meaning needs a new one here.
constexpr int kVersion = 1;
constexpr const char* kConstructorPanel = "Canvas/ConstructorPanel";
constexpr const char* kConstructorScreen = "Canvas/ConstructorPanel/Create";
constexpr const char* kShowController = "Show";

bool shown(const Ref<Node>& panel) { return panel && panel->activeSelf(); }

Create* constructorScreen(World& world) {
  Node* n = world.findPath(kConstructorScreen);
  return n ? n->get<Create>() : nullptr;
}

Show* showController(World& world) {
  Node* n = world.findPath(kShowController);
  return n ? n->get<Show>() : nullptr;
}

// readConstructor matches these words and takes one it does not know as Main, so a name added here
// needs its counterpart there.
const char* panelName(Create::Panel p) {
  switch (p) {
    case Create::Panel::Charge:
      return "charge";
    case Create::Panel::Presets:
      return "presets";
    case Create::Panel::Main:
      break;
  }
  return "main";
}

// The screen in view: "constructor", "show", "item" or "menu".
std::string screenInView(World& world, const Menu& menu) {
  // The order settles which screen wins when several panels are active at once: the constructor,
  // which opens over the menu, comes before the menu's own panels.
  if (const Node* panel = world.findPath(kConstructorPanel); panel && panel->activeSelf()) return "constructor";
  if (shown(menu.ShowPanel)) return "show";
  if (shown(menu.GamePanel) && menu.PyroObj) return "item";
  return "menu";
}

// The menu's sub-menu that is open (what the back of an item or the constructor returns to):
// 0 the single items, 1 the batteries, -1 none.
int openSubMenu(const Menu& menu) { return shown(menu.SingleMenu) ? 0 : shown(menu.MrtMenu) ? 1 : -1; }

// Reads the kept constructor; nullopt when a field is missing or of the wrong kind.
std::optional<Create::Kept> readConstructor(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  Create::Kept k;
  // A missing table reads as null and fails the array check. The sizes must match the
  // constructor's own grid exactly, row by row, so the loops below index both sides within bounds.
  const nlohmann::json& rows = j.value("table", nlohmann::json());
  if (!rows.is_array() || rows.size() != k.table.size()) return std::nullopt;
  for (size_t r = 0; r < k.table.size(); ++r) {
    if (!rows[r].is_array() || rows[r].size() != k.table[r].size()) return std::nullopt;
    for (size_t c = 0; c < k.table[r].size(); ++c) {
      if (!rows[r][c].is_number_integer()) return std::nullopt;
      k.table[r][c] = rows[r][c].get<int32_t>();
    }
  }
  // A missing key takes the default given here, while a value of a type that cannot convert makes
  // value() throw, which restoreSession catches.
  k.typedName = j.value("typed", std::string());
  k.loadedName = j.value("loaded", std::string());
  k.variant = j.value("variant", false);
  const std::string panel = j.value("panel", std::string("main"));
  k.panel = panel == "charge" ? Create::Panel::Charge : panel == "presets" ? Create::Panel::Presets : Create::Panel::Main;
  k.charge = j.value("charge", 0);
  return k;
}

// Opens the constructor as its button does: over the menu, which its back button brings back.
void openConstructor(World& world) {
  if (Node* panel = world.findPath(kConstructorPanel))
    if (UiPanelToggle* toggle = panel->get<UiPanelToggle>()) toggle->Show();
}

}  // namespace kept

std::string keepSession(World& world) {
  using namespace kept;
  nlohmann::json j = {{"version", kVersion}};
  if (Menu* menu = world.findComponent<Menu>()) {
    j["screen"] = screenInView(world, *menu);
    j["submenu"] = openSubMenu(*menu);
    if (j["screen"] == "item") j["item"] = menu->PyroIndex;
  }
  if (const Show* show = showController(world)) {
    nlohmann::json cells = nlohmann::json::array();
    for (int c = 0; c < Show::kCells; ++c) cells.push_back(show->placedItem(c));
    j["show"] = cells;
  }
  if (const Create* create = constructorScreen(world)) {
    const Create::Kept k = create->kept();
    j["constructor"] = {{"table", k.table}, {"typed", k.typedName}, {"loaded", k.loadedName}, {"variant", k.variant},
                        {"panel", panelName(k.panel)}, {"charge", k.charge}};
  }
  return j.dump();
}

bool restoreSession(World& world, const std::string& text) {
  using namespace kept;
  // Parsing without exceptions gives a discarded value for malformed text, which is not an object
  // and so fails the next check.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("version") || j["version"] != kVersion) {
    logWarning("what was kept from before the restart cannot be read; the app starts afresh");
    return false;
  }
  try {
    Menu* menu = world.findComponent<Menu>();
    Show* show = showController(world);
    Create* create = constructorScreen(world);
    int placed = 0;
    // The loop stops at the shorter of the two lengths, so a list of another size fills only the
    // cells it covers.
    if (const nlohmann::json& cells = j.value("show", nlohmann::json()); show && cells.is_array())
      for (int c = 0; c < Show::kCells && size_t(c) < cells.size(); ++c) {
        show->placeOnCell(c, cells[size_t(c)].get<int>());
        // Reading the cell back counts what the show really holds: a cell that reads negative has
        // no item and adds nothing.
        placed += show->placedItem(c) >= 0 ? 1 : 0;
      }
    bool table = false;
    if (create && j.contains("constructor")) {
      const std::optional<Create::Kept> k = readConstructor(j["constructor"]);
      if (k) create->restore(*k);
      else
        logWarning("the constructor's table kept from before the restart cannot be read; it starts afresh");
      table = k.has_value();
    }
    const std::string screen = j.value("screen", std::string("menu"));
    if (menu) {
      // The sub-menu is opened before the screen, so that going back from an item or the
      // constructor returns to it. With -1 or another number no sub-menu is opened.
      if (const int sub = j.value("submenu", -1); sub == 0 || sub == 1) menu->GoSubMenu(sub);
      if (screen == "constructor") openConstructor(world);
      if (screen == "show") menu->GoShow();
      if (screen == "item") menu->CreatePyro(j.value("item", -1));
    }
    logInfo("put back from before the restart: the " + screen + " screen, " + std::to_string(placed) +
            " of the show's items" + (table ? " and the constructor's table" : ""));
  } catch (const nlohmann::json::exception& e) {
    logWarning(std::string("what was kept from before the restart is not all there: ") + e.what());
    return false;
  }
  return true;
}

}  // namespace fw
