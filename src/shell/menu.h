#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "camera/camera_controller.h"
#include "platform/scene/component.h"
#include "platform/ui/picture.h"
#include "platform/ui/ui_image.h"

namespace fw {

class Pyrotechnics;
class EmAds;

// The catalog menu: builds one button per catalog entry on the catalog pages, places the chosen
// item in front of the camera rig, switches between the menu, the game panel and show mode, and
// keeps the user's auto-zoom setting in the preferences under "AZ".
class Menu : public Component {
  FW_COMPONENT(Menu)
 public:
  static constexpr int kButtonsPerPage = 6;

  Ref<Node> MenuPanel;
  Ref<Node> GamePanel;
  Ref<Node> ShowPanel;
  Ref<Node> MainMenu;
  Ref<Node> SingleMenu;
  Ref<Node> MrtMenu;
  std::vector<Ref<Pyrotechnics>> PyroList;
  Ref<Node> ButtonPrefab;
  Ref<Node> Content;
  std::vector<glm::vec2> ButtonsPos;
  Ref<CameraController> Camera;
  Ref<Pyrotechnics> PyroObj;
  int PyroIndex = -1;  // the catalog entry of PyroObj
  bool AutoZoom = true;
  Ref<UiImage> AutoZoomButton;
  // Further auto-zoom buttons (the constructor's) whose icons show the same setting.
  std::vector<Ref<UiImage>> OtherAutoZoomButtons;
  PicturePtr AutoZoomOn;
  PicturePtr AutoZoomOff;
  Ref<EmAds> Ads;
  // What each catalog button says under its picture, by catalog entry: the item's name and a
  // line about it; shown by the button's "Name" and "Info" labels.
  std::vector<std::string> PyroNames;
  std::vector<std::string> PyroInfo;

  void GoSubMenu(int i);
  void GoMainMenu(int i);
  void CreatePyro(int i);
  void GoShow();
  void GoMenu(bool Show);
  void AutoZoomEvent();
  void ExitApp();

  void start() override;
  void update() override;

  // The show's near view for a camera: the rig's pitch (negative looks up), the camera's
  // distance behind the pivot and the pivot's height; and the far view's pitch (below 360 looks up).
  struct ShowView {
    float pitch = 0.0f;
    float distance = 0.0f;
    float pivotHeight = 0.0f;
    float farPitch = 0.0f;
    bool operator==(const ShowView&) const = default;
  };
  static ShowView nearShowView(const fw::Camera* cam);

 private:
  void GoGame();
  void frameShow();
  void setShown(const Ref<Node>& panel, bool shown);
  void showAutoZoomSetting();

  // Whether the item in play wanted to zoom out when it was placed, before the user's setting.
  bool pyroWantsZoom_ = false;
  // The show view last framed, to frame again when the screen turns while the show is open.
  ShowView showView_;
  static void setLabel(Node& button, const char* child, const std::string& text);
};

}  // namespace fw
