#include "app/application.h"

#include <atomic>
#include <chrono>
#include <map>
#include <cstdio>
#include <iostream>

#include "app/kept_session.h"
#include "app/thumbnails.h"
#include "ads/advertising_setup.h"
#include "constructor/create.h"
#include "platform/audio/audio_backend_factory.h"
#include "platform/core/app_control.h"
#include "platform/core/log.h"
#include "platform/core/threads.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/camera_trace.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/graphics/screen.h"
#include "platform/input/clipboard.h"
#include "platform/input/touch_input.h"
#include "platform/render/graphics_context.h"
#include "platform/render/prepared_textures.h"
#include "platform/render/renderer.h"
#include "platform/scene/world.h"
#include "platform/sound/audio_service.h"
#include "platform/sound/sound_source.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"
#include "platform/core/scene_loading.h"
#include "platform/input/tap_picker.h"
#include "platform/ui/ui_back_key.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_drawing.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"
#include "shell/catalog_pages.h"
#include "shell/menu.h"
#include "shell/pyrotechnics.h"
#include "shell/quality_button.h"

namespace fw {
namespace {

constexpr int kMainScene = 1;
constexpr int kDemoScene = 2;
// The consent dialog's confirming button, shown on a first start in a consent region.
constexpr const char* kConsentDone = "Canvas/ConsentDialog/Panel/Done";
// The menu's button that opens the battery constructor, and the constructor screen.
constexpr const char* kConstructorButton = "Canvas/MenuPanel/MrtMenu/Build";
constexpr const char* kConstructorScreen = "Canvas/ConstructorPanel/Create";
// What adaptive quality switched on from the menu holds frames to: a phone screen's rate.
constexpr int kAdaptiveQualityFps = 60;

// --battery: the constructor opens as its button opens it, with the shared battery in it (or
// the reason it could not be loaded on the screen).
bool openSharedBattery(World& world, const std::string& code) {
  Node* button = world.findPath(kConstructorButton);
  Node* screen = world.findPath(kConstructorScreen);
  UiButton* open = button ? button->get<UiButton>() : nullptr;
  Create* create = screen ? screen->get<Create>() : nullptr;
  if (!open || !create) return false;
  open->click();
  create->OpenCode(code);
  return true;
}

// After a scene has loaded: false (with the reason on stderr) when --battery asked for the
// constructor and the main scene has none.
bool openBatteryIfAsked(World& world, const Options& o, int sceneIndex) {
  if (o.batteryCode.empty() || sceneIndex != kMainScene || openSharedBattery(world, o.batteryCode)) return true;
  logError(std::string("--battery: the scene data has no battery constructor at ") + kConstructorScreen);
  return false;
}

// The on-screen centre of a UI node, as the UI lays it out this frame.
std::optional<glm::vec2> uiNodeCenter(World& world, const std::string& path, const Screen& screen) {
  Node* n = world.findPath(path);
  if (!n || !n->activeInHierarchy()) return std::nullopt;
  for (const UiElement& e : layoutUi(world, {float(screen.width), float(screen.height)}))
    if (e.node == n) return (e.screenMin + e.screenMax) * 0.5f;
  return std::nullopt;
}

// Carries out a script's call; what is missing or wrong when it cannot.
std::string callByScript(World& world, const ScriptAction& a) {
  Node* n = world.findPath(a.path);
  if (!n) return "no node '" + a.path + "'";
  Component* c = n->getByTypeName(a.component);
  if (!c) return "node '" + a.path + "' has no " + a.component + " component";
  if (!c->type().method(a.method)) return a.component + " has no method '" + a.method + "'";
  const ArgKind takes = c->type().methodArg(a.method);
  if (!argFits(a.arg, takes))
    return a.method + " takes " + argKindName(takes) +
           (std::holds_alternative<std::monostate>(a.arg) ? std::string(", none given") : ", not " + argToString(a.arg));
  c->call(a.method, a.arg);
  return {};
}

// Every UI element that draws something, with its rectangle on screen and, for labels, the
// box of its text: what a layout check reads.
nlohmann::json uiLayoutJson(World& world, const Screen& screen) {
  nlohmann::json elements = nlohmann::json::array();
  auto box = [](glm::vec2 a, glm::vec2 b) { return nlohmann::json::array({a.x, a.y, b.x, b.y}); };
  for (const UiElement& e : layoutUi(world, {float(screen.width), float(screen.height)})) {
    const UiImage* img = e.node->get<UiImage>();
    const UiText* text = e.node->get<UiText>();
    const bool drawsImage = img && img->enabled() && img->displayColor().a * e.alpha > 0.0f;
    const bool drawsText = text && text->enabled() && !text->text.empty() && text->color.a * e.alpha > 0.0f;
    if (!drawsImage && !drawsText) continue;
    const glm::vec2 lo = glm::max(e.screenMin, glm::vec2(e.clip.x, e.clip.y));
    const glm::vec2 hi = glm::min(e.screenMax, glm::vec2(e.clip.z, e.clip.w));
    if (hi.x <= lo.x || hi.y <= lo.y) continue;  // scrolled out of its view
    nlohmann::json j = {{"path", e.node->path()}, {"rect", box(e.screenMin, e.screenMax)}, {"shown", box(lo, hi)}};
    if (drawsText) {
      const TextBox t = labelBox(e, *text);
      j["text"] = text->text;
      j["textBox"] = box(t.min, t.max);
      const TextLayout measure(FontAtlas::defaultAtlas(), e.scale);
      if (text->displayedText(measure, e.screenMax.x - e.screenMin.x) != text->text) j["cut"] = true;
    }
    if (e.node->get<UiButton>()) j["button"] = true;
    elements.push_back(std::move(j));
  }
  return {{"screen", {screen.width, screen.height}}, {"elements", elements}};
}


// The one script file a run reads must not be the trace it writes over.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec, ea, eb;
  if (std::filesystem::equivalent(a, b, ec)) return true;  // hard links too
  const auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

// Where the item in play is on screen: the menu's current item, or the first lit-able item.
std::optional<glm::vec2> itemCenter(World& world) {
  const Camera* cam = activeCamera(world);
  if (!cam) return std::nullopt;
  Pyrotechnics* item = nullptr;
  if (Menu* menu = world.findComponent<Menu>()) item = menu->PyroObj.get();
  if (!item)
    for (Pyrotechnics* p : world.componentsOf<Pyrotechnics>())
      if (!p->node().isTemplate() && p->node().activeInHierarchy()) {
        item = p;
        break;
      }
  if (!item) return std::nullopt;
  const glm::vec3 s = cam->worldToScreen(item->node().position() + glm::vec3(0.0f, 0.05f, 0.0f));
  if (s.z <= 0.0f) return std::nullopt;
  return glm::vec2(s.x, s.y);
}

// Places a catalog entry as its button would, by the template's id.
bool placeItem(World& world, Content& content, const std::string& id) {
  Menu* menu = world.findComponent<Menu>();
  Node* tmpl = content.scenes().findTemplate(id);
  if (!menu || !tmpl) return false;
  for (size_t i = 0; i < menu->PyroList.size(); ++i)
    if (menu->PyroList[i] && &menu->PyroList[i]->node() == tmpl) {
      menu->CreatePyro(int(i));
      return true;
    }
  return false;
}

int listItems(World& world, Content& content) {
  if (!content.scenes().loadScene(kMainScene)) {
    logError(content.scenes().error());
    return 1;
  }
  Menu* menu = world.findComponent<Menu>();
  nlohmann::json out = {{"menu", menu ? menu->node().path() : ""}, {"items", nlohmann::json::array()}};
  if (menu) {
    // The batteries sub-menu opens the catalog at its own first page.
    size_t firstBattery = menu->PyroList.size();
    if (CatalogPages* pages = menu->get<CatalogPages>(); pages && pages->FirstPages.size() > 1)
      firstBattery = size_t(pages->FirstPages[1]) * Menu::kButtonsPerPage;
    for (size_t i = 0; i < menu->PyroList.size(); ++i) {
      Pyrotechnics* p = menu->PyroList[i].get();
      if (!p) continue;
      nlohmann::json comps = nlohmann::json::array();
      for (const auto& c : p->node().components()) comps.push_back(c->type().name);
      out["items"].push_back({{"index", i},
                              {"template", p->node().name()},
                              {"submenu", i >= firstBattery ? "batteries" : "single"},
                              {"components", comps}});
    }
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}

}  // namespace

class Application::Control : public AppControl {
 public:
  void quit() override {
    if (quitAllowed) quitting = true;
  }
  void setTargetFrameRate(int fps) override { targetFps = fps; }
  bool quitAllowed = true;
  bool quitting = false;
  int targetFps = 60;
};

// Scene loads asked for by the loader scene: carried out between frames, so that the scene
// being replaced is never in the middle of its own step.
class Application::SceneLoader : public SceneLoading {
 public:
  std::shared_ptr<const SceneLoadOperation> loadSceneAsync(int sceneIndex) override {
    pending = std::make_shared<SceneLoadOperation>();
    pendingIndex = sceneIndex;
    return pending;
  }
  std::shared_ptr<SceneLoadOperation> pending;
  int pendingIndex = -1;
};

// A touch is a tap on the 3-D view when it ends near where it began, without the UI under it.
class Application::TapDetector {
 public:
  std::vector<glm::vec2> taps(const std::vector<Touch>& touches, const TouchInput& input) {
    std::vector<glm::vec2> out;
    for (const Touch& t : touches) {
      if (t.phase == TouchPhase::Began) {
        starts_[t.fingerId] = {t.position, false};
        if (input.overUi(t.fingerId)) starts_[t.fingerId].spoiled = true;
      }
      auto it = starts_.find(t.fingerId);
      if (it == starts_.end()) continue;
      if (glm::distance(t.position, it->second.at) > kSlop) it->second.spoiled = true;
      if (t.ended()) {
        if (t.phase == TouchPhase::Ended && !it->second.spoiled) out.push_back(t.position);
        starts_.erase(it);
      }
    }
    return out;
  }

