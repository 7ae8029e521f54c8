// The web page's shell: a WebGL 2 context on the page's canvas, the browser's touch, mouse,
// keyboard and resize events as the app's input, and the browser's frame callback driving the
// frame loop. The user folder is the browser's storage (mounted by pre.js before main runs) and
// the scene data is packed with the page under /data.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/clip_keeper.h"
#include "platform/core/log.h"
#include "platform/graphics/screen.h"
#include "platform/ui/ui_event_system.h"

namespace fw {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kPackedData = "/data";
// The drawing buffer has at most two pixels per CSS pixel: a phone of 2.625 or 3 device pixels
// per CSS pixel would otherwise fill 1.7 to 2.25 times as many pixels every frame, for sparks and
// glows that are soft anyway and text that is already sharp at two, spending battery on detail
// nobody sees at arm's length.
constexpr double kMaxPixelRatio = 2.0;

// Browsers start sound only in the handler of a user's gesture: every touch, click or key
// resumes the page's audio if it is still waiting, or if the system stopped it (iOS
// "interrupted" after a call or an alarm). Sound is not resumed while the page is hidden.
EM_JS(void, fw_web_unlock_audio, (), {
  if (typeof AL === "undefined" || document.visibilityState === "hidden") return;
  for (var id in AL.contexts) {
    var ac = AL.contexts[id].audioCtx;
    if (ac && ac.state !== "running" && ac.state !== "closed") ac.resume().catch(function() {});
  }
});
// A hidden page (another tab, the screen locked, the app switched away) is silent: its audio
// is suspended, so what was playing waits where it was, as the app's time does.
EM_JS(void, fw_web_suspend_audio, (), {
  if (typeof AL === "undefined") return;
  for (var id in AL.contexts) {
    var ac = AL.contexts[id].audioCtx;
    if (ac && ac.state === "running") ac.suspend().catch(function() {});
  }
});
// Tells the shell each time the page is hidden or shown again: visibilitychange, and pagehide
// and pageshow for a browser that keeps the page in its back-forward cache.
EM_JS(void, fw_web_follow_visibility, (), {
  var tell = function(visible) { _fw_web_page_visible(visible ? 1 : 0); };
  document.addEventListener("visibilitychange", function() { tell(document.visibilityState !== "hidden"); });
  window.addEventListener("pagehide", function() { tell(false); });
  window.addEventListener("pageshow", function() { tell(document.visibilityState !== "hidden"); });
});
// A phone drops a page's WebGL context when it runs short of memory or puts the page away. The
// picture cannot go on without it, so the page says so and starts again once the browser gives
// the context back, or on the next tap if it never does; the user folder (presets, preferences,
// the consent answer) is in the browser's storage, written through before the page reloads, and
// what only the app held (`kept`: the screen, the show's items, the constructor's table and name)
// is in the tab's session storage, which the next start takes once (fw_web_take_kept_session).
EM_JS(void, fw_web_context_lost, (const char* kept), {
  Module.fwKeptSession = UTF8ToString(kept);
  var status = document.getElementById("status");
  Module.canvas.style.visibility = "hidden";
  if (status) status.textContent = "The picture was lost: the phone took its graphics memory back. Tap to start again.";
  var restart = function() {
    if (Module.fwRestarting) return;
    Module.fwRestarting = true;
    if (status) status.textContent = "Starting again…";
    try {
      sessionStorage.setItem("fireworks-kept-session", Module.fwKeptSession);
    } catch (e) {
      console.warn("the screen and the unsaved constructor table cannot be kept over the restart: " + e);
    }
    Module.storageSettled().then(function() { location.reload(); });
  };
  Module.fwRestart = restart;
  document.addEventListener("touchend", restart, {once: true});
  document.addEventListener("click", restart, {once: true});
});
// A phone browser short of memory may discard a hidden page and load it again when the user
// comes back to it, with document.wasDiscarded set. So what only the app held is written to the
// tab's session storage each time the page goes hidden and dropped when it is shown again: a
// page that came back and went on never finds an old record over newer work.
EM_JS(void, fw_web_keep_while_hidden, (const char* kept), {
  try {
    sessionStorage.setItem("fireworks-kept-while-hidden", UTF8ToString(kept));
  } catch (e) {
    console.warn("the screen and the unsaved constructor table cannot be kept while the page is hidden: " + e);
  }
});
EM_JS(void, fw_web_drop_kept_while_hidden, (), {
  try {
    sessionStorage.removeItem("fireworks-kept-while-hidden");
  } catch (e) {
  }
});
// What the page kept for this start, taken so that it is put back once: what its own restart
// kept (the newer: its reload hides the page after it), or what it kept when last hidden if the
// browser discarded it since. A visit the user started (a new tab, the address typed, a reload)
// starts afresh, and drops what is there.
EM_JS(char*, fw_web_take_kept_session, (), {
  var v = null;
  try {
    var take = function(key) {
      var kept = sessionStorage.getItem(key);
      sessionStorage.removeItem(key);
      return kept;
    };
    var restart = take("fireworks-kept-session"), hidden = take("fireworks-kept-while-hidden");
    v = restart || (document.wasDiscarded === true ? hidden : null);
  } catch (e) {
    v = null;
  }
  v = v || "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(void, fw_web_context_restored, (), {
  if (Module.fwRestart) Module.fwRestart();
});
// The screen's safe area (clear of a notch, rounded corners and a gesture bar) as index.html's
// probe element's padding, in CSS pixels: left, top, right, bottom.
EM_JS(void, fw_web_safe_insets, (double* out), {
  var probe = document.getElementById("safe-area");
  var s = probe ? getComputedStyle(probe) : null;
  var px = function(v) { var n = parseFloat(v); return isFinite(n) ? n : 0; };
  HEAPF64[(out >> 3) + 0] = s ? px(s.paddingLeft) : 0;
  HEAPF64[(out >> 3) + 1] = s ? px(s.paddingTop) : 0;
  HEAPF64[(out >> 3) + 2] = s ? px(s.paddingRight) : 0;
  HEAPF64[(out >> 3) + 3] = s ? px(s.paddingBottom) : 0;
});

// The hidden text field (index.html) brings up a phone's keyboard while a UI text field is
// being edited; what it holds is passed on as typed text, and Enter submits.
EM_JS(void, fw_web_text_begin, (), {
  var field = document.getElementById("text-entry");
  if (!field) return;
  field.value = "";
  field.fwSubmitted = false;
  if (!field.fwListening) {
    field.fwListening = true;
    field.addEventListener("keydown", function(e) {
      if (e.key === "Enter") {
        field.fwSubmitted = true;
        e.preventDefault();
      }
    });
  }
  if (document.activeElement !== field) field.focus({preventScroll: true});
});
EM_JS(void, fw_web_text_end, (), {
  var field = document.getElementById("text-entry");
  if (field) field.blur();
});
EM_JS(char*, fw_web_text_value, (), {
  var field = document.getElementById("text-entry");
  var v = field ? field.value : "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(int, fw_web_text_submitted, (), {
  var field = document.getElementById("text-entry");
  if (!field || !field.fwSubmitted) return 0;
  field.fwSubmitted = false;
  return 1;
});
// A shared battery's link opens the page at "#battery=CODE": the constructor starts with it.
EM_JS(char*, fw_web_battery_code, (), {
  var m = /^#battery=(.*)$/.exec(location.hash || "");
  var v = "";
  if (m) {
    try {
      v = decodeURIComponent(m[1]);
    } catch (e) {
      v = m[1];
    }
  }
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
// Clip capture is asked for with "?clip" in the page's address, as --clip-capture asks on the
// desktop; the page's recorder (clip_recorder.js) keeps the pictures and sound and makes the file.
EM_JS(int, fw_web_clip_wanted, (), { return /[?&]clip([=&]|$)/.test(location.search) ? 1 : 0; });
EM_JS(void, fw_web_clip_start, (), { Module.fwClips.start(); });
// A tap: the line the button shows at once ("Saving the last 12 seconds…", or why not).
EM_JS(char*, fw_web_clip_save, (), {
  var v = Module.fwClips.save();
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
// The recorder's line when it changed since the last call, else null.
EM_JS(char*, fw_web_clip_poll, (), {
  var v = Module.fwClips.poll();
  if (v === null) return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(int, fw_web_clip_busy, (), { return Module.fwClips.busy() ? 1 : 0; });
// A frame has just been drawn on the canvas, at `drawnAt` (the page's clock, in ms): the page's
// own encoder takes a picture of it at its pace, for a clip of width x height.
EM_JS(void, fw_web_clip_frame_drawn, (int width, int height, double drawnAt), {
  Module.fwClips.frameDrawn(width, height, drawnAt);
});
// Read-only looks into the running app for a test driving the page from outside:
// Module.frameCount() and Module.appSeconds() (the app's frames and running time so far, which
// fall behind the clock on a slow machine) and Module.uiLayout() (what the UI draws, each
// element's rectangle in drawing-buffer pixels and its text).
EM_JS(void, fw_web_expose_test_hooks, (), {
  Module.frameCount = function() { return _fw_web_frame_count(); };
  Module.appSeconds = function() { return _fw_web_app_seconds(); };
  Module.uiLayout = function() { return JSON.parse(UTF8ToString(_fw_web_ui_layout())); };
});
std::string takeJsString(char* p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

size_t utf8Length(const std::string& s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

class WebShell {
 public:
  explicit WebShell(std::unique_ptr<Application> app) : app_(std::move(app)) {}

  Application& app() { return *app_; }

  // The capture button hands its taps to the page's recorder, which answers later.
  void installClipRecorder() {
    clipPictures_ = true;
    app_->setClipHandler([this] {
      clipWatched_ = true;
      return takeJsString(fw_web_clip_save());
    });
  }

  void installInput() {
    emscripten_set_touchstart_callback(kCanvas, this, true, &WebShell::onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, true, &WebShell::onTouch);
    emscripten_set_touchend_callback(kCanvas, this, true, &WebShell::onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, true, &WebShell::onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, true, &WebShell::onMouse);
    // Moves and the release are followed on the whole page, so a drag that leaves the canvas ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebShell::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebShell::onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebShell::onKey);
    emscripten_set_webglcontextlost_callback(kCanvas, this, true, &WebShell::onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, true, &WebShell::onContextRestored);
    fw_web_follow_visibility();
  }

  // Hidden, the app's time stands still and its sound is suspended; shown again, both go on
  // from where they were: the time the page was away is not one long frame, which would run
  // every wait and timed step that fell into it at once. While hidden, the page may be
  // discarded: what the user was doing is kept for that until it is shown again.
  void setVisible(bool visible) {
    if (visible == !hidden_) return;
    hidden_ = !visible;
    last_ = 0.0;
    if (hidden_) {
      fw_web_suspend_audio();
      fw_web_keep_while_hidden(app_->keepSession().c_str());
    } else {
      fw_web_unlock_audio();
      fw_web_drop_kept_while_hidden();
    }
  }

  // Keeps the drawing buffer at the canvas's size on the page in device pixels (after a resize,
  // an orientation change or a zoom), and the screen's safe area up to date. That is read every
  // frame, a few microseconds: it changes a frame or more after the size does, and without any
  // change of size when a phone in landscape is turned over, its notch going to the other side.
  void fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    const int w = std::max(1, int(std::lround(cssW * ratio)));
    const int h = std::max(1, int(std::lround(cssH * ratio)));
    cssWidth_ = cssW > 0 ? cssW : double(w);
    const bool sized = app_->context().width() == w && app_->context().height() == h;
    if (!sized) app_->context().resize(w, h);
    double css[4] = {0, 0, 0, 0};
    fw_web_safe_insets(css);
    const float scale = float(app_->context().width() / cssWidth_);
    const glm::vec4 insets(float(css[0]) * scale, float(css[1]) * scale, float(css[2]) * scale, float(css[3]) * scale);
    if (sized && insets == app_->screen().safeInsets) return;
    app_->screen().safeInsets = insets;
    app_->resized();
  }

  const Clock& clock() const { return app_->clock(); }
  // Valid until the next call.
  const char* uiLayout() {
    layout_ = app_->uiLayout().dump();
    return layout_.c_str();
  }

  void frame() {
    // Without its context the app can draw nothing; the page says so (fw_web_context_lost).
    if (hidden_ || contextLost_) return;
    const double now = emscripten_get_now();
    const double measured = last_ > 0 ? (now - last_) / 1000.0 : 0.0;
    last_ = now;
    fitCanvas();
    followTextEntry();
    if (clipWatched_) followClipRecorder();
    if (std::optional<int> exit = app_->frame(measured)) {
      // The page has nowhere to go: it stops drawing and says why.
      logError("the app stopped (exit code " + std::to_string(*exit) + ")");
      emscripten_cancel_main_loop();
      return;
    }
    if (clipPictures_) feedClipRecorder();
  }

 private:
  // From CSS pixels of the canvas to the drawing buffer's pixels, which the app works in.
  glm::vec2 toPixels(long x, long y) const {
    const float scale = cssWidth_ > 0 ? float(app_->context().width() / cssWidth_) : 1.0f;
    return {float(x) * scale, float(y) * scale};
  }

  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* shell = static_cast<WebShell*>(self);
    TouchTracker& tracker = shell->app_->touches();
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const int id = 100 + int(t.identifier % 1000);
      const glm::vec2 p = shell->toPixels(t.targetX, t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) tracker.down(id, p);
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) tracker.move(id, p);
      if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) tracker.up(id, p);
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) shell->afterGesture();
    return true;  // no scrolling, page zoom or mouse events made up from the touches
  }

  // The mouse is the first finger; with Ctrl held a second one, mirrored about the centre of
  // the screen, pinches (as in the desktop window).
  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* shell = static_cast<WebShell*>(self);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return false;
    TouchTracker& tracker = shell->app_->touches();
    const Screen& screen = shell->app_->screen();
    // The canvas fills the page from its top left (index.html), so page and canvas agree.
    const glm::vec2 p = shell->toPixels(e->clientX, e->clientY);
    const glm::vec2 mirrored(float(screen.width) - p.x, float(screen.height) - p.y);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        shell->mouseDown_ = true;
        tracker.down(0, p);
        if (e->ctrlKey) tracker.down(1, mirrored);
        return true;
      case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (!shell->mouseDown_) return false;
        tracker.move(0, p);
        tracker.move(1, mirrored);
        return true;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        if (!shell->mouseDown_) return false;
        shell->mouseDown_ = false;
        tracker.up(0, p);
        tracker.up(1, mirrored);
        shell->afterGesture();
        return true;
      default:
        return false;
    }
  }

  // Returning true asks the browser for the context back.
  static EM_BOOL onContextLost(int, const void*, void* self) {
    auto* shell = static_cast<WebShell*>(self);
    if (shell->contextLost_) return true;
    shell->contextLost_ = true;
    logWarning("the browser took the WebGL context away; the page starts again when it is back or on a tap");
    fw_web_suspend_audio();
    fw_web_context_lost(shell->app_->keepSession().c_str());
    return true;
  }
  static EM_BOOL onContextRestored(int, const void*, void*) {
    fw_web_context_restored();
    return true;
  }

  // Typing goes through the hidden text field; the keyboard only unlocks sound here.
  static EM_BOOL onKey(int, const EmscriptenKeyboardEvent*, void*) {
    fw_web_unlock_audio();
    return false;
  }

  // In a gesture's handler the page may start sound and bring up the keyboard.
  void afterGesture() {
    fw_web_unlock_audio();
    if (app_->ui().wantsTextInput()) fw_web_text_begin();
  }

  // Passes the hidden field's text on while a UI text field is edited: what changed since the
  // last frame, as backspaces and typed text.
  void followTextEntry() {
    UiEventSystem& ui = app_->ui();
    if (ui.wantsTextInput() != editing_) {
      editing_ = ui.wantsTextInput();
      sent_.clear();
      if (editing_)
        fw_web_text_begin();
      else
        fw_web_text_end();
    }
    if (!editing_) return;
    const std::string value = takeJsString(fw_web_text_value());
    if (value != sent_) {
      size_t common = 0;
      while (common < value.size() && common < sent_.size() && value[common] == sent_[common]) ++common;
      while (common > 0 && (static_cast<unsigned char>(value[common]) & 0xC0) == 0x80) --common;
      for (size_t n = utf8Length(sent_.substr(common)); n > 0; --n) ui.backspace();
      if (common < value.size()) ui.textInput(value.substr(common));
      sent_ = value;
    }
    if (fw_web_text_submitted()) ui.submit();
  }

  // After a tap, until the recorder's final line (the download, or why none) has come.
  void followClipRecorder() {
    char* changed = fw_web_clip_poll();
    if (!changed) return;
    const bool busy = fw_web_clip_busy() != 0;
    app_->setClipStatus(takeJsString(changed), busy);
    clipWatched_ = busy;
  }

  // The page's own encoder takes its pictures from the canvas in this task, while the canvas
  // still holds the frame just drawn; the browser's recorder, where that encoder is missing,
  // takes the canvas itself.
  void feedClipRecorder() {
    int w = 0, h = 0;
    ClipKeeper::clipSize(app_->context().width(), app_->context().height(), w, h);
    fw_web_clip_frame_drawn(w, h, emscripten_get_now());
  }

  std::unique_ptr<Application> app_;
  bool clipWatched_ = false;
  bool clipPictures_ = false;
  double last_ = 0.0;  // 0: the next frame is the first, or the first after the page was away
  double cssWidth_ = 0.0;
  bool hidden_ = false;
  bool contextLost_ = false;
  bool mouseDown_ = false;
  bool editing_ = false;
  std::string sent_;
  std::string layout_;
};

WebShell* theShell = nullptr;  // for the test hooks

void runFrame(void* shell) { static_cast<WebShell*>(shell)->frame(); }

}  // namespace
}  // namespace fw

