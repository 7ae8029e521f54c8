#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <version>

namespace fw {
namespace {
bool toDouble(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
#if defined(__cpp_lib_to_chars)
  // p is where reading stopped: for 1.5x it rests on the x, which is not e, and the text is
  // refused.
  auto [p, ec] = std::from_chars(b, e, out);
  // "nan" and "inf" parse as numbers but mean no length of time or rate.
  return ec == std::errc() && p == e && std::isfinite(out);
#else
  // A standard library without floating-point from_chars (the web build's): strtod, held to
  // the same rules (no leading blanks, the whole text, in range).
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an older value would spoil the
  // test below.
  errno = 0;
  out = std::strtod(b, &end);
  return end == e && errno != ERANGE && std::isfinite(out);
#endif
}
// Takes plain decimal digits: for an unsigned type from_chars accepts no sign, so -1 and +1 fail,
// as do an empty text and a number beyond 64 bits.
bool toU64(const std::string& s, uint64_t& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}
}  // namespace

const char* usageText() {
  return "usage: fireworks [options]\n"
         "  --headless          render offscreen (EGL, no display needed); automatic without a display\n"
         "  --size WxH          frame size in pixels (default 540x960 in a window, 720x1280 headless)\n"
         "  --seed N            random seed (default: from the clock; a headless run uses 1)\n"
         "  --fixed-dt S        fixed frame time in seconds (a headless run uses 1/60)\n"
         "  --seconds S         stop after S seconds of running time\n"
         "  --data-dir DIR      per-user data folder (preferences, presets)\n"
         "  --content DIR       scene data folder (default: the installed data/)\n"
         "  --out DIR           write frames (PNG, and MP4 when ffmpeg is there), audio.wav, contact.png\n"
         "  --capture-fps N     frames per second written to --out (default 10)\n"
         "  --trace FILE        write one JSON line per engine event\n"
         "  --stats FILE        write the run's frame times, draw calls, peak memory and the time from\n"
         "                      start to first frame as JSON at its end (every frame is then rendered,\n"
         "                      as in a real-time run)\n"
         "  --stats-from S      leave the frames before S seconds of running time out of --stats\n"
         "                      (headless, they are then not drawn)\n"
         "  --script FILE       replay timed taps, drags, pinches, screenshots and calls\n"
         "  --demo NAME         run a built-in demo (\"show\": a night of fireworks; what a headless run\n"
         "                      without a script or an item shows)\n"
         "  --item ID           place catalog item ID, light it with a tap and watch it\n"
         "  --battery CODE      open the battery constructor with the shared battery CODE (FWB1.…)\n"
         "  --no-ads            no advertising and no consent dialog in this run\n"
         "  --clip-capture      a capture button on the item and show screens: one tap writes the\n"
         "                      last 10 seconds as a video (pictures and a WAV without ffmpeg)\n"
         "  --clip-dir DIR      where clips are written (default: clips/ in the data folder)\n"
         "  --slow-motion       a speed button on the item and show screens: normal, a quarter, paused\n"
         "                      (the camera still moves); --seconds and script times stay real time\n"
         "  --adaptive-quality FPS  keep frames near FPS under load: fewer sparks first, then a\n"
         "                      softer scene, then no bloom, all back once there is room (the\n"
         "                      frame-rate readout shows the quality level, Q5 full to Q0)\n"
         "  --quality-level N   keep quality level N (5 full .. 0) for the whole run, to compare\n"
         "  --measured-time     a headless run follows measured frame times instead of a fixed one\n"
         "  --test-frame-cost MS,FROM,TO  (tests) frames from FROM to TO seconds take MS longer (on a\n"
         "                      fixed frame time: count MS longer for adaptive quality)\n"
         "  --list-items        print the catalog as JSON and exit\n"
         "  --thumbnails        render every item's catalog picture into the scene data and exit\n"
         "  --help              this text\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Fetches the argument after the flag and moves i past it, so the loop does not read it as a
    // flag. Whatever comes next is taken, a leading dash included: --seed -1 thus ends in the
    // message about whole numbers rather than one about an unknown option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = flag + " needs a value";
        return false;
      }
      out = argv[++i];
      if (out.empty()) {
        error = flag + " needs a value, got an empty one";
        return false;
      }
      return true;
    };
    std::string v;
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--help" || flag == "-h") {
      // Parsing goes on after --help, so a bad option later on the line is still reported as an
      // error.
      o.help = true;
    } else if (flag == "--list-items") {
      o.listItems = true;
    } else if (flag == "--no-ads") {
      o.noAds = true;
    } else if (flag == "--clip-capture") {
      o.clipCapture = true;
    } else if (flag == "--slow-motion") {
      o.slowMotion = true;
    } else if (flag == "--measured-time") {
      o.measuredTime = true;
    } else if (flag == "--adaptive-quality") {
      if (!value(v)) return std::nullopt;
      uint64_t fps = 0;
      // 30 passes; 4 is too low, and 59.94 fails because toU64 stops at the point.
      if (!toU64(v, fps) || fps < 5 || fps > 240) {
        error = "--adaptive-quality expects target frames per second from 5 to 240, got '" + v + "'";
        return std::nullopt;
      }
      o.adaptiveQuality = int(fps);
    } else if (flag == "--quality-level") {
      if (!value(v)) return std::nullopt;
      uint64_t level = 0;
      // Zero is a real level, and the type is unsigned, so the upper bound is the one left to
      // test.
      if (!toU64(v, level) || level > 5) {
        error = "--quality-level expects a level from 0 to 5 (5: full quality), got '" + v + "'";
        return std::nullopt;
      }
      o.qualityLevel = int(level);
    } else if (flag == "--test-frame-cost") {
      if (!value(v)) return std::nullopt;
      const size_t a = v.find(','), b = a == std::string::npos ? a : v.find(',', a + 1);
      Options::FrameCost& c = o.testFrameCost;
      // The values go straight into o, and a failed one may leave some of them set; that does not
      // matter, as o is not returned then.
      if (b == std::string::npos || !toDouble(v.substr(0, a), c.milliseconds) ||
          !toDouble(v.substr(a + 1, b - a - 1), c.from) || !toDouble(v.substr(b + 1), c.to) || c.milliseconds <= 0.0 ||
          c.milliseconds > 1000.0 || c.from < 0.0 || c.to <= c.from) {
        error = "--test-frame-cost expects MS,FROM,TO (milliseconds up to 1000, seconds FROM < TO), got '" + v + "'";
        return std::nullopt;
      }
    } else if (flag == "--clip-dir") {
      if (!value(o.clipDir)) return std::nullopt;
    } else if (flag == "--thumbnails") {
      o.thumbnails = true;
    } else if (flag == "--size") {
      if (!value(v)) return std::nullopt;
      // 720x1280 splits at 3 into 720 and 1280. The bounds are tested while the numbers are still
      // 64 bits wide, so the casts to int below cannot cut them.
      const size_t x = v.find('x');
      uint64_t w = 0, h = 0;
      if (x == std::string::npos || !toU64(v.substr(0, x), w) || !toU64(v.substr(x + 1), h) || w < 16 || h < 16 ||
          w > 8192 || h > 8192) {
        error = "--size expects WxH between 16x16 and 8192x8192, got '" + v + "'";
        return std::nullopt;
      }
      o.width = int(w);
      o.height = int(h);
    } else if (flag == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!toU64(v, o.seed)) {
        error = "--seed expects a whole number, got '" + v + "'";
        return std::nullopt;
      }
    } else if (flag == "--fixed-dt") {
      if (!value(v)) return std::nullopt;
      // Zero is refused, so that above zero can stand for "given" in the check after the loop.
      if (!toDouble(v, o.fixedDt) || o.fixedDt <= 0.0 || o.fixedDt > 1.0) {
        error = "--fixed-dt expects seconds in (0, 1], got '" + v + "'";
        return std::nullopt;
      }
    } else if (flag == "--seconds") {
      if (!value(v)) return std::nullopt;
      // 86400 seconds is one day, the longest run that can be asked for here.
      if (!toDouble(v, o.seconds) || o.seconds <= 0.0 || o.seconds > 86400.0) {
        error = "--seconds expects a positive number of seconds, got '" + v + "'";
        return std::nullopt;
      }
    } else if (flag == "--capture-fps") {
      if (!value(v)) return std::nullopt;
      if (!toDouble(v, o.captureFps) || o.captureFps <= 0.0 || o.captureFps > 240.0) {
        error = "--capture-fps expects frames per second in (0, 240], got '" + v + "'";
        return std::nullopt;
      }
    } else if (flag == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (flag == "--content") {
      if (!value(o.contentDir)) return std::nullopt;
    } else if (flag == "--out") {
      if (!value(o.outDir)) return std::nullopt;
    } else if (flag == "--trace") {
      if (!value(o.traceFile)) return std::nullopt;
    } else if (flag == "--stats") {
      if (!value(o.statsFile)) return std::nullopt;
    } else if (flag == "--stats-from") {
      if (!value(v)) return std::nullopt;
      // Zero is allowed here, unlike for --seconds, and then asks for no --stats file below.
      if (!toDouble(v, o.statsFrom) || o.statsFrom < 0.0 || o.statsFrom > 86400.0) {
        error = "--stats-from expects seconds of running time, got '" + v + "'";
        return std::nullopt;
      }
    } else if (flag == "--script") {
      if (!value(o.scriptFile)) return std::nullopt;
    } else if (flag == "--item") {
      if (!value(o.item)) return std::nullopt;
    } else if (flag == "--battery") {
      if (!value(o.batteryCode)) return std::nullopt;
    } else if (flag == "--demo") {
      if (!value(o.demo)) return std::nullopt;
      if (o.demo != "show") {
        error = "--demo knows \"show\", not '" + o.demo + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + flag + "' (see --help)";
      return std::nullopt;
    }
  }
  if (o.measuredTime && o.fixedDt > 0.0) {
    error = "--measured-time and --fixed-dt cannot be used together";
    return std::nullopt;
  }
  if (o.statsFrom > 0.0 && o.statsFile.empty()) {
    error = "--stats-from needs --stats FILE";
    return std::nullopt;
  }
  // Flags that each choose what the run does cannot be combined: one would be dropped.
  const std::pair<bool, const char*> modes[] = {{!o.item.empty(), "--item"},     {!o.scriptFile.empty(), "--script"},
                                                {!o.demo.empty(), "--demo"},     {o.listItems, "--list-items"},
                                                {o.thumbnails, "--thumbnails"},  {!o.batteryCode.empty(), "--battery"}};
  // The first mode given in table order, whatever the order on the command line. --script has to
  // stay ahead of --demo and --battery in the table, because the exception below looks for it as
  // the earlier of the two.
  const char* chosen = nullptr;
  for (const auto& [given, name] : modes) {
    if (!given) continue;
    // A script may drive the night show or the constructor a shared battery opens.
    const bool scripted = std::string(chosen ? chosen : "") == "--script" &&
                          (std::string(name) == "--demo" || std::string(name) == "--battery");
    // --script with --demo show passes and leaves chosen at --script. --item with --script stops
    // here, with --item named first.
    if (chosen && !scripted) {
      error = std::string(chosen) + " and " + name + " cannot be used together";
      return std::nullopt;
    }
    if (!chosen) chosen = name;
  }
  return o;
}

}  // namespace fw
