// Textures made ahead on worker threads must be the very pictures made on first use, handed
// out once each, and never held once discarded.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/prepared_textures.h"
#include "platform/render/texture_gen.h"

namespace fw {
namespace {

TEST(PreparedTextures, TakesAreTheGeneratedPicturesOnceEach) {
  PreparedTextures prepared(PreparedTextures::everyGeneratedName(), 3);
  for (const char* name : {"ground", "paper_red", "smoke", "icon_close", "white"}) {
    SCOPED_TRACE(name);
    std::optional<Image> taken = prepared.take(name);
    ASSERT_TRUE(taken);
    const Image made = generateTexture(name);
    EXPECT_EQ(taken->width, made.width);
    EXPECT_EQ(taken->height, made.height);
    EXPECT_TRUE(taken->rgba == made.rgba);
    EXPECT_FALSE(prepared.take(name)) << "handed out twice";
  }
  EXPECT_FALSE(prepared.take("no_such_texture"));
}

TEST(PreparedTextures, EveryGeneratedNameIsPreparedSlowestFirst) {
  std::vector<std::string> names = PreparedTextures::everyGeneratedName();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "ground");
  std::vector<std::string> all = generatedTextureNames();
  std::sort(names.begin(), names.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(names, all);
}

// What is discarded is never handed out; what is still in the making when the store goes is
// not leaked (the sanitizer build watches that).
TEST(PreparedTextures, DiscardedPicturesAreNotHandedOut) {
  {
    PreparedTextures one({"ground", "scorch", "cardboard"}, 1);
    ASSERT_TRUE(one.take("cardboard"));
    EXPECT_FALSE(one.take("cardboard"));
    EXPECT_TRUE(one.take("ground"));
    one.discardRest();
    EXPECT_FALSE(one.take("scorch"));
  }
  PreparedTextures leftInFlight(PreparedTextures::everyGeneratedName(), 2);
}

}  // namespace
}  // namespace fw
