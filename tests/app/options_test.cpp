/*
 * Feeds command lines to parseOptions and checks both of its results: the filled Options on
 * success, and the message left in the error string when nothing is returned. The tests share one
 * helper that turns a list of strings into argc and argv. One test reads accepted flags back field
 * by field, one walks a table of refused command lines, and one holds the combinations that must
 * stay allowed beside the refused pairs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/options.h"

namespace fw {
namespace {

// Takes the strings by value because argv needs writable characters; the copies live until
// parseOptions has returned.
std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
  // Fills argv[0], the place of the program name. It goes in before the pointers are gathered,
  // since inserting later would move the strings and leave argv pointing at old storage.
  args.insert(args.begin(), "fireworks");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return parseOptions(int(argv.size()), argv.data(), error);
}

TEST(Options, ReadsEveryFlag) {
  std::string error;
  auto o = parse({"--headless", "--size", "640x480", "--seed", "42", "--fixed-dt", "0.02", "--seconds", "3.5",
                  "--data-dir", "/tmp/u", "--out", "o", "--trace", "t.jsonl", "--stats", "s.json", "--stats-from", "11.5", "--script", "s.json", "--demo", "show",
                  "--capture-fps", "5", "--adaptive-quality", "30", "--test-frame-cost", "40,1.5,3"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->width, 640);
  EXPECT_EQ(o->height, 480);
  EXPECT_EQ(o->seed, 42u);
  EXPECT_DOUBLE_EQ(o->fixedDt, 0.02);
  EXPECT_DOUBLE_EQ(o->seconds, 3.5);
  EXPECT_EQ(o->dataDir, "/tmp/u");
  EXPECT_EQ(o->outDir, "o");
  EXPECT_EQ(o->traceFile, "t.jsonl");
  EXPECT_EQ(o->statsFile, "s.json");
  EXPECT_DOUBLE_EQ(o->statsFrom, 11.5);
  EXPECT_EQ(o->scriptFile, "s.json");
  EXPECT_EQ(o->demo, "show");
  EXPECT_DOUBLE_EQ(o->captureFps, 5.0);
  EXPECT_EQ(o->adaptiveQuality, 30);
  EXPECT_DOUBLE_EQ(o->testFrameCost.milliseconds, 40.0);
  EXPECT_DOUBLE_EQ(o->testFrameCost.from, 1.5);
  EXPECT_DOUBLE_EQ(o->testFrameCost.to, 3.0);
  // A parse of its own, as --measured-time is refused together with the --fixed-dt used above.
  o = parse({"--headless", "--measured-time"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->measuredTime);
  EXPECT_EQ(o->adaptiveQuality, 0) << "quality stays full unless asked";
  EXPECT_EQ(o->qualityLevel, -1);
  // 0 is a level one can ask for, so "not given" has to be a different value, the -1 checked
  // above.
  o = parse({"--quality-level", "0"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->qualityLevel, 0);
}

TEST(Options, BadInputIsRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is a fragment to be found in the error, so some cases give the whole accepted
  // range and others just the start. 8x8 has the form WxH and is refused for its numbers; 40,3,1
  // is refused because FROM lies after TO. A message about a pair names the flags in an order of
  // its own, not as typed: --demo before --item still reads "--item and --demo".
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--size"}, "--size needs a value"},
      {{"--stats"}, "--stats needs a value"},
      {{"--size", "640"}, "--size expects WxH"},
      {{"--size", "8x8"}, "--size expects WxH"},
      {{"--seed", "-3"}, "--seed expects a whole number"},
      {{"--fixed-dt", "0"}, "--fixed-dt expects seconds in (0, 1]"},
      {{"--fixed-dt", "abc"}, "--fixed-dt expects"},
      {{"--seconds", "-1"}, "--seconds expects a positive number"},
      {{"--demo", "party"}, "--demo knows \"show\""},
      {{"--seconds", "nan"}, "--seconds expects"},
      {{"--seconds", "inf"}, "--seconds expects"},
      {{"--fixed-dt", "nan"}, "--fixed-dt expects"},
      {{"--fixed-dt", "-0.01"}, "--fixed-dt expects"},
      {{"--capture-fps", "nan"}, "--capture-fps expects"},
      {{"--capture-fps", "-inf"}, "--capture-fps expects"},
      {{"--capture-fps", "-5"}, "--capture-fps expects"},
      {{"--out", ""}, "--out needs a value"},
      {{"--script", ""}, "--script needs a value"},
      // Flags that each choose what the run does: one would be dropped silently.
      {{"--item", "Bengal", "--script", "s.json"}, "--item and --script cannot be used together"},
      {{"--demo", "show", "--item", "Bengal"}, "--item and --demo cannot be used together"},
      {{"--thumbnails", "--list-items"}, "--list-items and --thumbnails cannot be used together"},
      {{"--battery", ""}, "--battery needs a value"},
      {{"--adaptive-quality"}, "--adaptive-quality needs a value"},
      {{"--adaptive-quality", "2"}, "--adaptive-quality expects target frames per second from 5 to 240"},
      {{"--adaptive-quality", "fast"}, "--adaptive-quality expects"},
      {{"--quality-level", "6"}, "--quality-level expects a level from 0 to 5"},
      {{"--quality-level", "-1"}, "--quality-level expects"},
      {{"--test-frame-cost", "40"}, "--test-frame-cost expects MS,FROM,TO"},
      {{"--test-frame-cost", "40,3,1"}, "--test-frame-cost expects"},
      {{"--test-frame-cost", "nan,0,1"}, "--test-frame-cost expects"},
      {{"--test-frame-cost", "5000,0,1"}, "--test-frame-cost expects"},
      {{"--stats-from", "5"}, "--stats-from needs --stats FILE"},
      {{"--stats", "s.json", "--stats-from", "-2"}, "--stats-from expects seconds"},
      {{"--measured-time", "--fixed-dt", "0.02"}, "--measured-time and --fixed-dt cannot be used together"},
      {{"--battery", "FWB1.AA", "--item", "Bengal"}, "--item and --battery cannot be used together"},
      {{"--demo", "show", "--battery", "FWB1.AA"}, "--demo and --battery cannot be used together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Fresh for each case, so a message left by the case before cannot satisfy the search below.
    std::string error;
    EXPECT_FALSE(parse(c.args, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Options, AScriptMayDriveTheNightShow) {
  std::string error;
  auto o = parse({"--demo", "show", "--script", "s.json"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->demo, "show");
  EXPECT_EQ(o->scriptFile, "s.json");
  // ... or the constructor that a shared battery opens.
  o = parse({"--battery", "FWB1.AAAA", "--script", "s.json"}, error);
  // Parsing keeps the code as typed.
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->batteryCode, "FWB1.AAAA");
}

}  // namespace
}  // namespace fw
