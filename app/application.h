#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/jthread.h"

#include "app/clip_capture.h"
#include "app/content.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/run_stats.h"
#include "app/script_player.h"
#include "app/touch_tracker.h"
#include "app/trace_file.h"
#include "platform/audio/audio_backend.h"
#include "platform/core/adaptive_quality.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/render/draw_list.h"
#include "platform/render/graphics_context.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"

namespace fw {

struct Screen;
class PreparedTextures;
class TouchInput;
class UiEventSystem;

// The fireworks app apart from its platform: the world with its services and scene data, and
// one frame of it (content and scene loading, script, touches, world step, drawing, sound,
// recording). A platform shell makes the graphics context, feeds the input and calls frame()
// from its frame loop; the desktop window, the headless run and the web page share the rest.
class Application {
 public:
  // `headless`: nobody watches, so the run takes a fixed frame time, a seed and (when it has
  // nothing else to do) plays the night show.
  Application(const Options& options, bool headless);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Before a context: the world, its services, the loader scene and the script; the rest of
  // the content starts loading on a worker (seen through the loader scene when the run starts
  // from it, else awaited by attach()). A run that ends here (an error, --list-items) gives its
  // exit code.
  std::optional<int> start();
  // The context this run asks for, of the given kind.
  ContextOptions contextOptions(ContextKind kind) const;
  // Takes the context and sets up drawing, sound, recording, tracing and the first scene. A run
  // that ends here (an error, --thumbnails) gives its exit code.
  std::optional<int> attach(std::unique_ptr<GraphicsContext> context);
  // One frame, after the shell has passed on this frame's input: `measured` is the time since
  // the last frame. Gives an exit code once the run is over: 0 when finish() is still to write
  // the recording (it gives the final code: a failed write, a script entry that could not be
  // carried out), another code when the run cannot go on at all.
  std::optional<int> frame(double measured);
  // Writes the recording, clears the scene and closes the trace; the exit code of the run.
  int finish();

  const Options& options() const { return options_; }
  GraphicsContext& context() { return *context_; }
  Renderer& renderer() { return *renderer_; }
  TouchTracker& touches() { return tracker_; }
  UiEventSystem& ui() { return *ui_; }
  // The screen follows the context's drawable size (after a window or page resize).
  void resized();
  Screen& screen() { return *screen_; }
  // What the UI draws this frame: every element's rectangle on screen and its text (what a
  // script's `layout` action traces), for a test that looks at the app from outside.
  nlohmann::json uiLayout();
  // The app's frames and running time so far (what waits, fades and plays follows).
  const Clock& clock() const { return world_.clock(); }
  bool quitting() const;
  // The least time a window's frame should take at the target frame rate (0: no cap), so a
  // window whose buffer swap does not wait for the display does not spin.
  double minimumFrameSeconds() const;
  void quit();
  // The back key (Escape, a phone's back button): one screen back; quits only where the screen
  // shown has no way back (the main menu's own back is its exit button).
  void backKey();
  // With --clip-capture, what a tap on the capture button does. Without a handler the app keeps
  // the last 10 s of pictures and sound and writes them (the desktop); a browser shell sets one
  // that hands the request to the page's recorder and returns the line shown by the button.
  // Set it before attach(). setClipStatus() changes that line later (the download is ready);
  // while busy, the line stays up until a final one comes.
  void setClipHandler(std::function<std::string()> handler) { clipHandler_ = std::move(handler); }
  void setClipStatus(const std::string& status, bool busy = false);
  // A window shell that can play sound itself: with clip capture on in a window, the sound is
  // then rendered by the app (as for a recording), kept for clips and handed here to be played.
  // Without it a window plays through the audio device and clips have no sound. Before attach().
  void setSoundOutput(std::function<void(const std::vector<float>& interleavedStereo)> play) {
    soundOutput_ = std::move(play);
  }
  // Ends the run at the end of this frame with the given exit code (a signal), still writing
  // what is being recorded.
  void stopWith(int exitCode);
  // For a shell that cannot close (a web page): the app's own requests to quit are ignored.
  void ignoreQuit();
  // What a restart would lose of the user's doing, for Options::keptSession of the next start;
  // until the main scene has taken what this start was given, that again.
  std::string keepSession();

 private:
  class Control;
  class SceneLoader;
  class TapDetector;

  void loadContentPieces();
  void setUpAdvertising();
  void hookScript();
  void placeScreenButtons();
  // Builds this frame's draw list and draws it (timed for --stats).
  void renderFrame();

  Options options_;
  bool headless_;
  World world_;
  std::shared_ptr<Control> control_;
  std::shared_ptr<Screen> screen_;
  std::shared_ptr<TouchInput> touch_;
  DataFolder userFolder_;
  std::unique_ptr<Content> content_;
  std::atomic<bool> contentReady_{false};
  bool contentOk_ = false;
  jthread contentLoader_;
  bool contentBehindLoader_ = false;  // the loader scene shows while the content loads
  bool contentInPieces_ = false;      // no threads: loaded a piece at a time between frames
  bool advertisingPending_ = false;
  std::optional<ScriptPlayer> script_;
  std::shared_ptr<PreparedTextures> preparedTextures_;  // until a scene past the loader is drawn
  bool sceneBeyondLoader_ = false;  // a scene past the loader has been loaded
  std::unique_ptr<GraphicsContext> context_;
  std::unique_ptr<Renderer> renderer_;
  Recorder recorder_;
  AudioFrameClock audioClock_;
  TraceFile traceFile_;
  SceneDrawing drawing_;
  UiEventSystem* ui_ = nullptr;
  std::shared_ptr<SceneLoader> sceneLoading_;
  std::unique_ptr<TapDetector> tapDetector_;
  TouchTracker tracker_;
  Image lastFrame_;
  bool frameCaptured_ = false;
  bool frameRendered_ = false;  // this frame's picture is in the renderer
  DrawList list_;
  RunStats runStats_;
  RunStats::Frame frameFigures_;
  int exitCode_ = 0;
  // Options::keptSession is put back on the first frame after this one (the main scene's).
  std::optional<uint64_t> keptSessionAfter_;
  bool keptSessionBack_ = false;  // Options::keptSession has been put back
  void noteSceneLoaded(int sceneIndex);
  std::function<std::string()> clipHandler_;  // until the clips are set up
  std::optional<ClipCapture> clips_;
  std::function<void(const std::vector<float>&)> soundOutput_;
  // Adaptive quality (on with --adaptive-quality or the menu's setting): the controller (a world
  // service, for the frame-rate readout and the menu) and the share of particle births it leaves.
  std::shared_ptr<AdaptiveQuality> quality_;
  std::shared_ptr<ParticleBudget> particleBudget_;
  double qualityTracedAt_ = -1.0;
  bool qualityApplied_ = false;  // the knobs were last set by an active controller
  void adaptQuality(double measured);
  // Whether --test-frame-cost makes this frame slower, and the frame time quality follows.
  bool testLoadNow() const;
  double qualityFrameSeconds(double measured) const;
};

// The desktop and headless shells: a window when there is a display (falling back to an
// offscreen context), offscreen otherwise, and the frame loop until the run ends or the
// window closes. Returns the exit code.
int runApplication(const Options& options);

}  // namespace fw
