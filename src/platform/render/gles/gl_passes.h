#pragma once
// The passes of the GL renderer. Each owns its programs and buffers; gl_renderer.cpp runs
// them in order against shared caches and the frame's uniforms.
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/gles/frame_uniforms.h"
#include "platform/render/gles/gl_meshes.h"
#include "platform/render/gles/gl_program.h"
#include "platform/render/gles/gl_targets.h"
#include "platform/render/gles/gl_textures.h"
#include "platform/render/light_select.h"
#include "platform/render/particle_light_table.h"
#include "platform/render/renderer.h"

namespace fw::gl {

struct PassContext {
  const DrawList& list;
  const FrameUniforms& frame;
  TextureCache& textures;
  MeshCache& meshes;
  FrameStats& stats;
};

void setLights(Program& program, const LightSet& lights);
void bindTexture(int unit, GLuint texture);

// Sky, ground, decals and meshes (scene_pass.cpp).
class ScenePass {
 public:
  ~ScenePass();
  // `glowTexture`: the targets hold the sky's wide glow (float colour).
  bool init(bool glowTexture);
  void drawSky(PassContext& pc, const FrameTargets& targets);
  void drawGround(PassContext& pc);
  void drawDecals(PassContext& pc);
  void drawMeshes(PassContext& pc);

 private:
  void drawMesh(PassContext& pc, const GpuMesh& mesh, const glm::mat4& model, const MaterialDraw& material,
                const LightSet& lights);
  bool buildSky(Program& program, bool texture, bool pixelGlow, bool hills);
  // The sky drawing narrow halos per pixel (with the glow target) or every halo per pixel
  // (without), with or without the far hills; made when first needed.
  Program& sky(bool pixelGlow, bool hills);
  // sky_[pixel glow][hills]: without the glow target every halo is drawn per pixel, with it
  // the wide ones are read from it and only narrow halos per pixel; skyGlow_ draws the wide
  // ones into the target.
  Program sky_[2][2], skyGlow_, ground_, mesh_;
  bool glowTexture_ = false;
  GLuint emptyVao_ = 0;
  // A frame's meshes, solid and see-through, kept across frames so that a frame allocates nothing.
  struct MeshItem {
    const MeshDraw* draw;
    const GpuMesh* mesh;
    glm::vec3 centre;
    float radius;
    float distance;
  };
  std::vector<MeshItem> opaque_, blended_;
};

// Instanced billboards (particle_pass.cpp).
class ParticlePass {
 public:
  static constexpr int kLooks = 32;  // distinct batch settings in one draw
  ~ParticlePass();
  bool init();
  // Returns false when nothing needs the depth copy (no soft batches), so it can be skipped.
  static bool wantsSceneDepth(const DrawList& list);
  void draw(PassContext& pc, GLuint sceneDepth);

 private:
  // A batch in a draw and its entry in the draw's table of batch settings (looks_), which the
  // instances carry above their frame so that batches which differ only in those share one draw.
  struct Piece {
    size_t batch;
    uint32_t look;
  };
  // One draw per run of instances that share texture, blending and softness and, lit, whose
  // lights fit one table; its instances are those of pieces_[firstPiece, endPiece), its batch
  // settings looks_[firstLook, firstLook + lookCount).
  struct Draw {
    const ParticleBatch* state;
    float soft;  // the batches' soft distance, or 0 where it changes none of them
    size_t first, count;
    size_t firstPiece, endPiece;
    int table;  // into tables_, lit draws only
    bool points;
    size_t firstLook, lookCount;
    int frameBits;  // of the instances' 16-bit frame word, those below the look
  };

  // The index of `look` in draw d's table, added if new; -1, with d unchanged, when it does not
  // fit beside the frames of `frameBits` bits.
  int addLook(Draw& d, const glm::vec4& look, int frameBits);
  // Whether every sprite of an additive batch fits the largest point the driver draws.
  bool fitsPoints(const ParticleBatch& b, const FrameUniforms& frame) const;
  // The depth over which batch b fades into the scene, or 0 where no scene surface comes near
  // enough to any of its sprites for the fade to change a fragment.
  float softDistance(const ParticleBatch& b, const PassContext& pc) const;
  // Groups the frame's batches into draws_ and pieces_.
  void plan(const PassContext& pc);
  // Writes every draw's instances into the instance buffer; false (logged) when it cannot.
  bool upload(const PassContext& pc);
  void writeByCell(const Draw& d, const PassContext& pc, ParticleInstance* out);

  // By [drawn as points][reads the scene's depth for soft edges]: a software rasteriser runs
  // a branch on a uniform whichever way it goes, so the depth read is left out of the program.
  Program programs_[2][2];
  GLuint vao_ = 0, pointVao_ = 0, cornerVbo_ = 0, instanceVbo_ = 0;
  float largestPoint_ = 1.0f;  // pixels
  size_t capacity_ = 0;  // instances the buffer holds
  bool uploadFailed_ = false;  // logged once until an upload works again
  // Kept across frames so that a frame allocates nothing.
  struct Entry {
    size_t batch;
    float depth;  // alpha: of the batch's centre; additive: the order of its state
  };
  std::vector<Entry> additive_, alpha_;
  std::vector<std::pair<float, uint32_t>> order_;
  std::vector<size_t> states_;                // a batch of each distinct additive state of a frame
  std::vector<float> soft_;                   // per batch, softDistance()
  std::vector<glm::vec4> meshSpheres_;        // the frame's meshes' world bounds: centre, radius
  std::vector<Piece> pieces_;
  std::vector<Draw> draws_;
  std::vector<uint32_t> cellOf_, cellStart_;  // an additive draw's instances by screen cell
  std::vector<ParticleLightTable> tables_;
  size_t tablesUsed_ = 0;
  std::vector<glm::vec4> looks_;  // the draws' batch settings: stretch, sheet columns and rows, light list
};

// Bloom and tone mapping into the output framebuffer (post_pass.cpp).
class PostPass {
 public:
  ~PostPass();
  bool init();
  // `bloomShare` scales the scene's bloom (0 skips the bloom passes).
  void draw(PassContext& pc, const FrameTargets& targets, GLuint output, int width, int height, float bloomShare);

 private:
  Program prefilter_, down_, up_, composite_, compositeScaled_;
  GLuint emptyVao_ = 0;
};

// The 2-D overlay (ui_pass.cpp).
class UiPass {
 public:
  ~UiPass();
  bool init();
  void draw(PassContext& pc, int width, int height);

 private:
  Program program_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t quadCapacity_ = 0;
  std::vector<float> vertices_;
};

}  // namespace fw::gl
