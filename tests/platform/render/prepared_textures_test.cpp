// Textures made ahead on worker threads must be the very pictures (and mip levels) made on
// first use, handed out once each, and never held once discarded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/render/prepared_textures.h"
#include "platform/render/texture_gen.h"
#include "temp_folder.h"

namespace fw {
namespace {

TEST(PreparedTextures, TakesAreTheGeneratedPicturesOnceEach) {
  PreparedTextures prepared(PreparedTextures::everyGeneratedName(), 3);
  for (const char* name : {"ground", "paper_red", "smoke", "icon_close", "white"}) {
    SCOPED_TRACE(name);
    std::optional<MipChain> taken = prepared.take(name);
    ASSERT_TRUE(taken);
    const MipChain made = makeMipChain(generateTexture(name), true);
    ASSERT_EQ(taken->levels.size(), made.levels.size());
    for (size_t level = 0; level < made.levels.size(); ++level) {
      EXPECT_EQ(taken->levels[level].width, made.levels[level].width);
      EXPECT_EQ(taken->levels[level].height, made.levels[level].height);
      EXPECT_TRUE(taken->levels[level].rgba == made.levels[level].rgba) << "level " << level;
    }
    EXPECT_FALSE(prepared.take(name)) << "handed out twice";
  }
  EXPECT_FALSE(prepared.take("no_such_texture"));
}

// Pictures kept in a cache by one start are read back by the next as the same bytes.
TEST(PreparedTextures, PicturesFromTheCacheAreThePicturesMade) {
  const std::filesystem::path folder = fw::test::tempPath("prepared_textures_cache");
  std::filesystem::remove_all(folder);
  const DiskCache cache(folder, "test-build");
  const std::vector<std::string> names = {"ground", "spark", "icon_back"};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "made and kept" : "read back");
    PreparedTextures prepared(names, 2, cache);
    for (const std::string& name : names) {
      std::optional<MipChain> taken = prepared.take(name);
      ASSERT_TRUE(taken) << name;
      const MipChain made = makeMipChain(generateTexture(name), true);
      ASSERT_EQ(taken->levels.size(), made.levels.size()) << name;
      for (size_t level = 0; level < made.levels.size(); ++level)
        EXPECT_TRUE(taken->levels[level].rgba == made.levels[level].rgba) << name << " level " << level;
    }
    size_t textures = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      textures += e.path().filename().string().rfind("texture-", 0) == 0;
    EXPECT_EQ(textures, 3u);
  }
  std::filesystem::remove_all(folder);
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