extern "C" {
EMSCRIPTEN_KEEPALIVE double fw_web_frame_count() { return fw::theShell ? double(fw::theShell->clock().frameCount()) : 0.0; }
EMSCRIPTEN_KEEPALIVE double fw_web_app_seconds() { return fw::theShell ? fw::theShell->clock().unscaledTime() : 0.0; }
EMSCRIPTEN_KEEPALIVE const char* fw_web_ui_layout() { return fw::theShell ? fw::theShell->uiLayout() : "{}"; }
EMSCRIPTEN_KEEPALIVE void fw_web_page_visible(int visible) {
  if (fw::theShell) fw::theShell->setVisible(visible != 0);
}
}

int main() {
  using namespace fw;
  Options options;
  options.contentDir = kPackedData;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
  options.width = std::max(1, int(std::lround(cssW * ratio)));
  options.height = std::max(1, int(std::lround(cssH * ratio)));
  options.batteryCode = takeJsString(fw_web_battery_code());
  options.keptSession = takeJsString(fw_web_take_kept_session());
  options.clipCapture = fw_web_clip_wanted() != 0;

  auto* shell = new WebShell(std::make_unique<Application>(options, false));  // lives as long as the page
  Application& app = shell->app();
  // A page cannot close itself: "Exit" leaves the app where it is.
  app.ignoreQuit();
  if (options.clipCapture) shell->installClipRecorder();
  if (std::optional<int> exit = app.start()) return *exit;
  std::string error;
  std::unique_ptr<GraphicsContext> context = createCanvasContext(app.contextOptions(ContextKind::Auto), kCanvas, &error);
  if (!context) {
    logError(error);
    return 1;
  }
  if (std::optional<int> exit = app.attach(std::move(context))) return *exit;
  if (options.clipCapture) fw_web_clip_start();
  shell->installInput();
  theShell = shell;
  fw_web_expose_test_hooks();
  emscripten_set_main_loop_arg(runFrame, shell, 0, true);
  return 0;
}
