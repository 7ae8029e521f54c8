/*
 * Runs the constructor screen: it edits the ten-row table ZaradsArray, slides the panel strip and
 * moves whole tables between the screen, the preset file and shared codes. Opening a charge fills
 * the editor from its row, the edit methods write each change straight back into that row through
 * SelectId, and the charge buttons are refreshed on the way back. A slide is requested by setting
 * TargetPos and Active and then calling StartMove; update() carries it out and tidies up on
 * arrival. Preset changes go to the file first and reach SaveZaradsList once the write succeeds.
 * Codes and panels requested before start() wait in pendingCode_ and pendingPanel_.
 */
#include "constructor/create.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "constructor/battery_code.h"
#include "constructor/effect_button.h"
#include "constructor/preset_file.h"
#include "constructor/zarad_button.h"
#include "constructor/zarad_copy.h"
#include "constructor/zarad_save.h"
#include "platform/graphics/screen.h"
#include "platform/input/clipboard.h"
#include "platform/core/log.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/blank_text.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_text_input.h"

namespace fw {

// Scene data refers to fields and methods by these strings, so changing one cuts that link even if
// the C++ member keeps its name. Private state such as started_ and the pending requests is not
// registered.
void Create::reflect(TypeBuilder<Create>& t) {
  t.base<Component>();
  t.field("Main", &Create::Main);
  t.field("Zarad", &Create::Zarad);
  t.field("Save", &Create::Save);
  t.field("Speed", &Create::Speed);
  t.field("ZaradX", &Create::ZaradX);
  t.field("SaveX", &Create::SaveX);
  t.field("TargetPos", &Create::TargetPos);
  t.field("Move", &Create::Move);
  t.field("Active", &Create::Active);
  t.field("SelectId", &Create::SelectId);
  t.field("ZaradsList", &Create::ZaradsList);
  t.field("ZaradS", &Create::ZaradS);
  t.field("ZaradS2", &Create::ZaradS2);
  t.field("Effects", &Create::Effects);
  t.field("Colors", &Create::Colors);
  t.field("ZaradsArray", &Create::ZaradsArray);
  t.field("ZC", &Create::ZC);
  t.field("StartInText", &Create::StartInText);
  t.field("LifeTimeText", &Create::LifeTimeText);
  t.field("EffectButtons", &Create::EffectButtons);
  t.field("Eff1", &Create::Eff1);
  t.field("Eff2", &Create::Eff2);
  t.field("ColorSlider1", &Create::ColorSlider1);
  t.field("ColorSlider2", &Create::ColorSlider2);
  t.field("CSH1", &Create::CSH1);
  t.field("CSH2", &Create::CSH2);
  t.field("SaveText", &Create::SaveText);
  t.field("SaveZaradsList", &Create::SaveZaradsList);
  t.field("SavePlate", &Create::SavePlate);
  t.field("SaveScroll", &Create::SaveScroll);
  t.field("HelpScreen", &Create::HelpScreen);
  t.field("BackButton", &Create::BackButton);
  t.field("AutoZoomButton", &Create::AutoZoomButton);
  t.field("MrtImage", &Create::MrtImage);
  t.field("Mrt1Button", &Create::Mrt1Button);
  t.field("Mrt2Button", &Create::Mrt2Button);
  t.field("MrtSprite", &Create::MrtSprite);
  t.field("MrtV", &Create::MrtV);
  t.field("MessageText", &Create::MessageText);
  t.method("SetZarad", &Create::SetZarad);
  t.method("SetSave", &Create::SetSave);
  t.method("SetMain", &Create::SetMain);
  t.method("ColorChange1", &Create::ColorChange1);
  t.method("ColorChange2", &Create::ColorChange2);
  t.method("ChangeStartIn", &Create::ChangeStartIn);
  t.method("ChangeLifeTime", &Create::ChangeLifeTime);
  t.method("ChangeEffect", &Create::ChangeEffect);
  t.method("Help", &Create::Help);
  t.method("ChangeMrt", &Create::ChangeMrt);
  t.method("AddSave", &Create::AddSave);
  t.method("CreateSaveButton", &Create::CreateSaveButton);
  t.method("Load", &Create::Load);
  t.method("DeleteSave", &Create::DeleteSave);
  t.method("LoadPresets", &Create::LoadPresets);
  t.method("CopyCode", &Create::CopyCode);
  t.method("PasteCode", &Create::PasteCode);
  t.method("OpenCode", &Create::OpenCode);
}

// Walks from this node up through its parents and uses the first canvas found. With no Screen
// service the width is 0, which still counts as a layout for placeSidePanels, since the mark for
// "not yet placed" is -1.
int Create::layoutWidth() const {
  const Screen* screen = world().service<Screen>();
  if (!screen) return 0;
  for (const Node* n = &node(); n; n = n->parent())
    if (const UiCanvas* canvas = n->get<UiCanvas>())
      return int(canvas->canvasSize({float(screen->width), float(screen->height)}).x);
  return screen->width;
}

// The two offsets mirror each other: a width of 1000 gives ZaradX 860 and SaveX -860. The slide
// code relies on that, because moving the strip by one offset brings the panel at the other one to
// the centre.
void Create::placeSidePanels(int width) {
  const int oldZaradX = ZaradX, oldSaveX = SaveX;
  ZaradX = width / 2 + 360;
  SaveX = -(width / 2) - 360;
  if (Zarad) Zarad->anchoredPosition = {float(ZaradX), 0.0f};
  if (Save) Save->anchoredPosition = {float(SaveX), 0.0f};
  // Must be read before laidOutWidth_ is overwritten. On the first layout no old offset has been
  // used yet, so there is no position to carry over.
  const bool firstLayout = laidOutWidth_ < 0;
  laidOutWidth_ = width;
  if (firstLayout) return;
  // The screen turned: whichever side panel was in view or on its way there keeps its place.
  auto moved = [&](float x) {
    // Exact float comparison works here because targets are set from these same integers and a
    // finished slide lands exactly on its target. A target of 0, the main panel, passes through
    // unchanged.
    if (x == float(oldZaradX)) return float(ZaradX);
    if (x == float(oldSaveX)) return float(SaveX);
    return x;
  };
  TargetPos.x = moved(TargetPos.x);
  // During a slide the strip is left where it is, and update() steers it from there to the
  // corrected TargetPos without a jump.
  if (Main && !Move) Main->anchoredPosition.x = moved(Main->anchoredPosition.x);
}

// The order matters: panels are placed first because opening one reads ZaradX or SaveX, and
// presets are loaded before any pending request puts its own message on the line.
void Create::start() {
  placeSidePanels(layoutWidth());
  CSH1 = ColorSlider1 ? ColorSlider1->handleImage() : nullptr;
  CSH2 = ColorSlider2 ? ColorSlider2->handleImage() : nullptr;
  LoadSaves();
  // Set before the pending code is opened; otherwise OpenCode would just queue it again.
  started_ = true;
  // The exchange empties the pending slot before the call, so the request is handled once.
  if (pendingCode_) OpenCode(*std::exchange(pendingCode_, std::nullopt));
  if (pendingPanel_) {
    const auto [panel, charge] = *std::exchange(pendingPanel_, std::nullopt);
    openPanel(panel, charge);
  }
}

// Each frame first follows a changed width and reports finished later writes, and then moves the
// strip if a slide is running.
void Create::update() {
  if (const int width = layoutWidth(); width != laidOutWidth_) placeSidePanels(width);
  if (laterWriteStatus().finished != laterWritesSeen_) tellLaterWrites();
  if (!Move || !Main) return;
  const glm::vec3 p(Main->anchoredPosition, 0.0f);
  const float distance = glm::length(TargetPos - p);
  if (distance != 0.0f) {
    const float step = Speed * dt();
    // The last step is cut to land exactly on the target: with distance 10 and a step of 12 the
    // strip goes to TargetPos, not 2 units past it. The arrival work below then runs on the next
    // frame, when the distance is exactly 0.
    const glm::vec3 next = distance <= step ? TargetPos : p + (TargetPos - p) * (step / distance);
    Main->anchoredPosition = {next.x, next.y};
    return;
  }
  Move = false;
  // The side panel is hidden after the strip is back, so it stays visible while sliding out.
  if (Active == 2) showPanel(Zarad, false);
  if (Active == 1) showPanel(Save, false);
  if (UiGroup* group = Main->get<UiGroup>()) group->interactable = true;
  // After a slide out to a side panel (Active 0) these two buttons stay disabled; they come back
  // once the strip has returned to the main panel.
  if (Active >= 1) {
    setInteractable(BackButton, true);
    setInteractable(AutoZoomButton, true);
  }
}

// Reads Active, so callers must set it first. The strip ignores input until update() sees the
// arrival, which keeps a tap from starting something else in mid-slide.
void Create::StartMove() {
  if (Main)
    if (UiGroup* group = Main->get<UiGroup>()) group->interactable = false;
  if (Active == 0) {
    setInteractable(BackButton, false);
    setInteractable(AutoZoomButton, false);
  }
  Move = true;
}

// An Id outside the table is ignored, so SelectId set here is a valid row for the edit methods,
// which index with it directly.
void Create::SetZarad(int Id) {
  if (Id < 0 || Id >= int(ZaradsArray.size())) return;
  const ChargeRow& row = ZaradsArray[size_t(Id)];
  showPanel(Zarad, true);
  // The editor sits at ZaradX, so the strip has to move by the opposite offset, SaveX: 860 +
  // (-860) = 0 puts the editor in the centre.
  TargetPos = {float(SaveX), 0.0f, 0.0f};
  Active = 0;
  SelectId = Id;
  if (ZaradS) {
    ZaradS->picture = effectIcon(row[ChargeColumn::kEffect1]);
    ZaradS->color = paletteColor(row[ChargeColumn::kColor1]);
  }
  if (ZaradS2) {
    ZaradS2->picture = effectIcon(row[ChargeColumn::kEffect2]);
    ZaradS2->color = paletteColor(row[ChargeColumn::kColor2]);
  }
  if (LifeTimeText) LifeTimeText->text = IntToSting(row[ChargeColumn::kLifeTime]);
  if (StartInText) StartInText->text = IntToSting(row[ChargeColumn::kStartIn]);
  // Copies: the sliders' change handlers write back into the row while we read it.
  const int c0 = row[ChargeColumn::kEffect1], c1 = row[ChargeColumn::kColor1];
  const int c2 = row[ChargeColumn::kEffect2], c3 = row[ChargeColumn::kColor2];
  Eff1 = c0;
  if (EffectButton* b = effectButton(c0)) b->Selected(true);
  // A slider cannot show an index beyond its range; the row keeps the index all the same until
  // the user moves the slider.
  openingCharge_ = true;
  if (ColorSlider1) ColorSlider1->setValue(float(c1));
  // ColorChange1 returns at once while openingCharge_ is set, so the handle's colour is set here,
  // from the row's index and not from what the slider could show.
  if (CSH1) CSH1->color = paletteColor(c1);
  Eff2 = c2;
  if (EffectButton* b = effectButton(c2)) b->Selected(true);
  if (ColorSlider2) ColorSlider2->setValue(float(c3));
  if (CSH2) CSH2->color = paletteColor(c3);
  openingCharge_ = false;
  StartMove();
}

void Create::SetSave() {
  // A line about an action that was read on an earlier opening does not come back; a problem
  // that lasts is said again.
  if (messageRead_) showMessage(presetFileProblemText_.empty() ? laterWriteProblemText_ : presetFileProblemText_);
  showPanel(Save, true);
  messageRead_ = true;
  TargetPos = {float(ZaradX), 0.0f, 0.0f};
  Active = 0;
  StartMove();
}

// ActiveB tells update() which panel to hide on arrival: 1 when coming back from the presets, 2
// from a charge. For 2 the charge's list button is redrawn from the edited row, and both effect
// marks are cleared so the next charge opened starts with none left over.
void Create::SetMain(int ActiveB) {
  TargetPos = {0.0f, 0.0f, 0.0f};
  Active = ActiveB;
  if (ActiveB == 2) {
    if (SelectId >= 0 && size_t(SelectId) < ZaradsList.size())
      if (ZaradButton* b = ZaradsList[size_t(SelectId)].get()) b->Refresh();
    if (EffectButton* b = effectButton(Eff1)) b->Selected(false);
    if (EffectButton* b = effectButton(Eff2)) b->Selected(false);
  }
  StartMove();
}

// The slider value is cut to a whole index, so 3.7 gives 3, and then held inside the palette; with
// an empty palette it is stored as it is. The index goes to the row at once, with no separate
// confirm step.
void Create::ColorChange1() {
  if (!ColorSlider1 || openingCharge_) return;
  int k = int(ColorSlider1->value);
  if (!Colors.empty()) k = std::clamp(k, 0, int(Colors.size()) - 1);
  if (CSH1) CSH1->color = paletteColor(k);
  ZaradsArray[size_t(SelectId)][ChargeColumn::kColor1] = k;
  if (ZaradS) ZaradS->color = paletteColor(k);
}

void Create::ColorChange2() {
  if (!ColorSlider2 || openingCharge_) return;
  int k = int(ColorSlider2->value);
  if (!Colors.empty()) k = std::clamp(k, 0, int(Colors.size()) - 1);
  if (CSH2) CSH2->color = paletteColor(k);
  ZaradsArray[size_t(SelectId)][ChargeColumn::kColor2] = k;
  if (ZaradS2) ZaradS2->color = paletteColor(k);
}

// T is a signed change in tenths: 12 with T = -5 would be 7 and is stored as 10. A loaded value
// outside 10..999 is kept until the first edit pulls it into range.
void Create::ChangeStartIn(int T) {
  int32_t& v = ZaradsArray[size_t(SelectId)][ChargeColumn::kStartIn];
  v = int32_t(std::clamp<int64_t>(int64_t(v) + T, 10, 999));  // a loaded value may be near the int limits
  if (StartInText) StartInText->text = IntToSting(v);
}

// Works like ChangeStartIn but with the narrower range: 28 with T = 5 would be 33 and is stored as
// 30.
void Create::ChangeLifeTime(int T) {
  int32_t& v = ZaradsArray[size_t(SelectId)][ChargeColumn::kLifeTime];
  v = int32_t(std::clamp<int64_t>(int64_t(v) + T, 10, 30));
  if (LifeTimeText) LifeTimeText->text = IntToSting(v);
}

// The id alone picks the slot: up to 4 is the first effect, above that the second. The old
// button's mark is cleared while Eff1 or Eff2 still holds the old id, so the assignment must come
// last. The new button is not marked here.
void Create::ChangeEffect(int id) {
  ChargeRow& row = ZaradsArray[size_t(SelectId)];
  if (id <= 4) {
    if (ZaradS) ZaradS->picture = effectIcon(id);
    row[ChargeColumn::kEffect1] = id;
    if (EffectButton* b = effectButton(Eff1)) b->Selected(false);
    Eff1 = id;
  } else {
    if (ZaradS2) ZaradS2->picture = effectIcon(id);
    row[ChargeColumn::kEffect2] = id;
    if (EffectButton* b = effectButton(Eff2)) b->Selected(false);
    Eff2 = id;
  }
}

void Create::Help() {
  if (HelpScreen) HelpScreen->setActive(!HelpScreen->activeSelf());
}

// The button of the variant in use is disabled and the other one enabled, so a tap can only
// switch: true disables Mrt2Button and picks picture 1.
void Create::ChangeMrt(bool i) {
  if (Mrt1Button) Mrt1Button->interactable = i;
  if (Mrt2Button) Mrt2Button->interactable = !i;
  if (MrtImage && MrtSprite.size() > (i ? 1u : 0u)) MrtImage->picture = MrtSprite[i ? 1 : 0];
  MrtV = i;
}

void Create::AddSave() {
  if (!SaveText) return;
  const std::string text = SaveText->text;
  if (!isBlankText(text) && SaveZaradsList.size() < kMaxPresets) {
    // Must come before the list is copied below: a successful retry may fill SaveZaradsList from
    // the file, and a copy taken earlier would write over those presets without them.
    if (!presetFileWritable()) {
      const std::string m = "Could not save the preset:\nthe preset file cannot be read (" + presetFileProblem_.reason + ").";
      showMessage(m, m);
      return;  // the name stays typed for another try
    }
    // The new list is built and written as a copy. If the write fails, SaveZaradsList still
    // matches the file, no button appears and the typed name stays.
    std::vector<fw::Save> presets = SaveZaradsList;
    fw::Save entry(text);
    entry.ZaradsArray = ZaradsArray;
    presets.push_back(std::move(entry));
    if (!SaveToFile(presets, "Could not save the preset")) return;
    SaveZaradsList = std::move(presets);
    CreateSaveButton(text);
    showMessage("");
  }
  SaveText->setText("");
}

// Clones the SavePlate template under the scroll area and gives the clone a pointer back to this
// screen. It adds only the button; the matching entry in SaveZaradsList is the caller's job.
void Create::CreateSaveButton(const std::string& s) {
  if (!SavePlate || !SaveScroll) return;
  ZaradSave* plate = world().instantiateUnder(SavePlate->node(), &SaveScroll->node()).get<ZaradSave>();
  if (!plate) return;
  if (plate->NameText) plate->NameText->text = s;
  plate->Create = this;
}

// The preset's table is copied, so later edits do not change the stored preset. The name is
// remembered for CopyCode, and the strip slides back from the presets.
void Create::Load(int id) {
  if (id < 0 || size_t(id) >= SaveZaradsList.size()) return;
  ZaradsArray = SaveZaradsList[size_t(id)].ZaradsArray;
  loadedName_ = SaveZaradsList[size_t(id)].Name;
  refreshChargeButtons();
  SetMain(1);
}

// Later presets move down one place: deleting 1 of 0..3 turns 2 and 3 into 1 and 2, so an id held
// from before the deletion may mean another preset.
void Create::DeleteSave(int id) {
  if (id < 0 || size_t(id) >= SaveZaradsList.size()) return;
  std::vector<fw::Save> presets = SaveZaradsList;
  presets.erase(presets.begin() + id);
  if (!SaveToFile(presets, "Could not delete the preset")) return;
  SaveZaradsList = std::move(presets);
  showMessage("");
}

void Create::LoadPresets(int f) {
  // Checked here because builtInProgram answers an unknown number with program 0, which would
  // replace the user's table; an unknown f just redraws the buttons.
  if (f >= 0 && f < kBuiltInProgramCount) {
    ZaradsArray = builtInProgram(f);
    loadedName_.clear();
  }
  refreshChargeButtons();
}

void Create::CopyCode() {
  // The battery goes by the name being typed, else by the one it was loaded under.
  const std::string typed = SaveText ? SaveText->text : std::string();
  const std::string code = encodeBatteryCode({isBlankText(typed) ? loadedName_ : typed, ZaradsArray});
  // Logged before the clipboard is tried, so the code can still be found in the log if copying
  // fails.
  logInfo("battery code: " + code);
  Clipboard* clipboard = world().service<Clipboard>();
  if (!clipboard)
    showMessage("Could not copy the battery code: there is no clipboard here.", "no clipboard for the battery code");
  else if (!clipboard->setText(code))
    showMessage("Could not copy the battery code: the clipboard refused it.", "the clipboard refused the battery code");
  else
    showMessage("Battery code copied. Paste it anywhere to share this battery.");
}

void Create::PasteCode() {
  const Clipboard* clipboard = world().service<Clipboard>();
  // With no clipboard an empty text is passed on, so the user gets OpenCode's refusal message
  // instead of no reaction.
  OpenCode(clipboard ? clipboard->text() : std::string());
}

void Create::OpenCode(const std::string& code) {
  if (!started_) {  // a link's battery, before the screen is up: start() opens it
    pendingCode_ = code;
    return;
  }
  // The preset panel holds the answer and the name to save the battery under.
  if (Save && !Save->node().activeSelf() && !Move) SetSave();
  const DecodedBatteryCode decoded = decodeBatteryCode(code);
  if (!decoded.battery) {
    showMessage(batteryCodeMessage(decoded.error), "battery code refused: " + batteryCodeMessage(decoded.error));
    return;
  }
  // Reached only with a decoded battery, so a refused code leaves the table, the loaded name and
  // the typed name as they were.
  ZaradsArray = decoded.battery->table;
  loadedName_ = decoded.battery->name;
  refreshChargeButtons();
  logInfo("shared battery loaded: \"" + loadedName_ + "\"");
  if (SaveText) SaveText->setText(loadedName_);
  showMessage(loadedName_.empty() ? "Loaded a shared battery.\nTap SAVE to keep it."
                                  : "Loaded the shared battery \"" + loadedName_ + "\".\nTap SAVE to keep it.");
}

Create::Kept Create::kept() const {
  Kept k;
  k.table = ZaradsArray;
  k.typedName = SaveText ? SaveText->text : std::string();
  k.loadedName = loadedName_;
  k.variant = MrtV;
  k.charge = SelectId;
  // A side panel counts while it is in view or on its way there, not on its way out.
  if (Active == 0 && Zarad && Zarad->node().activeSelf()) k.panel = Panel::Charge;
  if (Active == 0 && Save && Save->node().activeSelf()) k.panel = Panel::Presets;
  // A panel restored but not yet opened is reported as the current one, so a second restart before
  // the first frame does not lose it.
  if (pendingPanel_) std::tie(k.panel, k.charge) = *pendingPanel_;
  return k;
}

void Create::restore(const Kept& k) {
  // The table is the battery's at once, whether or not the screen has been opened yet.
  ZaradsArray = k.table;
  loadedName_ = k.loadedName;
  ChangeMrt(k.variant);
  if (SaveText) SaveText->setText(k.typedName);
  refreshChargeButtons();
  if (!started_) {
    // Drops a code that was waiting, since start() would otherwise load it over the table just
    // restored.
    pendingCode_.reset();
    pendingPanel_ = {k.panel, k.charge};
    return;
  }
  openPanel(k.panel, k.charge);
}

// Panel::Main needs no action. A charge number out of range is turned away by SetZarad.
void Create::openPanel(Panel panel, int charge) {
  if (panel == Panel::Charge) SetZarad(charge);
  if (panel == Panel::Presets) SetSave();
}

// With no data folder presetFileReady_ keeps its initial true, and a later save fails in
// SaveToFile with that reason.
void Create::LoadSaves() {
  const DataFolder* folder = world().service<DataFolder>();
  if (!folder) return;
  presetFileReady_ = adoptPresetFile(PresetFile(folder->file(PresetFile::kFileName)).read());
}

// Both callers check that the data folder exists before calling, which this method relies on. The
// result goes into presetFileReady_, which decides whether AddSave may replace the file.
bool Create::adoptPresetFile(PresetFile::Contents contents) {
  const DataFolder* folder = world().service<DataFolder>();
  const PresetFile file(folder->file(PresetFile::kFileName));
  switch (contents.state) {
    case PresetFile::State::Missing:
      return true;
    case PresetFile::State::Read:
      SaveZaradsList = std::move(contents.presets);
      // Adds a button for each entry without removing old ones, so it must run while the list is
      // still empty; presetFileWritable checks that before a retry.
      for (const fw::Save& entry : SaveZaradsList) CreateSaveButton(entry.Name);
      return true;
    case PresetFile::State::Damaged: {
      // The next save replaces the file, so a copy must be safe first.
      FileError error;
      if (const auto aside = file.keepAside(contents.bytes, &error)) {
        showMessage("The preset file was damaged and is kept as\n" + aside->filename().string() +
                        ". New presets start afresh.",
                    "preset file " + file.path().string() + " is not a preset list; kept as " + aside->string());
        // With the copy made, the damaged file may be overwritten, so saving is allowed and the
        // list starts empty.
        return true;
      }
      presetFileProblem_ = error;
      showProblem(presetFileProblemText_,
                  "The preset file is damaged and could not be copied (" + error.reason +
                      ").\nPresets are not saved, so that it is not lost.",
                  error.text());
      return false;
    }
    case PresetFile::State::Unreadable:
      presetFileProblem_ = contents.error;
      showProblem(presetFileProblemText_,
                  "The preset file cannot be read (" + contents.error.reason +
                      ").\nPresets are not saved until it can be read.",
                  contents.error.text());
      return false;
  }
  return false;
}

// A file that was unreadable at start is tried again at each save, so presets work again without a
// restart once it can be read. Its presets are then adopted before the new one is added.
bool Create::presetFileWritable() {
  if (presetFileReady_) return true;
  const DataFolder* folder = world().service<DataFolder>();
  if (folder && SaveZaradsList.empty())
    presetFileReady_ = adoptPresetFile(PresetFile(folder->file(PresetFile::kFileName)).read());
  if (presetFileReady_) presetFileProblemText_.clear();
  return presetFileReady_;
}

bool Create::SaveToFile(const std::vector<fw::Save>& presets, const std::string& failure) {
  const DataFolder* folder = world().service<DataFolder>();
  // Filled in beforehand for the case where there is no folder and write() is not called to give a
  // reason.
  FileError error{"cannot save presets", "there is no data folder"};
  if (folder && PresetFile(folder->file(PresetFile::kFileName)).write(presets, &error, saveHooks)) return true;
  showMessage(failure + ": " + error.reason + ".", error.text());
  return false;
}

void Create::tellLaterWrites() {
  const LaterWriteStatus& later = laterWriteStatus();
  // Recorded first, so update() calls this once per change of the counter and not on every frame.
  laterWritesSeen_ = later.finished;
  if (!later.stored) {
    laterWriteFailed_ = true;
    showProblem(laterWriteProblemText_,
                "The browser did not keep the presets (" + later.failure.reason + ").\nThey last until the page closes; " +
                    (later.untilReload ? "reload the page to save again." : "the next save tries again."));
  } else if (laterWriteFailed_) {
    laterWriteFailed_ = false;
    laterWriteProblemText_.clear();
    showMessage("The presets are stored in the browser again.");
  }
}

void Create::showMessage(const std::string& text, const std::string& logText) {
  if (MessageText) MessageText->text = text;
  // A message set while the preset panel is hidden counts as unread, so SetSave leaves it in place
  // for the next opening.
  messageRead_ = Save && Save->node().activeSelf();
  if (!text.empty() && !logText.empty()) logWarning(logText);
}

// The text is also stored in `kept`, from where SetSave brings it back after another message has
// replaced it. Clearing that string ends the reminder.
void Create::showProblem(std::string& kept, const std::string& text, const std::string& logText) {
  kept = text;
  showMessage(text, logText);
}

// Stops at the shorter of the two lists, so a scene with fewer or more than ten buttons is
// handled.
void Create::refreshChargeButtons() {
  for (size_t i = 0; i < ZaradsList.size() && i < ZaradsArray.size(); ++i)
    if (ZaradButton* b = ZaradsList[i].get()) b->Refresh();
}

void Create::showPanel(const Ref<UiRect>& panel, bool shown) {
  if (panel) panel->node().setActive(shown);
}

void Create::setInteractable(const Ref<UiButton>& button, bool interactable) {
  if (button) button->interactable = interactable;
}

// The index is tested for being negative before the cast to size_t, which would turn -1 into a
// huge number. With 8 colours, 7 gives the last one and 8 gives white.
glm::vec4 Create::paletteColor(int index) const {
  return (index >= 0 && size_t(index) < Colors.size()) ? Colors[size_t(index)] : glm::vec4(1.0f);
}

PicturePtr Create::effectIcon(int id) const {
  return (id >= 0 && size_t(id) < Effects.size()) ? Effects[size_t(id)] : nullptr;
}

// Gives null for an id without a button as well as for an empty reference, so callers test the
// pointer before use.
EffectButton* Create::effectButton(int id) const {
  return (id >= 0 && size_t(id) < EffectButtons.size()) ? EffectButtons[size_t(id)].get() : nullptr;
}

}  // namespace fw
