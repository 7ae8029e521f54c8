// Mip levels made on the CPU stand in for the ones the driver made with glGenerateMipmap, so
// they must be the same pictures: every level of real generated textures, square and not, read
// back from the driver's own chain, within one step of 8-bit rounding. And the single-channel
// copies of a texture's alpha hold its alpha level by level, whichever is asked for first.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/render/gles/gl_textures.h"
#include "platform/render/mip_chain.h"
#include "platform/render/texture_gen.h"
#include "test_scene.h"

namespace fw {
namespace {

// Level `level` of the bound texture, as stored.
Image readLevel(GLuint texture, int level, int width, int height) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
  Image out(width, height);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  } else {
    out = Image{};
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return out;
}

TEST(MipChainGl, LevelsMatchTheDriversOwnMipmaps) {
  std::string error;
  auto context = test::makeHeadlessContext(16, 16, &error);
  ASSERT_TRUE(context) << error;
  struct Case {
    const char* texture;
    bool srgb;
  };
  // A surface, a shape on a clear field, a sheet of small pictures, a strip 16 wide, and the
  // ground once stored as plain RGBA (its alpha is a height, averaged linearly either way).
  for (const Case c : {Case{"ground", true}, Case{"paper_red", true}, Case{"spark", true},
                       Case{"colour_sheet", true}, Case{"sparkler_burn", true}, Case{"ground", false}}) {
    SCOPED_TRACE(std::string(c.texture) + (c.srgb ? " sRGB" : " linear"));
    const MipChain chain = makeMipChain(generateTexture(c.texture), c.srgb);
    ASSERT_FALSE(chain.empty());
    // Each level from the one above it, so that a difference does not carry down the chain.
    for (size_t level = 1; level < chain.levels.size(); ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      const Image& above = chain.levels[level - 1];
      const Image& mine = chain.levels[level];
      GLuint texture = 0;
      glGenTextures(1, &texture);
      glBindTexture(GL_TEXTURE_2D, texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, c.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, above.width, above.height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, above.rgba.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      const Image theirs = readLevel(texture, 1, mine.width, mine.height);
      glDeleteTextures(1, &texture);
      ASSERT_FALSE(theirs.empty()) << "level cannot be read back";
      int largest = 0;
      size_t off = 0;
      for (size_t i = 0; i < mine.rgba.size(); ++i) {
        const int d = std::abs(mine.rgba[i] - theirs.rgba[i]);
        largest = std::max(largest, d);
        off += d > 0;
      }
      EXPECT_LE(largest, 1) << mine.width << " x " << mine.height << ", " << off << " of " << mine.rgba.size() << " off";
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(MipChainGl, AlphaCopiesHoldTheTexturesAlphaAtEveryLevel) {
  std::string error;
  auto context = test::makeHeadlessContext(16, 16, &error);
  ASSERT_TRUE(context) << error;
  const MipChain chain = makeMipChain(generateTexture("ground"), true);
  ASSERT_GT(chain.levels.size(), 6u);
  auto expectAlpha = [&](GLuint texture, int level, size_t chainLevel) {
    const Image& want = chain.levels[chainLevel];
    const Image got = readLevel(texture, level, want.width, want.height);
    ASSERT_FALSE(got.empty()) << "level " << level << " cannot be read back";
    size_t off = 0;
    for (size_t p = 0; p < size_t(want.width) * want.height; ++p) off += got.rgba[p * 4] != want.rgba[p * 4 + 3];
    EXPECT_EQ(off, 0u) << "level " << level << " of the copy, " << want.width << " x " << want.height;
  };
  for (bool textureFirst : {false, true}) {
    SCOPED_TRACE(textureFirst ? "texture made first" : "alpha asked for first");
    gl::TextureCache cache;
    if (textureFirst) cache.get("ground");
    const gl::TextureInfo& all = cache.alpha("ground");
    for (size_t level = 0; level < chain.levels.size(); ++level) expectAlpha(all.id, int(level), level);
    const gl::TextureInfo& one = cache.alpha("ground", 5);
    EXPECT_EQ(one.width, chain.levels[5].width);
    expectAlpha(one.id, 0, 5);
    EXPECT_EQ(cache.alpha("ground").id, all.id) << "made once";
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace fw