 private:
  static constexpr float kSlop = 12.0f;
  struct Start {
    glm::vec2 at;
    bool spoiled;
  };
  std::map<int, Start> starts_;
};

namespace {

Options withDefaults(Options o, bool headless) {
  if (o.width == 0) {
    o.width = headless ? 720 : 540;
    o.height = headless ? 1280 : 960;
  }
  if (headless) {
    if (o.fixedDt <= 0.0 && !o.measuredTime) o.fixedDt = 1.0 / 60.0;
    if (o.seed == 0) o.seed = 1;
  }
  if (o.seed == 0) o.seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  // A headless run with nothing to do plays the night show.
  if (headless && o.scriptFile.empty() && o.item.empty() && o.demo.empty() && o.batteryCode.empty() &&
      !o.listItems && !o.thumbnails)
    o.demo = "show";
  return o;
}

}  // namespace

Application::Application(const Options& options, bool headless)
    : options_(withDefaults(options, headless)),
      headless_(headless),
      world_(options_.seed),
      control_(std::make_shared<Control>()),
      userFolder_(options_.dataDir) {}

Application::~Application() {
  if (contentLoader_.joinable()) contentLoader_.join();
}

bool Application::quitting() const { return control_->quitting; }
double Application::minimumFrameSeconds() const {
  if (!context_ || context_->headless() || world_.clock().fixed() || control_->targetFps <= 0) return 0.0;
  return 1.0 / control_->targetFps;
}
void Application::quit() { control_->quitting = true; }
void Application::ignoreQuit() { control_->quitAllowed = false; }

void Application::backKey() {
  if (pressBackKey(world_) == BackKeyResult::Unmarked) quit();
}
void Application::stopWith(int exitCode) {
  exitCode_ = exitCode;
  quit();
}

void Application::resized() {
  screen_->width = context_->width();
  screen_->height = context_->height();
}

// The night show has no menu to return to; --no-ads leaves advertising out of a run whose
// script does not expect its dialog and cards.
void Application::setUpAdvertising() {
  const Options& o = options_;
  std::string adsError;
  if (o.demo.empty() && !o.noAds &&
      !installAdvertising(world_, {content_->dataDir(), userFolder_.path(), content_->scenes().findTemplate("HouseAdCard"),
                                   content_->scenes().findTemplate("ConsentDialog")}, adsError))
    logWarning("no advertising: " + adsError);
}

std::optional<int> Application::start() {
  Options& o = options_;
  World& world = world_;
  if (!o.traceFile.empty() && !o.scriptFile.empty() && sameFile(o.traceFile, o.scriptFile)) {
    logError("--trace " + o.traceFile + " is the --script file; the trace would overwrite it");
    return 2;
  }
  if (o.fixedDt > 0.0) world.clock().setFixedFrameTime(o.fixedDt);
  world.setService<AppControl>(control_);
  screen_ = std::make_shared<Screen>(Screen{o.width, o.height});
  world.setService(screen_);
  touch_ = std::make_shared<TouchInput>();
  world.setService(touch_);
  if (!userFolder_.error().empty()) logWarning(userFolder_.error());
  auto preferences = std::make_shared<Preferences>(userFolder_.file("preferences.txt"));
  world.setService(preferences);
  world.setService(std::make_shared<DataFolder>(userFolder_));
  if (o.clipCapture)
    clips_.emplace(world, o.clipDir.empty() ? userFolder_.path() / "clips" : std::filesystem::path(o.clipDir));
  world.setService(std::make_shared<Clipboard>());
  // Adaptive quality is on when the command line asks for it, else as the user last chose on
  // the menu (off by default: the full picture).
  {
    AdaptiveQuality::Settings settings;
    settings.targetSeconds = 1.0 / (o.adaptiveQuality > 0 ? o.adaptiveQuality : kAdaptiveQualityFps);
    quality_ = std::make_shared<AdaptiveQuality>(settings);
    quality_->setActive(o.adaptiveQuality > 0 || o.qualityLevel >= 0 ||
                        preferences->getInt(QualityButton::kPreferenceKey) == 1);
    if (o.qualityLevel >= 0) quality_->pin(AdaptiveQuality::kLevels - 1 - o.qualityLevel);
    world.setService(quality_);
    particleBudget_ = std::make_shared<ParticleBudget>();
    world.setService(particleBudget_);
  }

  content_ = std::make_unique<Content>(world, o.contentDir.empty() ? Content::defaultDataDir()
                                                                   : std::filesystem::path(o.contentDir));
  Content& content = *content_;
  // What start-up makes (clips, textures) is read from the user's cache when an earlier run of
  // this build made it.
  const DiskCache cache = DiskCache::forUser();
  content.setCache(cache);
  if (!content.loadLoaderScene()) {
    logError(content.error());
    return 1;
  }
  if (o.listItems) {
    if (!content.loadRest()) {
      logError(content.error());
      return 1;
    }
    return listItems(world, content);
  }
  // The first frame's textures and glyphs are made beside the content and the context.
  if (kHaveThreads)
    preparedTextures_ = std::make_shared<PreparedTextures>(PreparedTextures::everyGeneratedName(), 0, cache);
  // The clips and the rest of the scene data are made on a worker thread: while the loader
  // scene pulses when the run starts from it, else while the graphics context and the renderer
  // are made (attach() waits for them before the first scene).
  contentBehindLoader_ = o.demo.empty() && o.item.empty() && !o.thumbnails && content.scenes().hasScene(0);
  // Without threads the loader scene pulses between pieces of the loading, and every other
  // run loads it all here.
  if (!kHaveThreads && contentBehindLoader_) {
    contentInPieces_ = true;
  } else if (!kHaveThreads) {
    contentOk_ = content_->loadRest();
    contentReady_ = true;
  } else {
    contentLoader_ = jthread([this, cache] {
      contentOk_ = content_->loadRest();
      contentReady_.store(true, std::memory_order_release);
      // What earlier versions of the program kept goes once it has not been used for a day.
      cache.dropOtherBuilds(std::chrono::hours(24));
    });
  }
  advertisingPending_ = contentBehindLoader_;

  if (!o.scriptFile.empty()) {
    std::string error;
    auto actions = loadScript(o.scriptFile, error);
    if (!actions) {
      logError(error);
      return 2;
    }
    script_.emplace(std::move(*actions), ScriptPlayer::Hooks{});
  }
  if (!o.item.empty()) {
    // Answer the consent dialog if this is a first start, then light the item with a real tap,
    // a moment after it stands.
    ScriptAction consent{};
    consent.kind = ScriptAction::Kind::TapNode;
    consent.at = 0.3;
    consent.path = kConsentDone;
    consent.optional = true;
    ScriptAction tap{};
    tap.kind = ScriptAction::Kind::TapItem;
    tap.at = 0.6;
    script_.emplace(std::vector<ScriptAction>{consent, tap}, ScriptPlayer::Hooks{});
  }
  if (o.seconds <= 0.0 && headless_)
    o.seconds = !o.item.empty() ? 25.0 : script_ ? script_->endTime() + 1.0 : 10.0;
  return std::nullopt;
}

ContextOptions Application::contextOptions(ContextKind kind) const {
  ContextOptions co;
  co.kind = kind;
  co.width = options_.width;
  co.height = options_.height;
  return co;
}

std::optional<int> Application::attach(std::unique_ptr<GraphicsContext> context) {
  const Options& o = options_;
  World& world = world_;
  Content& content = *content_;
  context_ = std::move(context);
  std::string error;
  renderer_ = createRenderer(*context_, {content.dataDir().string(), preparedTextures_}, &error);
  if (!renderer_) {
    logError(error);
    return 1;
  }
  resized();
  if (!contentBehindLoader_) {
    if (contentLoader_.joinable()) contentLoader_.join();
    if (!contentOk_) {
      logError(content.error());
      return 1;
    }
    setUpAdvertising();
  }
  if (o.thumbnails) {
    const ThumbnailResult r = renderThumbnails(content, *context_, *renderer_, 256);
    std::string line = "wrote " + std::to_string(r.written) + " catalog pictures under " +
                       (content.dataDir() / "thumbs").string();
    if (r.failed > 0) line += "; " + std::to_string(r.failed) + " could not be written";
    if (r.failed > 0) logError(line);
    else logInfo(line);
    return r.failed > 0 ? 1 : 0;
  }

  if (!o.outDir.empty() && !recorder_.open(o.outDir, o.captureFps, error)) {
    logError(error);
    return 1;
  }
  // The clips of a run nobody hears take their sound from offline rendering, as a recording does.
  if (clips_ && clipHandler_) clips_->setHandler(std::move(clipHandler_));
  if (clips_ && !clips_->handled()) clips_->startKeeping();
  const bool keepingClips = clips_ && clips_->keeping();
  // In a window, clips hear what the speakers play when the shell plays the rendered sound itself.
  const bool hearRendered = !context_->headless() && keepingClips && soundOutput_;
  const AudioOutput output = hearRendered                          ? AudioOutput::Offline
                             : !context_->headless()              ? AudioOutput::Device
                             : recorder_.isOpen() || keepingClips ? AudioOutput::Offline
                                                                 : AudioOutput::None;
  AudioBackendChoice audio = createAudioBackend(output);
  if (audio.fellBack) logWarning(audio.message);
  if (!hearRendered || !audio.backend->rendersOffline()) soundOutput_ = nullptr;
  world.setService(std::make_shared<AudioService>(std::move(audio.backend)));

  if (!o.traceFile.empty()) {
    if (!traceFile_.open(o.traceFile)) {
      logError("cannot write " + o.traceFile);
      return 1;
    }
    world.setTrace(&traceFile_);
  }

  world.addSystem(stepParticles);
  world.addSystem(stepAudio);
  world.addSystem(CameraTrace{});
  drawing_.addContributor(drawParticles);
  ui_ = &UiEventSystem::install(world);
  sceneLoading_ = std::make_shared<SceneLoader>();
  world.setService<SceneLoading>(sceneLoading_);
  // Taps on the 3-D view light (or in show mode remove) the item they hit. They are found right
  // after the UI has seen the frame's touches, before any component steps.
  tapDetector_ = std::make_unique<TapDetector>();
  world.addInputHook([this](World& w) {
    for (const glm::vec2& at : tapDetector_->taps(touch_->touches(), *touch_)) {
      const Camera* cam = activeCamera(w);
      if (!cam) continue;
      if (TapPick pick = pickTap(w, *cam, at)) pick.handler->onPointerClick();
    }
  });

  const int firstScene = !o.demo.empty()                                ? kDemoScene
                         : !o.item.empty() || !content.scenes().hasScene(0) ? kMainScene
                                                                         : 0;
  if (!content.scenes().loadScene(firstScene)) {
    logError(content.scenes().error());
    return 1;
  }
  sceneBeyondLoader_ = firstScene != 0;
  placeScreenButtons();
  noteSceneLoaded(firstScene);
  if (!openBatteryIfAsked(world, o, firstScene)) return 1;
  if (!o.item.empty() && !placeItem(world, content, o.item)) {
    logError("no catalog item '" + o.item + "' (see --list-items)");
    return 2;
  }
  if (script_) hookScript();
  return std::nullopt;
}

nlohmann::json Application::uiLayout() { return uiLayoutJson(world_, *screen_); }

void Application::hookScript() {
  ScriptPlayer::Hooks hooks;
  hooks.nodeCenter = [this](const std::string& path) { return uiNodeCenter(world_, path, *screen_); };
  hooks.itemCenter = [this] { return itemCenter(world_); };
  hooks.screenshot = [this](const std::string& name) {
    // The world has not stepped since the last frame: drawing it now shows that frame.
    if (!frameRendered_) renderFrame();
    if (!frameCaptured_) lastFrame_ = renderer_->capture();
    if (recorder_.isOpen()) recorder_.screenshot(name, lastFrame_);
  };
  hooks.call = [this](const ScriptAction& a) { return callByScript(world_, a); };
  hooks.type = [this](const std::string& text, bool submit) {
    if (!ui_->wantsTextInput()) {
      logError("script: no text field is being edited to type into");
      return;
    }
    ui_->textInput(text);
    if (submit) ui_->submit();
  };
  hooks.warn = [](const std::string& m) { logWarning(m); };
  hooks.back = [this] { backKey(); };
  hooks.layout = [this](const std::string& name) {
    nlohmann::json j = uiLayoutJson(world_, *screen_);
    j["name"] = name;
    world_.trace("ui_layout", std::move(j));
  };
  std::vector<ScriptAction> actions = script_->actions();
  script_.emplace(std::move(actions), hooks);
}

void Application::loadContentPieces() {
  // Most of a frame's time goes to loading; the loader scene still gets its frame.
  constexpr auto kSlice = std::chrono::milliseconds(12);
  const auto until = std::chrono::steady_clock::now() + kSlice;
  Content::Progress p = Content::Progress::More;
  do p = content_->loadRestPiece();
  while (p == Content::Progress::More && std::chrono::steady_clock::now() < until);
  if (p == Content::Progress::More) return;
  contentOk_ = p == Content::Progress::Done;
  contentReady_ = true;
}

std::optional<int> Application::frame(double measured) {
  const auto frameStart = std::chrono::steady_clock::now();
  const double mainCpuAtStart = options_.statsFile.empty() ? 0.0 : RunStats::threadCpuMs();
  World& world = world_;
  Content& content = *content_;
  if (contentInPieces_ && !contentReady_) loadContentPieces();
  // With a fixed frame time a run must repeat exactly, so it waits for the content here
  // rather than load the scene whenever the worker happens to finish. A headless run on
  // measured frame times waits too, so its script finds the scene however slow the machine.
  if (sceneLoading_->pending && (world.clock().fixed() || options_.measuredTime)) {
    if (contentLoader_.joinable()) contentLoader_.join();
    while (contentInPieces_ && !contentReady_) loadContentPieces();
  }
  if (sceneLoading_->pending && !sceneLoading_->pending->isDone() &&
      contentReady_.load(std::memory_order_acquire)) {
    if (!contentOk_) {
      logError(content.error());
      return 1;
    }
    if (advertisingPending_ && sceneLoading_->pendingIndex != 0) {
      setUpAdvertising();
      advertisingPending_ = false;
    }
    if (!content.scenes().loadScene(sceneLoading_->pendingIndex)) {
      logError(content.scenes().error());
      return 1;
    }
    placeScreenButtons();
    noteSceneLoaded(sceneLoading_->pendingIndex);
    if (!openBatteryIfAsked(world, options_, sceneLoading_->pendingIndex)) return 1;
    sceneLoading_->pending->done.store(true, std::memory_order_release);
    sceneBeyondLoader_ = sceneLoading_->pendingIndex != 0;
    sceneLoading_->pending.reset();
  }
  if (keptSessionAfter_ && world.clock().frameCount() > *keptSessionAfter_) {
    keptSessionAfter_.reset();
    restoreSession(world, options_.keptSession);
    keptSessionBack_ = true;
  }
  const double dt = world.clock().fixed() ? world.clock().fixedFrameTime() : measured;
  // Scripts, recordings and --seconds run on real time, so slow motion and pause are seen and
  // heard as the user would.
  if (script_) script_->frame(world.clock().unscaledTime() + dt, tracker_);
  if (script_ && !script_->error().empty()) {
    logError(options_.scriptFile + ": " + script_->error());
    exitCode_ = 2;
    return 0;
  }
  touch_->setTouches(tracker_.frame());
  touch_->setWheel(tracker_.takeWheel());
  adaptQuality(qualityFrameSeconds(measured));
  const auto stepStart = std::chrono::steady_clock::now();
  const double cpuAtStart = options_.statsFile.empty() ? 0.0 : RunStats::processCpuMs();
  world.step(measured);
  frameFigures_.simMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stepStart).count();
  if (!world.clock().fixed() && testLoadNow())
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(options_.testFrameCost.milliseconds));
  if (clips_) clips_->serve(*renderer_);

