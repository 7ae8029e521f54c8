/*
 * Checks the font atlas, the text layout built on it and the UTF-8 decoder. The cache test bakes
 * its own atlases in a temporary folder, while the other atlas test and the layout tests share the
 * default atlas through one helper. The fonts are real, so sizes are mostly checked as ratios,
 * bounds or against a second measurement rather than as exact numbers. Layout calls hand back a
 * box and put their quads in a vector the test then inspects.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/text_layout.h"
#include "temp_folder.h"

namespace fw {
namespace {

// EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be used
// in a function that returns one. A caller therefore goes on after a failure here.
const FontAtlas& atlas() {
  const FontAtlas& a = FontAtlas::defaultAtlas();
  EXPECT_TRUE(a.ok()) << a.error() << " (the tests need fonts-dejavu-core)";
  return a;
}

// An atlas read back from the cache is the atlas baked: every texel, metric, glyph and kerning
// pair. Another font file is not served the kept atlas.
TEST(FontAtlas, TheAtlasFromTheCacheIsTheAtlasBaked) {
  const std::filesystem::path folder = fw::test::tempPath("font_atlas_cache");
  // A failed ASSERT leaves the test before the clean-up at its end, so a folder kept from such a
  // run must go first, or the first load could be served from it.
  std::filesystem::remove_all(folder);
  const DiskCache cache(folder, "test-build");
  const std::string dir = FontAtlas::defaultFontDir();
  const FontAtlas baked(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
  ASSERT_TRUE(baked.ok()) << baked.error();
  const FontAtlas first = FontAtlas::load(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf", cache);
  const FontAtlas kept = FontAtlas::load(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf", cache);
  // Counted before the load of the other font pair below, which may add an entry of its own. Two
  // loads with the same arguments must leave a single file.
  size_t entries = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);
  // The first load is compared too: filling the cache must give the same atlas as baking without
  // one.
  for (const FontAtlas* a : {&first, &kept}) {
    ASSERT_TRUE(a->ok());
    EXPECT_EQ(a->width(), baked.width());
    EXPECT_EQ(a->height(), baked.height());
    EXPECT_TRUE(a->pixels() == baked.pixels());
    EXPECT_EQ(a->spread(), baked.spread());
    EXPECT_EQ(a->bakeSize(), baked.bakeSize());
    for (const FontAtlas::Face face : {FontAtlas::Regular, FontAtlas::Bold}) {
      EXPECT_EQ(a->ascent(face), baked.ascent(face));
      EXPECT_EQ(a->descent(face), baked.descent(face));
      EXPECT_EQ(a->lineGap(face), baked.lineGap(face));
      for (uint32_t cp : atlasCodepoints()) {
        const Glyph* g = a->glyph(face, cp);
        const Glyph* b = baked.glyph(face, cp);
        ASSERT_TRUE(g && b) << cp;
        // Exact comparison of floats on purpose: a cached value must come back unchanged, not
        // merely close.
        EXPECT_TRUE(g->uvMin == b->uvMin && g->uvMax == b->uvMax && g->offset == b->offset && g->size == b->size &&
                    g->advance == b->advance)
            << "code point " << cp;
      }
      // Printable ASCII without the space, 94 x 94 = 8836 pairs for each face. ASSERT stops at the
      // first mismatch instead of reporting thousands.
      for (uint32_t l = 33; l < 127; ++l)
        for (uint32_t r = 33; r < 127; ++r) ASSERT_EQ(a->kerning(face, l, r), baked.kerning(face, l, r)) << l << r;
    }
  }
  // The regular face standing in for the bold one is another pair of files: baked, not read.
  const FontAtlas other = FontAtlas::load(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans.ttf", cache);
  EXPECT_GT(other.glyph(FontAtlas::Regular, 'm')->advance, 0.0f);
  // With the kept atlas the bold 'm' would be wider than the regular one. Equal advances show that
  // the second file was taken into account, and the check above rules out two zeros being equal.
  EXPECT_EQ(other.glyph(FontAtlas::Bold, 'm')->advance, other.glyph(FontAtlas::Regular, 'm')->advance);
  std::filesystem::remove_all(folder);
}

TEST(FontAtlas, HoldsAsciiCyrillicAndBold) {
  const FontAtlas& a = atlas();
  ASSERT_TRUE(a.ok());
  EXPECT_GT(a.width(), 0);
  EXPECT_GT(a.height(), 0);
  EXPECT_EQ(a.pixels().size(), static_cast<size_t>(a.width()) * a.height());
  for (uint32_t cp : {uint32_t('A'), uint32_t('z'), uint32_t('0'), 0x0416u /* Ж */, 0x00E9u /* é */}) {
    const Glyph* g = a.glyph(FontAtlas::Regular, cp);
    ASSERT_NE(g, nullptr) << cp;
    EXPECT_GT(g->advance, 0.0f) << cp;
    EXPECT_GT(g->size.x, 0.0f) << cp;
    EXPECT_LE(g->uvMax.x, 1.0f);
    EXPECT_LE(g->uvMax.y, 1.0f);
  }
  // Bold glyphs are wider than regular ones.
  EXPECT_GT(a.glyph(FontAtlas::Bold, 'm')->advance, a.glyph(FontAtlas::Regular, 'm')->advance);
  // A code point the atlas lacks shows as '?'.
  EXPECT_EQ(a.glyph(FontAtlas::Regular, 0x4E2Du), a.glyph(FontAtlas::Regular, '?'));
}

