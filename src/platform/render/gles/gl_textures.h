#pragma once
// GL textures by name, made on first use and kept: generated ones (texture_gen.h), "font"
// (the glyph atlas), "*.png" files under the data folder, and a magenta fallback with one
// warning per unknown name. Colour textures are sRGB, so shaders read linear values.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/gles/gl_api.h"
#include "platform/render/image.h"
#include "platform/render/mip_chain.h"
#include "platform/render/prepared_textures.h"

namespace fw::gl {

struct TextureInfo {
  GLuint id = 0;
  int width = 0;
  int height = 0;
  bool isFont = false;  // single-channel distance field
};

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  void setDataDir(const std::string& dir) { dataDir_ = dir; }
  void setAnisotropy(float a) { anisotropy_ = a; }
  // Generated pictures are taken from here when they were made ahead.
  void setPrepared(std::shared_ptr<PreparedTextures> prepared) { prepared_ = std::move(prepared); }

  // Empty name gives plain white.
  const TextureInfo& get(const std::string& name);
  // The alpha channel of generated texture `name` (a height, say) as a single-channel texture,
  // which a software rasteriser samples for much less than four channels: with the whole mip
  // chain, or with `level` alone (filtered, no chain: that level read at its own size).
  const TextureInfo& alpha(const std::string& name, int level = -1);
  // Has that alpha copy made with the texture, from its chain, when the texture is first made;
  // one asked for only after the texture costs making the texture's chain again.
  void wantAlpha(const std::string& name, int level = -1);

 private:
  // Mipmapped when the chain has levels below its base.
  TextureInfo upload(const MipChain& chain, bool srgb, bool repeat, bool nearest);
  TextureInfo make(const std::string& name);
  TextureInfo uploadAlpha(const MipChain& chain, int level);
  static std::string alphaKey(const std::string& name, int level);

  std::string dataDir_ = "data";
  float anisotropy_ = 0.0f;
  std::shared_ptr<PreparedTextures> prepared_;
  std::unordered_map<std::string, TextureInfo> textures_;
  std::unordered_set<std::string> warned_;
  std::unordered_map<std::string, std::vector<int>> alphaWanted_;  // levels by texture name
};

}  // namespace fw::gl
