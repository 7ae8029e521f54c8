#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "constructor/charge_table.h"
#include "constructor/preset_file.h"
#include "constructor/save.h"
#include "platform/scene/component.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/later_writes.h"
#include "platform/ui/picture.h"

namespace fw {

class UiRect;
class UiImage;
class UiText;
class UiSlider;
class UiTextInput;
class UiButton;
class ZaradButton;
class ZaradCopy;
class EffectButton;
class ZaradSave;

// The battery constructor screen, on the node named "Create": a strip of three panels (charge
// list, one charge's editor, presets) that slides as one piece, the charge table the
// constructed battery fires, the user's presets and the file that keeps them.
class Create : public Component {
  FW_COMPONENT(Create)
 public:
  static constexpr size_t kMaxPresets = 100;

  Ref<UiRect> Main;
  Ref<UiRect> Zarad;
  Ref<UiRect> Save;
  float Speed = 0.0f;
  int ZaradX = 0;
  int SaveX = 0;
  glm::vec3 TargetPos{0.0f};
  bool Move = false;
  int Active = 0;  // slide mode: 0 out to a side panel, 1 back from presets, 2 back from a charge
  int SelectId = 0;
  std::vector<Ref<ZaradButton>> ZaradsList;
  Ref<UiImage> ZaradS;
  Ref<UiImage> ZaradS2;
  std::vector<PicturePtr> Effects;
  std::vector<glm::vec4> Colors;
  ChargeTable ZaradsArray = builtInProgram(0);
  Ref<ZaradCopy> ZC;
  Ref<UiText> StartInText;
  Ref<UiText> LifeTimeText;
  std::vector<Ref<EffectButton>> EffectButtons;
  int Eff1 = 0;
  int Eff2 = 5;
  Ref<UiSlider> ColorSlider1;
  Ref<UiSlider> ColorSlider2;
  Ref<UiImage> CSH1;
  Ref<UiImage> CSH2;
  Ref<UiTextInput> SaveText;
  std::vector<fw::Save> SaveZaradsList;
  Ref<ZaradSave> SavePlate;
  Ref<UiRect> SaveScroll;
  Ref<Node> HelpScreen;
  Ref<UiButton> BackButton;
  Ref<UiButton> AutoZoomButton;
  Ref<UiImage> MrtImage;
  Ref<UiButton> Mrt1Button;
  Ref<UiButton> Mrt2Button;
  std::vector<PicturePtr> MrtSprite;
  bool MrtV = false;
  // Tells the user what became of the preset file and of saves that failed; empty when all
  // is well.
  Ref<UiText> MessageText;

  // Panel strip.
  void SetZarad(int Id);
  void SetSave();
  void SetMain(int ActiveB);
  // Editing the open charge.
  void ColorChange1();
  void ColorChange2();
  void ChangeStartIn(int T);
  void ChangeLifeTime(int T);
  void ChangeEffect(int id);
  void Help();
  void ChangeMrt(bool i);
  // Presets.
  void AddSave();
  void CreateSaveButton(const std::string& s);
  void Load(int id);
  void DeleteSave(int id);
  void LoadPresets(int f);
  // Sharing: the current battery as a code on the clipboard, and a code (from the clipboard,
  // or given, as a link does) loaded as the current battery. A code that is not good changes
  // nothing and says why.
  void CopyCode();
  void PasteCode();
  void OpenCode(const std::string& code);

  // Palette and icon lookups by values from the table, which a preset file may fill with
  // anything: an index with no entry gives white or no icon.
  glm::vec4 paletteColor(int index) const;
  PicturePtr effectIcon(int id) const;

  // Tenths of a second as the labels show them: 28 -> "2.8".
  static std::string IntToSting(int i) { return formatTenths(i); }

  // What the screen holds and no file keeps: the table being edited, the name being typed, the
  // battery variant and the panel in view. A restart the user did not ask for (the page losing
  // its graphics) puts it back. Given before the screen's first frame, the table is the
  // battery's at once and the panel opens on that frame, over a shared battery's link, which
  // the kept state is newer than.
  enum class Panel { Main, Charge, Presets };
  struct Kept {
    ChargeTable table = builtInProgram(0);
    std::string typedName;
    std::string loadedName;
    bool variant = false;
    Panel panel = Panel::Main;
    int charge = 0;  // the charge open on the charge panel
  };
  Kept kept() const;
  void restore(const Kept& kept);

  // Tests abandon or fail preset writes through these (see writeFileAtomic).
  AtomicWriteHooks saveHooks;

  void start() override;
  void update() override;

 private:
  void StartMove();
  // The width of the screen in the units the UI is laid out in (screen pixels when the screen
  // has no scaled canvas).
  int layoutWidth() const;
  // Puts the side panels just beyond either edge of a screen `width` units wide; a side panel
  // in view, or being slid to, stays in view.
  void placeSidePanels(int width);
  void openPanel(Panel panel, int charge);
  // Writes `presets` as the whole file; on failure tells the user "<failure>: <reason>." and
  // the file keeps what it held.
  bool SaveToFile(const std::vector<fw::Save>& presets, const std::string& failure);
  void LoadSaves();
  // Takes over what the preset file holds; false while the file must not be replaced (it cannot
  // be read, or is damaged and could not be kept aside).
  bool adoptPresetFile(PresetFile::Contents contents);
  // Whether a save may replace the file, reading it again if it could not be read before.
  bool presetFileWritable();
  // Shows `text` to the user (empty: no message) and writes `logText`, when given, to the log.
  void showMessage(const std::string& text, const std::string& logText = {});
  // The same for a problem that lasts (presets that cannot be kept): said again on every opening.
  void showProblem(std::string& kept, const std::string& text, const std::string& logText = {});
  // Tells the user when saves that seemed done did not reach the storage after all (the
  // browser's), and when they do again.
  void tellLaterWrites();
  void refreshChargeButtons();
  void showPanel(const Ref<UiRect>& panel, bool shown);
  void setInteractable(const Ref<UiButton>& button, bool interactable);
  EffectButton* effectButton(int id) const;

  uint64_t laterWritesSeen_ = laterWriteStatus().finished;
  bool laterWriteFailed_ = false;
  bool presetFileReady_ = true;
  FileError presetFileProblem_;  // why the file may not be replaced
  // What the preset panel says of the lasting problems (empty: none).
  std::string presetFileProblemText_, laterWriteProblemText_;
  bool messageRead_ = false;     // the message line has been on the open preset panel
  bool openingCharge_ = false;   // the sliders are being set to the opened charge
  std::string loadedName_;       // the preset or shared battery the table came from
  bool started_ = false;
  int laidOutWidth_ = -1;  // the screen width the side panels were placed for
  std::optional<std::string> pendingCode_;  // given before the first frame
  std::optional<std::pair<Panel, int>> pendingPanel_;  // kept before the first frame
};

}  // namespace fw