  // A headless run without --stats or a clip being kept draws only the frames it keeps (and
  // those a script screenshots); the simulation still runs every frame.
  frameRendered_ = false;
  frameCaptured_ = false;
  const bool keep = recorder_.wantsFrame(world.clock().unscaledTime());
  const bool keepingClips = clips_ && clips_->keeping();
  // Frames left out of --stats need no drawing; nor does quality that reads no measured frame
  // times (a pinned level, or a run on a fixed frame time).
  const bool counted = !options_.statsFile.empty() && world.clock().unscaledTime() >= options_.statsFrom;
  const bool adapting = quality_->active() && !quality_->pinned() && !world.clock().fixed();
  if (!context_->headless() || counted || keepingClips || adapting || keep) {
    renderFrame();
    const FrameStats drawn = renderer_->stats();
    frameFigures_.particles = drawn.particles;
    frameFigures_.particleDrawCalls = drawn.particleDrawCalls;
    frameFigures_.drawCalls = drawn.drawCalls;
    if (keep) {
      lastFrame_ = renderer_->capture();
      frameCaptured_ = true;
      recorder_.addFrame(lastFrame_);
    }
    if (keepingClips)
      clips_->keepFrame(*renderer_, world.clock().unscaledTime(), context_->width(), context_->height());
    context_->present();
    if (!options_.statsFile.empty()) {
      frameFigures_.cpuMs = RunStats::processCpuMs() - cpuAtStart;
      if (!runStats_.hasFirstFrame()) runStats_.setFirstFrameMs(RunStats::processAgeMs());
    }
  }

