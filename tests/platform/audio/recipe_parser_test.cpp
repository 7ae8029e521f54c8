// Recipe files: what a good one becomes, and that every mistake is reported with the file and
// the exact field, so whoever edits data/sounds can fix it without reading the parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/sound_recipe.h"

namespace fw {
namespace {

// Feeds recipe JSON to the parser and checks either the fields of the result or the text of the
// error. fixtureError reads a deliberately broken file, passes its full path as the source name,
// expects a failed parse and hands back the message. The tests then search that message for
// substrings, so the folder the fixtures live in does not matter. Recipes that need no file are
// written inline, and the last test loads the whole fixture folder at once, which ties its
// expected count to the files there.
std::string fixtureError(const std::string& name) {
  std::filesystem::path p = std::filesystem::path(FW_AUDIO_FIXTURES) / name;
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto r = parseSoundRecipe(ss.str(), p.string(), error);
  EXPECT_FALSE(r) << name << " should not parse";
  return error;
}

// One recipe covers all four layer kinds used here, plus echoes and reverb, so the checks below
// sample fields from each part rather than every value.
TEST(RecipeParser, ReadsAFullRecipe) {
  std::string error;
  auto r = parseSoundRecipe(R"({
    "duration": 2.0, "seed": 7, "peak": 0.5, "saturate": 1.5, "fade_in": 0.01, "fade_out": 0.2,
    "layers": [
      { "type": "noise", "color": "pink", "start": 0.1, "duration": 1.0, "gain": 0.7,
        "env": { "attack": 0.01, "hold": 0.1, "decay": 0.5, "sustain": 0.2, "release": 0.3 },
        "filters": [ { "type": "bandpass", "freq": 500, "freq_end": 2000, "sweep": 0.4, "q": 2 } ],
        "am": { "shape": "sine", "rate": 5, "depth": 0.5 } },
      { "type": "tone", "freq": 900, "freq_end": 2500, "curve": "linear", "harmonics": [1, 0.5],
        "vibrato": { "rate": 20, "depth": 0.01 } },
      { "type": "impulses", "rate": 200, "rate_end": 20, "click": [0.0002, 0.001], "amp": [0.1, 1],
        "amp_curve": 3, "click_freq": [1000, 5000], "tonal": 0.5 },
      { "type": "pulse", "width": 0.003 }
    ],
    "echoes": [ { "delay": 0.3, "gain": 0.2, "lowpass": 1000, "spread": 0.05 } ],
    "reverb": { "mix": 0.4, "time": 2.0, "damping": 3000, "predelay": 0.02, "size": 1.5 }
  })", "data/sounds/test_clip.json", error);
  // Assertions guard each dereference and index: a failed parse or a short list ends the test here
  // instead of reading an empty result.
  ASSERT_TRUE(r) << error;
  // The JSON holds no name; it comes from the path given as source, with folder and extension
  // dropped.
  EXPECT_EQ(r->name, "test_clip");
  EXPECT_EQ(r->source, "data/sounds/test_clip.json");
  ASSERT_TRUE(r->seed);
  EXPECT_EQ(*r->seed, 7u);
  EXPECT_FLOAT_EQ(r->duration, 2.0f);
  ASSERT_EQ(r->layers.size(), 4u);
  const LayerSpec& n = r->layers[0];
  EXPECT_EQ(n.kind, LayerSpec::Kind::Noise);
  EXPECT_EQ(n.color, LayerSpec::NoiseColor::Pink);
  EXPECT_FLOAT_EQ(n.env.sustain, 0.2f);
  ASSERT_EQ(n.filters.size(), 1u);
  EXPECT_EQ(n.filters[0].type, FilterSpec::Type::Bandpass);
  EXPECT_FLOAT_EQ(n.filters[0].freqEnd, 2000.0f);
  EXPECT_EQ(n.am.shape, ModSpec::Shape::Sine);
  EXPECT_EQ(r->layers[1].curve, LayerSpec::Sweep::Linear);
  EXPECT_EQ(r->layers[1].harmonics.size(), 2u);
  // A two-number array is split into a low and a high field: click [0.0002, 0.001] puts 0.001 in
  // clickMax.
  EXPECT_FLOAT_EQ(r->layers[2].clickMax, 0.001f);
  EXPECT_FLOAT_EQ(r->layers[3].width, 0.003f);
  ASSERT_EQ(r->echoes.size(), 1u);
  EXPECT_FLOAT_EQ(r->echoes[0].spread, 0.05f);
  EXPECT_FLOAT_EQ(r->reverb.size, 1.5f);
  // The recipe has no "loop" object, and that alone leaves it a one-shot.
  EXPECT_FALSE(r->loops());
}

TEST(RecipeParser, OutOfRangeValueNamesFileFieldAndLimits) {
  std::string e = fixtureError("bad_filter_freq.json");
  EXPECT_NE(e.find("bad_filter_freq.json"), std::string::npos) << e;
  // List elements are named by zero-based index, so this is the first filter of the first layer.
  EXPECT_NE(e.find("layers[0].filters[0].freq"), std::string::npos) << e;
  EXPECT_NE(e.find("30000"), std::string::npos) << e;
  EXPECT_NE(e.find("between"), std::string::npos) << e;
}

TEST(RecipeParser, BadChoiceListsTheChoices) {
  std::string e = fixtureError("bad_layer_type.json");
  // File, field path and colon are matched as one string, which fixes their order and spacing.
  EXPECT_NE(e.find("bad_layer_type.json: layers[1].type:"), std::string::npos) << e;
  // A type the full recipe above uses, so finding it shows that valid choices are listed too.
  EXPECT_NE(e.find("\"impulses\""), std::string::npos) << e;
  EXPECT_NE(e.find("sawtooth"), std::string::npos) << e;
}

TEST(RecipeParser, UnknownFieldIsATypoNotSilence) {
  std::string e = fixtureError("unknown_field.json");
  // The path ends in the misspelt key itself, not in the object that holds it.
  EXPECT_NE(e.find("unknown_field.json: layers[0].env.decy:"), std::string::npos) << e;
  EXPECT_NE(e.find("unknown field"), std::string::npos) << e;
  EXPECT_NE(e.find("decay"), std::string::npos) << e;  // the allowed names help spot the typo
}

TEST(RecipeParser, MissingRequiredField) {
  std::string e = fixtureError("missing_duration.json");
  // A top-level field has no prefix: its name follows the file name directly.
  EXPECT_NE(e.find("missing_duration.json: duration:"), std::string::npos) << e;
  EXPECT_NE(e.find("missing"), std::string::npos) << e;
}

TEST(RecipeParser, WrongJsonTypeIsNamed) {
  std::string e = fixtureError("wrong_kind.json");
  EXPECT_NE(e.find("wrong_kind.json: duration: expected a number, got string"), std::string::npos) << e;
}

TEST(RecipeParser, SyntaxErrorGivesLineAndColumn) {
  std::string e = fixtureError("syntax_error.json");
  // Broken syntax leaves no field to name, so the message gives a position in the text instead.
  EXPECT_NE(e.find("syntax_error.json: invalid JSON near line 4"), std::string::npos) << e;
}

TEST(RecipeParser, RangePairMustBeOrdered) {
  std::string e = fixtureError("bad_click_range.json");
  // The pair is reported as one field, with no index after "click", since the fault lies between
  // its two numbers.
  EXPECT_NE(e.find("layers[0].click:"), std::string::npos) << e;
}

TEST(RecipeParser, LoopCrossfadeIsBoundedByDuration) {
  std::string error;
  // Limits that depend on other fields: a 0.8 s crossfade is refused in a 1 s clip, as is a layer
  // starting at 1.5 s.
  EXPECT_FALSE(parseSoundRecipe(R"({"duration": 1, "loop": {"crossfade": 0.8}, "layers": [{"type": "noise"}]})",
                                "x.json", error));
  EXPECT_NE(error.find("x.json: loop.crossfade:"), std::string::npos) << error;
  EXPECT_FALSE(parseSoundRecipe(R"({"duration": 1, "layers": [{"type": "noise", "start": 1.5}]})", "y.json", error));
  // The error string is reused between calls, so each search includes its own file name; a message
  // left from the call before would not match.
  EXPECT_NE(error.find("y.json: layers[0].start:"), std::string::npos) << error;
  EXPECT_FALSE(parseSoundRecipe(R"({"duration": 1, "layers": []})", "z.json", error));
  EXPECT_NE(error.find("z.json: layers:"), std::string::npos) << error;
}

TEST(RecipeParser, FolderLoadKeepsGoodFilesAndReportsBadOnes) {
  RecipeSet set = loadSoundRecipes(FW_AUDIO_FIXTURES);
  EXPECT_TRUE(set.recipes.empty());  // every fixture is broken on purpose
  // One message per file, for the seven fixtures named in the tests above. Adding another broken
  // fixture means raising this number.
  EXPECT_EQ(set.errors.size(), 7u);
  RecipeSet missing = loadSoundRecipes("/no/such/folder");
  // A folder that does not exist yields an ordinary error entry rather than an exception.
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("/no/such/folder"), std::string::npos);
}

}  // namespace
}  // namespace fw
