#pragma once
// A headless world for the advertising and consent layers: fixed frame time, a portrait screen
// with the UI event system, a canvas, the real UI templates of data/ui/ads.json, and a folder of
// its own for house-ad cards and the per-user answers file. Messages the layers log are kept.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/consent_dialog_view.h"
#include "platform/ads/house_ad_view.h"
#include "platform/ads/house_ads.h"
#include "platform/ads/local_consent.h"
#include "platform/core/log.h"
#include "platform/data/asset_library.h"
#include "platform/data/scene_data.h"
#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"
#include "platform/ui/picture.h"
#include "platform/ui/ui_back_key.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_event_system.h"
#include "temp_folder.h"

namespace fw::test {

class AdsWorld {
 public:
  static constexpr double kDt = 1.0 / 60.0;

  // `name` keeps the folders of tests running in parallel apart; `keepFolder` lets a second
  // world (an app restart) find the first one's files.
  explicit AdsWorld(const std::string& name, bool keepFolder = false) : world(7) {
    dir = fw::test::tempPath("ads_" + name);
    if (!keepFolder) std::filesystem::remove_all(dir);
    std::filesystem::create_directories(cards());
    std::filesystem::create_directories(user());
    previousSink_ = setLogSink([this](LogLevel, const std::string& m) { messages.push_back(m); });
    world.clock().setFixedFrameTime(kDt);
    world.setService(std::make_shared<Screen>(Screen{1080, 1920}));
    world.setService(std::make_shared<TouchInput>());
    ui = &UiEventSystem::install(world);

    types.add<UiRect>();
    types.add<UiLandscapeRect>();
    types.add<UiSafeArea>();
    types.add<UiBackKey>();
    types.add<UiImage>();
    types.add<UiText>();
    types.add<UiButton>();
    types.add<HouseAdView>();
    types.add<ConsentDialogView>();
    assets.registerKind("picture", [](const std::string& n, std::string&) -> std::shared_ptr<const void> {
      return std::make_shared<Picture>(Picture{n, n});
    });
    data = std::make_unique<SceneData>(world, types, assets);
    if (!data->loadFile(std::filesystem::path(FW_SOURCE_DATA_DIR) / "ui" / "ads.json"))
      ADD_FAILURE() << data->error();

    Node& c = world.createNode("Canvas");
    c.add<UiCanvas>();
    c.add<UiRect>();
    canvas = &c;
  }
  ~AdsWorld() {
    world.clearScene();
    setLogSink(std::move(previousSink_));
    if (!keep) std::filesystem::remove_all(dir);
  }

  std::filesystem::path cards() const { return dir / "cards"; }
  std::filesystem::path user() const { return dir / "user"; }
  std::filesystem::path answersFile() const { return user() / "consent.json"; }

  void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  void writeCard(const std::string& file, const std::string& headline) {
    writeFile(cards() / file, "{\"headline\": \"" + headline + "\", \"text\": \"About " + headline +
                                  "\", \"picture\": \"flare\"}");
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  void runFor(double seconds) { steps(int(std::lround(seconds / kDt))); }

  HouseAds& installAds(double loadDelay = 0.5) {
    HouseAdsSettings s;
    s.cardFolder = cards();
    s.cardTemplate = data->findTemplate("HouseAdCard");
    s.loadDelay = loadDelay;
    return *HouseAds::install(world, std::move(s));
  }
  LocalConsent& installConsent(bool consentRegion) {
    LocalConsentSettings s;
    s.answersFile = answersFile();
    s.consentRegion = consentRegion;
    s.dialogTemplate = data->findTemplate("ConsentDialog");
    s.openLink = [this](const std::string& url, std::function<void()> cannot) {
      openedLinks.push_back(url);
      if (!browserOpens) cannot();
    };
    return *LocalConsent::install(world, std::move(s));
  }

  // The overlays on screen now (destroyed ones go at the end of the frame).
  HouseAdView* shownCard() const { return live<HouseAdView>(); }
  ConsentDialogView* shownDialog() const { return live<ConsentDialogView>(); }

  World world;
  std::filesystem::path dir;
  bool keep = false;
  UiEventSystem* ui = nullptr;
  TypeRegistry types;
  AssetLibrary assets;
  std::unique_ptr<SceneData> data;
  Node* canvas = nullptr;
  std::vector<std::string> messages;
  std::vector<std::string> openedLinks;
  bool browserOpens = true;  // whether an opened link reaches a browser

 private:
  LogSink previousSink_;
  template <class T>
  T* live() const {
    for (T* v : world.componentsOf<T>())
      if (!v->node().isTemplate() && v->node().activeInHierarchy()) return v;
    return nullptr;
  }
};

}  // namespace fw::test