  AudioService& sound = AudioService::of(world);
  if (recorder_.isOpen() || keepingClips) {
    const size_t frames = audioClock_.advance(world.clock().unscaledDt());
    const std::vector<float> samples = sound.backend().renderFrames(frames);
    if (recorder_.isOpen()) recorder_.addAudio(samples);
    if (keepingClips) clips_->addAudio(samples);
    if (soundOutput_) soundOutput_(samples);
  }
  if (frameRendered_ && counted) {
    frameFigures_.frameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
    frameFigures_.mainCpuMs = RunStats::threadCpuMs() - mainCpuAtStart;
    runStats_.add(frameFigures_);
  }
  // The pictures made ahead for the first frame drawn of a scene past the loader that it did not
  // use are not held any longer; later ones are made on their first use. A headless run may
  // step many frames before it draws one (--stats-from): those frames use none of them.
  if (sceneBeyondLoader_ && preparedTextures_ && frameRendered_) {
    preparedTextures_->discardRest();
    preparedTextures_.reset();
  }
  if (recorder_.failed() || traceFile_.failed()) return 0;  // finish() says what and gives 1
  if (options_.seconds > 0.0 && world.clock().unscaledTime() + 1e-9 >= options_.seconds) return 0;
  return std::nullopt;
}

bool Application::testLoadNow() const {
  const Options::FrameCost& cost = options_.testFrameCost;
  const double t = world_.clock().unscaledTime();
  return cost.milliseconds > 0.0 && t >= cost.from && t < cost.to;
}

