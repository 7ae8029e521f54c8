#include "app/application.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <map>
#include <cstdio>
#include <iostream>

#include "app/content.h"
#include "app/recorder.h"
#include "app/script_player.h"
#include "app/thumbnails.h"
#include "app/touch_tracker.h"
#include "app/trace_file.h"
#include "ads/advertising_setup.h"
#include "platform/audio/audio_backend_factory.h"
#include "platform/core/app_control.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/render/graphics_context.h"
#include "platform/render/renderer.h"
#include "platform/scene/world.h"
#include "platform/sound/audio_service.h"
#include "platform/sound/sound_source.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"
#include "platform/core/scene_loading.h"
#include "platform/input/tap_picker.h"
#include "platform/ui/ui_drawing.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_layout.h"
#include "shell/catalog_pages.h"
#include "shell/menu.h"
#include "shell/pyrotechnics.h"

namespace fw {
namespace {

constexpr int kMainScene = 1;
constexpr int kDemoScene = 2;
// The consent dialog's confirming button, shown on a first start in a consent region.
constexpr const char* kConsentDone = "Canvas/ConsentDialog/Panel/Done";

class AppState : public AppControl {
 public:
  void quit() override { quitting = true; }
  void setTargetFrameRate(int fps) override { targetFps = fps; }
  bool quitting = false;
  int targetFps = 60;
};

bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// The on-screen centre of a UI node, as the UI lays it out this frame.
std::optional<glm::vec2> uiNodeCenter(World& world, const std::string& path, const Screen& screen) {
  Node* n = world.findPath(path);
  if (!n || !n->activeInHierarchy()) return std::nullopt;
  for (const UiElement& e : layoutUi(world, {float(screen.width), float(screen.height)}))
    if (e.node == n) return (e.screenMin + e.screenMax) * 0.5f;
  return std::nullopt;
}

// Scene loads asked for by the loader scene: carried out between frames, so that the scene
// being replaced is never in the middle of its own step.
class AppSceneLoading : public SceneLoading {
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
class TapDetector {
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

// Where the item in play is on screen: the menu's current item, or the first lit-able item.
std::optional<glm::vec2> itemCenter(World& world) {
  Camera* cam = nullptr;
  for (Camera* c : world.componentsOf<Camera>())
    if (c->enabled() && c->node().activeInHierarchy()) {
      cam = c;
      break;
    }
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
    std::cerr << "fireworks: " << content.scenes().error() << "\n";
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

int runApplication(const Options& given) {
  Options o = given;
  const bool headless = o.headless || o.thumbnails || !hasDisplay();
  if (o.width == 0) {
    o.width = headless ? 720 : 540;
    o.height = headless ? 1280 : 960;
  }
  if (headless) {
    if (o.fixedDt <= 0.0) o.fixedDt = 1.0 / 60.0;
    if (o.seed == 0) o.seed = 1;
  }
  if (o.seed == 0) o.seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());

  World world(o.seed);
  if (o.fixedDt > 0.0) world.clock().setFixedFrameTime(o.fixedDt);
  auto app = std::make_shared<AppState>();
  world.setService<AppControl>(app);
  auto screen = std::make_shared<Screen>(Screen{o.width, o.height});
  world.setService(screen);
  auto touch = std::make_shared<TouchInput>();
  world.setService(touch);
  DataFolder userFolder(o.dataDir);
  if (!userFolder.error().empty()) std::cerr << "fireworks: " << userFolder.error() << "\n";
  world.setService(std::make_shared<Preferences>(userFolder.file("preferences.txt")));
  world.setService(std::make_shared<DataFolder>(userFolder));

  // A headless run with nothing to do plays the night show.
  if (headless && o.scriptFile.empty() && o.item.empty() && o.demo.empty() && !o.listItems && !o.thumbnails)
    o.demo = "show";

  Content content(world, o.contentDir.empty() ? Content::defaultDataDir() : std::filesystem::path(o.contentDir));
  if (!content.loadLoaderScene()) {
    std::cerr << "fireworks: " << content.error() << "\n";
    return 1;
  }
  // Starting from the loader scene, the clips and the rest of the scene data are made on a
  // worker thread while the loader pulses; every other run needs them at once.
  const bool loadInBackground = o.demo.empty() && o.item.empty() && !o.listItems && !o.thumbnails &&
                                content.scenes().hasScene(0);
  std::atomic<bool> contentReady{false};
  bool contentOk = false;
  std::jthread contentLoader;
  if (loadInBackground) {
    contentLoader = std::jthread([&] {
      contentOk = content.loadRest();
      contentReady.store(true, std::memory_order_release);
    });
  } else {
    if (!content.loadRest()) {
      std::cerr << "fireworks: " << content.error() << "\n";
      return 1;
    }
    contentOk = true;
    contentReady = true;
  }
  if (o.listItems) return listItems(world, content);
  // The night show has no menu to return to; --no-ads leaves advertising out of a run whose
  // script does not expect its dialog and cards.
  auto setUpAdvertising = [&] {
    std::string adsError;
    if (o.demo.empty() && !o.noAds &&
        !installAdvertising(world, {content.dataDir(), userFolder.path(), content.scenes().findTemplate("HouseAdCard"),
                                    content.scenes().findTemplate("ConsentDialog")}, adsError))
      std::cerr << "fireworks: no advertising: " << adsError << "\n";
  };
  bool advertisingPending = loadInBackground;
  if (!loadInBackground) setUpAdvertising();

  std::optional<ScriptPlayer> script;
  if (!o.scriptFile.empty()) {
    std::string error;
    auto actions = loadScript(o.scriptFile, error);
    if (!actions) {
      std::cerr << "fireworks: " << error << "\n";
      return 2;
    }
    script.emplace(std::move(*actions), ScriptPlayer::Hooks{});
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
    script.emplace(std::vector<ScriptAction>{consent, tap}, ScriptPlayer::Hooks{});
  }
  if (o.seconds <= 0.0 && headless) o.seconds = !o.item.empty() ? 25.0 : script ? script->endTime() + 1.0 : 10.0;

  ContextOptions co;
  co.kind = headless ? ContextKind::Headless : ContextKind::Window;
  co.width = o.width;
  co.height = o.height;
  std::string error;
  std::unique_ptr<GraphicsContext> context = createGraphicsContext(co, &error);
  if (!context && !headless) {
    std::cerr << "fireworks: no window (" << error << "); running headless\n";
    co.kind = ContextKind::Headless;
    context = createGraphicsContext(co, &error);
  }
  if (!context) {
    std::cerr << "fireworks: cannot create a graphics context: " << error << "\n";
    return 1;
  }
  std::unique_ptr<Renderer> renderer = createRenderer(*context, {content.dataDir().string()}, &error);
  if (!renderer) {
    std::cerr << "fireworks: " << error << "\n";
    return 1;
  }
  screen->width = context->width();
  screen->height = context->height();
  if (o.thumbnails) {
    const int n = renderThumbnails(content, *context, *renderer, 256);
    std::cerr << "fireworks: wrote " << n << " catalog pictures under " << (content.dataDir() / "thumbs").string()
              << "\n";
    return 0;
  }

  Recorder recorder;
  if (!o.outDir.empty() && !recorder.open(o.outDir, o.captureFps, error)) {
    std::cerr << "fireworks: " << error << "\n";
    return 1;
  }
  const AudioOutput output = !context->headless() ? AudioOutput::Device
                             : recorder.isOpen()  ? AudioOutput::Offline
                                                  : AudioOutput::None;
  AudioBackendChoice audio = createAudioBackend(output);
  if (audio.fellBack) std::cerr << "fireworks: " << audio.message << "\n";
  world.setService(std::make_shared<AudioService>(std::move(audio.backend)));
  AudioFrameClock audioClock;

  TraceFile traceFile;
  if (!o.traceFile.empty()) {
    if (!traceFile.open(o.traceFile)) {
      std::cerr << "fireworks: cannot write " << o.traceFile << "\n";
      return 1;
    }
    world.setTrace(&traceFile);
  }

  world.addSystem(stepParticles);
  world.addSystem(stepAudio);
  SceneDrawing drawing;
  drawing.addContributor(drawParticles);
  UiEventSystem& ui = UiEventSystem::install(world);
  auto sceneLoading = std::make_shared<AppSceneLoading>();
  world.setService<SceneLoading>(sceneLoading);
  // Taps on the 3-D view light (or in show mode remove) the item they hit. They are found right
  // after the UI has seen the frame's touches, before any component steps.
  TapDetector tapDetector;
  world.addInputHook([&](World& w) {
    for (const glm::vec2& at : tapDetector.taps(touch->touches(), *touch)) {
      Camera* cam = nullptr;
      for (Camera* c : w.componentsOf<Camera>())
        if (c->enabled() && c->node().activeInHierarchy()) {
          cam = c;
          break;
        }
      if (!cam) continue;
      if (TapPick pick = pickTap(w, *cam, at)) pick.handler->onPointerClick();
    }
  });

  const int firstScene = !o.demo.empty()                                ? kDemoScene
                         : !o.item.empty() || !content.scenes().hasScene(0) ? kMainScene
                                                                         : 0;
  if (!content.scenes().loadScene(firstScene)) {
    std::cerr << "fireworks: " << content.scenes().error() << "\n";
    return 1;
  }
  if (!o.item.empty() && !placeItem(world, content, o.item)) {
    std::cerr << "fireworks: no catalog item '" << o.item << "' (see --list-items)\n";
    return 2;
  }

  TouchTracker tracker;
  Image lastFrame;
  bool frameCaptured = false;
  if (script) {
    ScriptPlayer::Hooks hooks;
    hooks.nodeCenter = [&](const std::string& path) { return uiNodeCenter(world, path, *screen); };
    hooks.itemCenter = [&] { return itemCenter(world); };
    hooks.screenshot = [&](const std::string& name) {
      if (!frameCaptured) lastFrame = renderer->capture();
      if (recorder.isOpen()) recorder.screenshot(name, lastFrame);
    };
    hooks.call = [&](const ScriptAction& a) {
      Node* n = world.findPath(a.path);
      Component* c = n ? n->getByTypeName(a.component) : nullptr;
      return c && c->call(a.method, a.arg);
    };
    hooks.type = [&](const std::string& text, bool submit) {
      if (!ui.wantsTextInput()) {
        std::cerr << "fireworks: script: no text field is being edited to type into\n";
        return;
      }
      ui.textInput(text);
      if (submit) ui.submit();
    };
    hooks.warn = [](const std::string& m) { std::cerr << "fireworks: " << m << "\n"; };
    std::vector<ScriptAction> actions = script->actions();
    script.emplace(std::move(actions), hooks);
  }

  DrawList list;
  auto last = std::chrono::steady_clock::now();
  bool mouseDown = false;
  while (!app->quitting) {
    const auto now = std::chrono::steady_clock::now();
    const double measured = std::chrono::duration<double>(now - last).count();
    last = now;
    if (SDL_Window* window = context->window()) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        switch (e.type) {
          case SDL_QUIT:
            app->quitting = true;
            break;
          case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
              screen->width = context->width();
              screen->height = context->height();
            }
            break;
          case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown = true;
            tracker.down(0, {float(e.button.x), float(e.button.y)});
            if (SDL_GetModState() & KMOD_CTRL)
              tracker.down(1, {float(screen->width - e.button.x), float(screen->height - e.button.y)});
            break;
          case SDL_MOUSEMOTION:
            if (!mouseDown || e.motion.which == SDL_TOUCH_MOUSEID) break;
            tracker.move(0, {float(e.motion.x), float(e.motion.y)});
            tracker.move(1, {float(screen->width - e.motion.x), float(screen->height - e.motion.y)});
            break;
          case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown = false;
            tracker.up(0, {float(e.button.x), float(e.button.y)});
            tracker.up(1, {float(screen->width - e.button.x), float(screen->height - e.button.y)});
            break;
          case SDL_FINGERDOWN:
          case SDL_FINGERMOTION:
          case SDL_FINGERUP: {
            const int id = 100 + int(e.tfinger.fingerId % 1000);
            const glm::vec2 p(e.tfinger.x * float(screen->width), e.tfinger.y * float(screen->height));
            if (e.type == SDL_FINGERDOWN) tracker.down(id, p);
            if (e.type == SDL_FINGERMOTION) tracker.move(id, p);
            if (e.type == SDL_FINGERUP) tracker.up(id, p);
            break;
          }
          case SDL_TEXTINPUT:
            if (ui.wantsTextInput()) ui.textInput(e.text.text);
            break;
          case SDL_KEYDOWN:
            if (ui.wantsTextInput() && e.key.keysym.sym == SDLK_BACKSPACE) ui.backspace();
            if (ui.wantsTextInput() && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))
              ui.submit();
            if (e.key.keysym.sym == SDLK_ESCAPE && !ui.wantsTextInput()) app->quitting = true;
            break;
          default:
            break;
        }
      }
      if (ui.wantsTextInput() != bool(SDL_IsTextInputActive())) {
        if (ui.wantsTextInput())
          SDL_StartTextInput();
        else
          SDL_StopTextInput();
      }
      (void)window;
    }
    // With a fixed frame time a run must repeat exactly, so it waits for the content here
    // rather than load the scene whenever the worker happens to finish.
    if (sceneLoading->pending && world.clock().fixed() && contentLoader.joinable()) contentLoader.join();
    if (sceneLoading->pending && !sceneLoading->pending->isDone() &&
        contentReady.load(std::memory_order_acquire)) {
      if (!contentOk) {
        std::cerr << "fireworks: " << content.error() << "\n";
        return 1;
      }
      if (advertisingPending && sceneLoading->pendingIndex != 0) {
        setUpAdvertising();
        advertisingPending = false;
      }
      if (!content.scenes().loadScene(sceneLoading->pendingIndex)) {
        std::cerr << "fireworks: " << content.scenes().error() << "\n";
        return 1;
      }
      sceneLoading->pending->done.store(true, std::memory_order_release);
      sceneLoading->pending.reset();
    }
    const double dt = world.clock().fixed() ? world.clock().fixedFrameTime() : measured;
    if (script) script->frame(world.clock().time() + dt, tracker);
    touch->setTouches(tracker.frame());
    world.step(measured);

    if (!drawing.build(world, list)) list.clear();
    drawUi(world, list, context->width(), context->height());
    renderer->render(list, context->width(), context->height());
    frameCaptured = false;
    if (recorder.wantsFrame(world.clock().time())) {
      lastFrame = renderer->capture();
      frameCaptured = true;
      recorder.addFrame(lastFrame);
    }
    context->present();

    AudioService& sound = AudioService::of(world);
    if (recorder.isOpen()) {
      const size_t frames = audioClock.advance(world.clock().dt());
      recorder.addAudio(sound.backend().renderFrames(frames));
    }
    if (o.seconds > 0.0 && world.clock().time() + 1e-9 >= o.seconds) break;
  }
  if (recorder.isOpen()) std::cerr << "fireworks: wrote " << o.outDir << ": " << recorder.finish() << "\n";
  world.clearScene();
  return 0;
}

}  // namespace fw
