#pragma once
#include <optional>
#include <string>

namespace fw {

// The command line of the fireworks executable.
struct Options {
  bool headless = false;
  int width = 0;  // 0: 540x960 in a window, 720x1280 headless (a phone held upright)
  int height = 0;
  uint64_t seed = 0;  // 0: from the clock
  double fixedDt = 0.0;  // 0: measured frame times (a headless run uses 1/60)
  double seconds = 0.0;  // 0: until quit (a headless run without a script uses 10)
  std::string dataDir;   // per-user data folder (preferences, presets)
  std::string contentDir;  // scene data folder
  std::string outDir;
  double captureFps = 10.0;
  std::string traceFile;
  std::string statsFile;  // frame figures of the run, written at its end
  double statsFrom = 0.0;  // seconds of running time before which frames are left out of the figures
  std::string scriptFile;
  std::string demo;
  std::string item;  // a catalog item to place and light at once (template id)
  std::string batteryCode;  // a shared battery to open the constructor with (a link carries it)
  // What the page kept of the user's doing when it had to restart (kept_session.h); put back once
  // the main scene has run its first frame.
  std::string keptSession;
  bool listItems = false;
  bool thumbnails = false;
  bool noAds = false;
  bool clipCapture = false;  // a capture button that writes the last 10 s as a clip
  std::string clipDir;       // where clips go (default: clips/ in the data folder)
  bool slowMotion = false;   // a speed control (normal, a quarter, paused) on the item and show screens
  int adaptiveQuality = 0;   // target frames per second that quality gives way to (0: quality stays full)
  int qualityLevel = -1;     // a quality level kept for the whole run (5 full .. 0), -1: none
  bool measuredTime = false;  // a headless run on measured frame times, as in a window
  // For tests of adaptive quality: each frame whose running time is in [from, to) takes this
  // much longer, as on a slower device (on a fixed frame time it only counts as longer, so the
  // run repeats exactly).
  struct FrameCost {
    double milliseconds = 0.0, from = 0.0, to = 0.0;
  };
  FrameCost testFrameCost;
  bool help = false;
};

// Parses argv; nullopt with `error` set on an unknown flag or a bad value.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace fw