// A run on a fixed frame time repeats exactly, so its quality follows that time, and a test load
// is added to it instead of being slept.
double Application::qualityFrameSeconds(double measured) const {
  const Clock& clock = world_.clock();
  if (!clock.fixed()) return measured;
  return clock.fixedFrameTime() + (testLoadNow() ? options_.testFrameCost.milliseconds / 1000.0 : 0.0);
}

// The level follows the time the last frame took; its knobs reach the particles and the
// renderer before this frame is stepped and drawn. Traced on each change and twice a second.
void Application::adaptQuality(double measured) {
  AdaptiveQuality& q = *quality_;
  // Switched off, the full picture is set once and left alone.
  if (!q.active() && !qualityApplied_) return;
  qualityApplied_ = q.active();
  q.addFrame(measured);
  const QualityKnobs& k = q.knobs();
  particleBudget_->share = k.particleBudget;
  if (renderer_) renderer_->setQuality({k.renderScale, k.bloom});
  const double now = world_.clock().unscaledTime();
  if (world_.tracing() && q.active() && (q.changed() || now - qualityTracedAt_ >= 0.5)) {
    qualityTracedAt_ = now;
    world_.trace("quality", {{"level", q.shownLevel()},
                             {"changed", q.changed()},
                             {"frameMs", measured * 1000.0},
                             {"meanMs", q.meanFrameSeconds() * 1000.0},
                             {"targetMs", q.settings().targetSeconds * 1000.0},
                             {"particleBudget", k.particleBudget},
                             {"renderScale", k.renderScale},
                             {"bloom", k.bloom}});
  }
}

