// The desktop and headless shells: an SDL2 window with its event pump, or an EGL offscreen
// context with none, around the shared Application.
#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <vector>
#include <cstdlib>
#include <thread>

#include "app/application.h"
#include "platform/core/log.h"
#include "platform/graphics/screen.h"
#include "platform/ui/ui_event_system.h"

namespace fw {
namespace {

// Ctrl-C or a SIGTERM ends the run at the next frame, so that what is being recorded is closed
// properly. The handlers are in place for the run and put back afterwards.
std::atomic<int> gStopSignal{0};

class StopOnSignals {
 public:
  StopOnSignals() {
    // Clears what an earlier run left, so that an old signal does not stop this one.
    gStopSignal = 0;
    struct sigaction sa {};
    // The handler does no more than store the number, as little else is allowed inside a signal
    // handler; the frame loop acts on it.
    sa.sa_handler = [](int sig) { gStopSignal = sig; };
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &previousInt_);
    sigaction(SIGTERM, &sa, &previousTerm_);
  }
  ~StopOnSignals() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

 private:
  struct sigaction previousInt_ {}, previousTerm_ {};
};

// Plays sound the app renders itself (a window keeping clips) through SDL's queue, a little
// ahead of the frame so that a slow frame does not make a gap.
class QueuedSound {
 public:
  ~QueuedSound() {
    if (device_) SDL_CloseAudioDevice(device_);
  }
  bool open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    // No callback is set, so SDL plays from its queue. The 0 at the end allows no change of
    // format: SDL converts if the hardware differs, and play() can count on 48000 Hz stereo
    // floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      error = SDL_GetError();
      return false;
    }
    // 48000 * 0.06 is 2880 frames, times 2 channels 5760 zeros: 60 ms of silence as the head
    // start. It is queued while the device is still paused, as it is when opened.
    const std::vector<float> lead(size_t(48000 * 0.06) * 2, 0.0f);
    play(lead);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  void play(const std::vector<float>& stereo) {
    SDL_QueueAudio(device_, stereo.data(), Uint32(stereo.size() * sizeof(float)));
  }

 private:
  SDL_AudioDeviceID device_ = 0;
};

// Looks at the variables alone; a display that is named but does not answer shows later, when the
// window cannot be made.
bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Turns the window's events into the app's input: the mouse is the first finger (with Ctrl a
// second one mirrored about the centre, which pinches), real fingers, text entry, resizes,
// Escape and closing the window.
class WindowEvents {
 public:
  void pump(Application& app) {
    TouchTracker& tracker = app.touches();
    UiEventSystem& ui = app.ui();
    const Screen& screen = app.screen();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          app.quit();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) app.resized();
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL also reports touches as mouse events; they are left out here because the finger
          // events below already carry them.
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          mouseDown_ = true;
          tracker.down(0, {float(e.button.x), float(e.button.y)});
          // In a 540x960 window a Ctrl-click at (100, 200) puts the second finger at (440, 760).
          if (SDL_GetModState() & KMOD_CTRL)
            tracker.down(1, {float(screen.width - e.button.x), float(screen.height - e.button.y)});
          break;
        case SDL_MOUSEMOTION:
          if (!mouseDown_ || e.motion.which == SDL_TOUCH_MOUSEID) break;
          tracker.move(0, {float(e.motion.x), float(e.motion.y)});
          // The second finger is moved and lifted whether or not Ctrl is still held, so letting go
          // of the key does not leave it down.
          tracker.move(1, {float(screen.width - e.motion.x), float(screen.height - e.motion.y)});
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          mouseDown_ = false;
          tracker.up(0, {float(e.button.x), float(e.button.y)});
          tracker.up(1, {float(screen.width - e.button.x), float(screen.height - e.button.y)});
          break;
        case SDL_MOUSEWHEEL:
          if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
          tracker.wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          // Starting from 100 keeps real fingers apart from the mouse's 0 and 1: finger 7 becomes
          // 107.
          const int id = 100 + int(e.tfinger.fingerId % 1000);
          // SDL gives finger positions as fractions of the window: 0.5 across a width of 540 is
          // 270.
          const glm::vec2 p(e.tfinger.x * float(screen.width), e.tfinger.y * float(screen.height));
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
          if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && !ui.wantsTextInput())
            app.backKey();
          break;
        default:
          break;
      }
    }
    // Compared after the queue is empty, because an event above may have opened or closed a text
    // field. SDL is told only when the two differ.
    if (ui.wantsTextInput() != bool(SDL_IsTextInputActive())) {
      if (ui.wantsTextInput())
        SDL_StartTextInput();
      else
        SDL_StopTextInput();
    }
  }

 private:
  bool mouseDown_ = false;
};

}  // namespace

int runApplication(const Options& options) {
  const bool headless = options.headless || options.thumbnails || !hasDisplay();
  Application app(options, headless);
  if (std::optional<int> exit = app.start()) return *exit;

  std::string error;
  std::unique_ptr<GraphicsContext> context =
      createGraphicsContext(app.contextOptions(headless ? ContextKind::Headless : ContextKind::Window), &error);
  // A window that cannot be made is not fatal. `headless` stays false after this, so the code
  // below asks the context whether it has a window.
  if (!context && !headless) {
    logWarning("no window (" + error + "); running headless");
    context = createGraphicsContext(app.contextOptions(ContextKind::Headless), &error);
  }
  if (!context) {
    logError("cannot create a graphics context: " + error);
    return 1;
  }
  QueuedSound sound;
  if (options.clipCapture && context->window()) {
    std::string soundError;
    if (sound.open(soundError))
      app.setSoundOutput([&sound](const std::vector<float>& stereo) { sound.play(stereo); });
    else
      logWarning("clips will have no sound (" + soundError + ")");
  }
  if (std::optional<int> exit = app.attach(std::move(context))) return *exit;

  WindowEvents events;
  StopOnSignals stopOnSignals;
  auto last = std::chrono::steady_clock::now();
  while (!app.quitting()) {
    // Copied once, so the message and the exit code speak of the same signal. Ctrl-C is 2 and
    // gives 130, SIGTERM is 15 and gives 143; the break leads on to finish().
    if (const int sig = gStopSignal) {
      logInfo(std::string("stopped by ") + (sig == SIGINT ? "Ctrl-C" : "SIGTERM"));
      app.stopWith(128 + sig);
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    const double measured = std::chrono::duration<double>(now - last).count();
    last = now;
    if (app.context().window()) events.pump(app);
    if (std::optional<int> exit = app.frame(measured)) {
      // A failure leaves at once with its code, while 0 goes on to finish(), whose result is then
      // returned.
      if (*exit != 0) return *exit;
      break;
    }
    // Sleeps until a moment counted from the start of the frame, so the frame's own work is part
    // of the time: at 0.020 s, 15 ms of work leaves 5 ms.
    if (const double least = app.minimumFrameSeconds(); least > 0.0)
      std::this_thread::sleep_until(now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(least)));
  }
  return app.finish();
}

}  // namespace fw
