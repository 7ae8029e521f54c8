/*
 * Makes GL textures by name on first use and keeps them until the cache is destroyed. get() hands
 * a missing name to make(), which takes the font atlas, a .png file or a generated picture, and
 * uses a fallback picture with a warning when that fails. alpha() serves single-channel copies of
 * a texture's alpha from the same map under derived keys. Announcing those through wantAlpha()
 * before the texture is made lets one mip chain serve both.
 */
#include "platform/render/gles/gl_textures.h"

#include <algorithm>

#include "platform/render/font_atlas.h"
#include "platform/render/render_log.h"
#include "platform/render/texture_gen.h"

namespace fw::gl {
namespace {

bool endsWith(const std::string& s, const char* suffix) {
  const std::string t(suffix);
  // The length test comes first: for a name shorter than the suffix the subtraction would wrap
  // round.
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Textures that are shapes on a transparent field clamp, so a billboard's edge never picks
// up the opposite side; surfaces repeat for tiling.
bool clampsAtEdge(const std::string& name) {
  return name == "soft_dot" || name == "spark" || name == "smoke" || name == "colour_sheet" || name == "flare" ||
         name == "ring" || name == "confetti" || name == "scorch";
}

// A shape's mip chain stops where its smallest picture is still 8 pixels across: below that a
// far spark would sample one flat texel and show as a square block. The colour sheet holds
// 4 x 4 pictures.
GLint lastShapeLevel(const std::string& name, const Image& image) {
  // Halving stops once a picture is under 16 pixels across, so 128 gives level 4 (64, 32, 16, 8).
  // A 256-pixel colour sheet has pictures of 64 and gives level 3. An image that starts below 16
  // keeps only level 0.
  int across = std::min(image.width, image.height) / (name == "colour_sheet" ? 4 : 1);
  GLint level = 0;
  while (across >= 16) {
    across /= 2;
    ++level;
  }
  return level;
}

// Textures are made on first use, in the middle of a pass that has its own textures bound;
// making them on a unit no pass uses leaves those bindings alone.
void useScratchUnit() { glActiveTexture(GL_TEXTURE15); }

}  // namespace

// The GL context has to be current here if any texture was made.
TextureCache::~TextureCache() {
  for (auto& [name, info] : textures_)
    if (info.id) glDeleteTextures(1, &info.id);
}

// Sends every level of the chain, which must hold at least one. The new texture stays bound on the
// scratch unit, which make() relies on to adjust it afterwards.
TextureInfo TextureCache::upload(const MipChain& chain, bool srgb, bool repeat, bool nearest) {
  TextureInfo info;
  const Image& base = chain.base();
  const bool mipmaps = chain.levels.size() > 1;
  useScratchUnit();
  glGenTextures(1, &info.id);
  glBindTexture(GL_TEXTURE_2D, info.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t level = 0; level < chain.levels.size(); ++level) {
    const Image& image = chain.levels[level];
    glTexImage2D(GL_TEXTURE_2D, GLint(level), srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, image.width, image.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  }
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  nearest ? GL_NEAREST : (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
  // Nine levels give 8 here. Without this limit a chain that ends before 1 x 1 would be incomplete
  // under the mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(chain.levels.size()) - 1);
  if (mipmaps && anisotropy_ > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
  info.width = base.width;
  info.height = base.height;
  return info;
}

// The keys share the map with plain names: level 2 of "smoke" is "smoke#alpha2", and a negative
// level, meaning the whole chain, is "smoke#alpha".
std::string TextureCache::alphaKey(const std::string& name, int level) {
  return name + "#alpha" + (level < 0 ? std::string() : std::to_string(level));
}

TextureInfo TextureCache::uploadAlpha(const MipChain& chain, int level) {
  TextureInfo info;
  const int last = int(chain.levels.size()) - 1;
  // A negative level sends the whole chain; otherwise a single level goes up, clamped to the last:
  // asking for 12 in a chain of nine sends level 8. That level becomes level 0 of the new texture,
  // and the reported size is its own, not the base picture's.
  const int first = level < 0 ? 0 : std::min(level, last);
  const int end = level < 0 ? last : first;
  useScratchUnit();
  glGenTextures(1, &info.id);
  glBindTexture(GL_TEXTURE_2D, info.id);
  // Rows hold one byte per texel, so at the default alignment of 4 a level 2 or 1 texels wide
  // would be read as if its rows were padded.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> alpha;
  for (int i = first; i <= end; ++i) {
    const Image& image = chain.levels[size_t(i)];
    alpha.resize(size_t(image.width) * size_t(image.height));
    for (size_t p = 0; p < alpha.size(); ++p) alpha[p] = image.rgba[p * 4 + 3];
    glTexImage2D(GL_TEXTURE_2D, i - first, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, end > first ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, end - first);
  info.width = chain.levels[size_t(first)].width;
  info.height = chain.levels[size_t(first)].height;
  return info;
}

// Notes the level for make() to upload along with the texture, each level once. After the texture
// exists the note would come too late, so nothing is recorded and alpha() makes the chain again
// when asked.
void TextureCache::wantAlpha(const std::string& name, int level) {
  if (textures_.count(name)) return;
  std::vector<int>& levels = alphaWanted_[name];
  if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
}

const TextureInfo& TextureCache::alpha(const std::string& name, int level) {
  const std::string key = alphaKey(name, level);
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  if (textures_.find(name) == textures_.end()) {
    // Made with the texture, from the same chain.
    wantAlpha(name, level);
    get(name);
    // Looked up anew because get() may have added the key through make(). It does so only for
    // generated textures; the font and .png branches ignore the noted levels.
    it = textures_.find(key);
    if (it != textures_.end()) return it->second;
  }
  // The texture was made before its alpha was asked for (or is not a generated one): make the
  // chain again.
  const MipChain chain = makeMipChain(generateTexture(name), true);
  // Without a chain there is no alpha to send, so this key takes over another entry's info and
  // both hold the same id. The destructor then deletes that id twice, and GL ignores the second
  // time.
  const TextureInfo info = chain.empty() ? get("") : uploadAlpha(chain, level);
  return textures_.emplace(key, info).first->second;
}

TextureInfo TextureCache::make(const std::string& name) {
  if (name.empty()) return upload(MipChain{{generateTexture("white")}}, false, true, true);
  if (name == "font") {
    const FontAtlas& atlas = FontAtlas::defaultAtlas();
    // When the atlas failed, control runs on past the warning to the fallback at the end, and
    // isFont is not set here.
    if (atlas.ok()) {
      TextureInfo info;
      useScratchUnit();
      glGenTextures(1, &info.id);
      glBindTexture(GL_TEXTURE_2D, info.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas.pixels().data());
      // No mipmaps: averaging a distance field across glyphs would blur their edges.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      info.width = atlas.width();
      info.height = atlas.height();
      info.isFont = true;
      return info;
    }
    if (warned_.insert(name).second)
      render::logWarning("texture \"font\": " + atlas.error() + "; text shows as magenta blocks");
  } else if (endsWith(name, ".png")) {
    std::string error;
    Image image = readImage(dataDir_ + "/" + name, &error);
    if (!image.empty()) return upload(makeMipChain(std::move(image), true), true, true, false);
    if (warned_.insert(name).second)
      render::logWarning("texture \"" + name + "\": " + error + "; showing magenta instead");
  } else {
    // A chain made ahead of time is used if there is one; otherwise the picture and its mip levels
    // are made here, in the middle of the frame.
    std::optional<MipChain> made = prepared_ ? prepared_->take(name) : std::nullopt;
    const MipChain chain = made ? std::move(*made) : makeMipChain(generateTexture(name), true);
    if (!chain.empty()) {
      const bool shape = clampsAtEdge(name);
      // The alphas go up before the colour texture because the level limit set below acts on
      // whatever is bound, and that has to be the texture from upload().
      if (auto wanted = alphaWanted_.find(name); wanted != alphaWanted_.end())
        for (int level : wanted->second) textures_.emplace(alphaKey(name, level), uploadAlpha(chain, level));
      TextureInfo info = upload(chain, true, !shape, false);
      if (shape) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lastShapeLevel(name, chain.base()));
      return info;
    }
    if (warned_.insert(name).second)
      render::logWarning("unknown texture \"" + name +
                         "\": not a generated name and not a .png file; showing magenta instead");
  }
  // Failed branches end here, so the caller still gets a texture it can bind. get() caches it
  // under the requested name, so a missing file is not tried again on the next use.
  return upload(MipChain{{fallbackTexture()}}, false, true, true);
}

const TextureInfo& TextureCache::get(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  return textures_.emplace(name, make(name)).first->second;
}

}  // namespace fw::gl