// The capture and speed buttons go on the screens where something is watched: an item's and
// the show's, one under the other down the right edge, below what is there already.
void Application::placeScreenButtons() {
  const std::pair<bool, const char*> buttons[] = {{clips_.has_value(), "ClipButton"},
                                                  {options_.slowMotion, "TimeScaleButton"}};
  // The item screen's top right corner is free; the show screen's holds its zoom button.
  const std::pair<const char*, float> screens[] = {{"Canvas/GamePanel", -110.0f}, {"Canvas/ShowPanel", -280.0f}};
  constexpr float kSpacing = 170.0f;
  for (const auto& [path, top] : screens) {
    Node* panel = world_.findPath(path);
    if (!panel) continue;
    float y = top;
    for (const auto& [wanted, templateId] : buttons) {
      Node* tmpl = wanted ? content_->scenes().findTemplate(templateId) : nullptr;
      if (!tmpl) continue;
      if (!panel->findChild(tmpl->name())) {
        Node& button = world_.instantiateUnder(*tmpl, panel);
        if (UiRect* rect = button.get<UiRect>()) rect->anchoredPosition = {-110.0f, y};
      }
      y -= kSpacing;
    }
  }
}

void Application::noteSceneLoaded(int sceneIndex) {
  // The screens' components take their first frame before anything is put back into them.
  if (sceneIndex == kMainScene && !options_.keptSession.empty()) keptSessionAfter_ = world_.clock().frameCount();
}