TEST(TextLayout, MeasureScalesWithSizeAndScreen) {
  TextLayout layout(atlas());
  const glm::vec2 a = layout.measure("Fireworks", 20.0f);
  const glm::vec2 b = layout.measure("Fireworks", 40.0f);
  EXPECT_GT(a.x, 20.0f * 3);  // nine letters are wider than three ems
  EXPECT_NEAR(b.x, 2.0f * a.x, 0.01f * a.x);
  EXPECT_NEAR(b.y, 2.0f * a.y, 0.01f * a.y);
  // The line is about the font's size high (DejaVu: ascent + descent ≈ 1.16 em).
  EXPECT_NEAR(a.y, 20.0f * 1.164f, 1.0f);
  // The short side divided by 720 fits both sizes tested: 1440 / 720 = 2 here and 1080 / 720 = 1.5
  // for the portrait screen.
  layout.setScale(TextLayout::screenScale(2560, 1440));
  EXPECT_FLOAT_EQ(layout.scale(), 2.0f);
  EXPECT_NEAR(layout.measure("Fireworks", 20.0f).x, 2.0f * a.x, 0.01f * a.x);
  EXPECT_FLOAT_EQ(TextLayout::screenScale(1080, 1920), 1.5f);  // portrait phone: the short side
}

TEST(TextLayout, MeasureLinesAndEmptyText) {
  TextLayout layout(atlas());
  const glm::vec2 one = layout.measure("Hello", 24.0f);
  const glm::vec2 two = layout.measure("Hello\nWorld!!", 24.0f);
  EXPECT_GT(two.x, one.x);  // the longer second line
  EXPECT_GT(two.y, 1.9f * one.y);
  EXPECT_EQ(layout.measure("", 24.0f).x, 0.0f);
  // Empty text has no width but keeps a height.
  EXPECT_GT(layout.measure("", 24.0f).y, 0.0f);
  // Spaces have width and no quads.
  std::vector<UiQuad> quads;
  layout.add(quads, "a b", 24.0f, {0, 0});
  EXPECT_EQ(quads.size(), 2u);
  EXPECT_GT(layout.measure("a b", 24.0f).x, layout.measure("ab", 24.0f).x);
}

TEST(TextLayout, KerningTightensPairs) {
  TextLayout layout(atlas());
  const float pair = layout.measure("AV", 40.0f).x;
  // Letters measured one by one have no neighbour to kern with, so their sum is the unkerned
  // width.
  const float apart = layout.measure("A", 40.0f).x + layout.measure("V", 40.0f).x;
  EXPECT_LT(pair, apart);
}

TEST(TextLayout, AlignmentAndAnchors) {
  TextLayout layout(atlas());
  const glm::vec2 size = layout.measure("Launch", 30.0f);
  std::vector<UiQuad> quads;
  TextStyle style;
  style.pixelSize = 30.0f;
  style.align = TextAlign::Center;
  style.anchor = TextAnchor::Middle;
  TextBox box = layout.layout("Launch", {400.0f, 300.0f}, style, quads);
  EXPECT_NEAR((box.min.x + box.max.x) * 0.5f, 400.0f, 0.01f);
  EXPECT_NEAR((box.min.y + box.max.y) * 0.5f, 300.0f, 0.01f);
  EXPECT_NEAR(box.max.x - box.min.x, size.x, 0.01f);
  // One quad for each of the six letters, as this style has no shadow.
  ASSERT_EQ(quads.size(), 6u);
  for (const UiQuad& q : quads) {
    EXPECT_EQ(q.texture.name, "font");
    // Glyph quads stay near the box (their distance-field padding may stick out a little).
    EXPECT_GT(q.min.x, box.min.x - 8.0f);
    EXPECT_LT(q.max.x, box.max.x + 8.0f);
    EXPECT_GT(q.min.y, box.min.y - 8.0f);
    EXPECT_LT(q.max.y, box.max.y + 8.0f);
  }
  quads.clear();
  style.align = TextAlign::Right;
  style.anchor = TextAnchor::Baseline;
  // The point now means something else: x is the right edge of the box and y the baseline, which
  // runs inside the box.
  box = layout.layout("Launch", {400.0f, 300.0f}, style, quads);
  EXPECT_NEAR(box.max.x, 400.0f, 0.01f);
  EXPECT_LT(box.min.y, 300.0f);  // the ascent sits above the baseline
  EXPECT_GT(box.max.y, 300.0f);  // the descent below it
}

TEST(TextLayout, ShadowGoesUnderTheGlyphs) {
  TextLayout layout(atlas());
  std::vector<UiQuad> quads;
  TextStyle style;
  style.shadow = true;
  style.color = {1, 1, 1, 1};
  layout.layout("Hi", {10, 10}, style, quads);
  // Two letters, each with a shadow quad and a glyph quad. Both shadows come first, so quads 0 and
  // 2 are the same letter 'H' and their positions can be compared.
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[0].color, style.shadowColor);
  EXPECT_GT(quads[0].softness, 0.0f);
  EXPECT_EQ(quads[2].color, style.color);
  EXPECT_GT(quads[0].min.x, quads[2].min.x);  // nudged down-right
}

TEST(TextLayout, DecodesUtf8) {
  // Sequences of one, two, two, three and four bytes, then 0xFF, which is never valid in UTF-8.
  // The loop below ends only because the decoder moves i on past the bad byte as well.
  const std::string text = "A\xC3\xA9\xD0\x96\xE2\x82\xAC\xF0\x9F\x8E\x86\xFF";
  size_t i = 0;
  std::vector<uint32_t> cps;
  while (i < text.size()) cps.push_back(decodeUtf8(text, i));
  const std::vector<uint32_t> expected = {'A', 0xE9, 0x416, 0x20AC, 0x1F386, 0xFFFD};
  EXPECT_EQ(cps, expected);
  size_t j = 0;
  EXPECT_EQ(decodeUtf8(std::string("\xE2\x82"), j), 0xFFFDu);  // cut short
}

}  // namespace
}  // namespace fw
