// The UI overlay: quads in pixels over the tone-mapped frame, in list order, one draw call per
// run of quads that share a texture.
#include <string>

#include "platform/render/gles/gl_passes.h"
#include "platform/render/gles/shader_sources.h"

namespace fw::gl {
namespace {
constexpr int kFloatsPerVertex = 10;  // position 2, uv 2, colour 4, mode and softness 2
}

UiPass::~UiPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
}

bool UiPass::init() {
  using namespace shaders;
  const std::string common(kCommon);
  const bool ok = program_.build("ui", common + kUiVs, common + kUiFs);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Each vertex takes 40 bytes, with the four attributes starting at bytes 0, 8, 16 and 32. The
  // order must match the one in which draw() appends the floats.
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8 * sizeof(float)));
  // The index buffer binding belongs to the vertex array, so it is made while vao_ is bound. That
  // lets draw() bind vao_ alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  return ok;
}

void UiPass::draw(PassContext& pc, int width, int height) {
  const auto& quads = pc.list.ui;
  if (quads.empty()) return;
  glBindVertexArray(vao_);
  // The index pattern does not depend on the quads, so it is rebuilt only when the list outgrows
  // it. With room for 100 quads, a list of 101 makes room for 200, or 1200 indices; quad 1 gets 4,
  // 5, 6, 4, 6, 7.
  if (quads.size() > quadCapacity_) {
    quadCapacity_ = std::max(quads.size(), quadCapacity_ * 2);
    std::vector<uint32_t> indices;
    indices.reserve(quadCapacity_ * 6);
    for (uint32_t q = 0; q < quadCapacity_; ++q)
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  }
  vertices_.clear();
  vertices_.reserve(quads.size() * 4 * kFloatsPerVertex);
  std::vector<const TextureInfo*> textures;
  textures.reserve(quads.size());
  for (const UiQuad& q : quads) {
    const TextureInfo& tex = pc.textures.get(q.texture.name);
    textures.push_back(&tex);
    // Mode 0 is a quad with no texture name, 1 a picture and 2 a font.
    const float mode = q.texture.name.empty() ? 0.0f : (tex.isFont ? 2.0f : 1.0f);
    // Corners go round the rectangle, so 0-1-2 and 0-2-3 split it along the min to max diagonal.
    const glm::vec2 corners[4] = {q.min, {q.max.x, q.min.y}, q.max, {q.min.x, q.max.y}};
    const glm::vec2 uvs[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
    for (int k = 0; k < 4; ++k)
      vertices_.insert(vertices_.end(), {corners[k].x, corners[k].y, uvs[k].x, uvs[k].y, q.color.r, q.color.g,
                                         q.color.b, q.color.a, mode, q.softness});
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends by source alpha, while the factors 0 and 1 leave the target's own alpha as it
  // was.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  program_.use();
  program_.set("uScreen", glm::vec2(width, height));
  program_.set("uTexture", 0);
  size_t start = 0;
  // Only neighbours are merged, since later quads must cover earlier ones: textures A, A, B, A
  // take three draws.
  while (start < quads.size()) {
    size_t end = start + 1;
    while (end < quads.size() && textures[end]->id == textures[start]->id) ++end;
    bindTexture(0, textures[start]->id);
    // The offset is in bytes: a run starting at quad 2 begins at byte 48, which is index 12.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(start * 6 * sizeof(uint32_t)));
    pc.stats.drawCalls += 1;
    pc.stats.triangles += static_cast<int64_t>(end - start) * 2;
    start = end;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace fw::gl