std::string Application::keepSession() {
  // Until what this start was given is back in the scene (the main scene still loading, its
  // first frame not run), that is still what there is to keep: a page hidden that early and
  // restarted again must not lose it.
  if (!options_.keptSession.empty() && !keptSessionBack_) return options_.keptSession;
  return fw::keepSession(world_);
}

void Application::setClipStatus(const std::string& status, bool busy) {
  if (clips_) clips_->setStatus(status, busy);
}

void Application::renderFrame() {
  using Ms = std::chrono::duration<double, std::milli>;
  const auto start = std::chrono::steady_clock::now();
  if (!drawing_.build(world_, list_)) list_.clear();
  drawUi(world_, list_, context_->width(), context_->height());
  const auto built = std::chrono::steady_clock::now();
  renderer_->render(list_, context_->width(), context_->height());
  frameFigures_.buildMs = Ms(built - start).count();
  frameFigures_.renderMs = Ms(std::chrono::steady_clock::now() - built).count();
  frameRendered_ = true;
}

int Application::finish() {
  int exitCode = exitCode_;
  if (clips_) clips_->finish();
  if (recorder_.isOpen()) {
    const std::string summary = recorder_.finish();
    const std::string line = options_.outDir + ": " + summary;
    if (recorder_.failed()) logError("could not finish " + line);
    else logInfo("wrote " + line);
  }
  if (recorder_.failed()) {
    logError(recorder_.error());
    exitCode = 1;
  }
  if (!options_.statsFile.empty()) {
    std::string error;
    if (!runStats_.write(options_.statsFile, error)) {
      logError(error);
      exitCode = 1;
    }
  }
  world_.clearScene();
  world_.setTrace(nullptr);
  if (!traceFile_.close()) {
    logError("cannot write the trace " + options_.traceFile);
    exitCode = 1;
  }
  return exitCode;
}

}  // namespace fw
