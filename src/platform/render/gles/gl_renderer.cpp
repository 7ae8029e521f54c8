// The GL ES 3.0 renderer: runs the passes of a frame in order (ground, sky, decals, meshes
// into the HDR target; depth copy; particles; bloom and tone mapping into the context's
// framebuffer; UI) and reads frames back.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/render/gles/gl_passes.h"
#include "platform/render/gles/gl_readback.h"
#include "platform/render/graphics_context.h"
#include "platform/render/render_log.h"

namespace fw {
namespace {

using namespace gl;

class GlRenderer final : public Renderer {
 public:
  explicit GlRenderer(GraphicsContext& context) : context_(context) {}
  ~GlRenderer() override {
    // The members delete GL objects too, and their destructors run after this body, so the context
    // made current here serves them as well.
    context_.makeCurrent();
    if (frameUbo_) glDeleteBuffers(1, &frameUbo_);
  }

  bool init(const RendererOptions& options, std::string* error) {
    context_.makeCurrent();
    targets_.init();
    textures_.setDataDir(options.dataDir);
    textures_.setPrepared(options.prepared);
    // Anisotropic filtering keeps the ground sharp towards the horizon on a GPU; in a software
    // rasteriser it costs a second per frame, so it stays off there.
    if (hasExtension("GL_EXT_texture_filter_anisotropic") && !softwareRasteriser()) {
      float maxAniso = 1.0f;
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
      textures_.setAnisotropy(std::min(8.0f, maxAniso));
    }
    meshes_.init(options.dataDir);
    timePasses_ = options.timePasses;
    const bool ok = scene_.init(targets_.floatColor()) && particles_.init() && post_.init() && ui_.init();
    glGenBuffers(1, &frameUbo_);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
    if (!ok || !checkErrors("renderer init")) {
      if (error) *error = "the renderer's GPU programs could not be built (see the log above)";
      return false;
    }
    description_ = context_.description() + (targets_.floatColor() ? ", HDR RGBA16F" : ", 8-bit colour");
    return true;
  }

  void render(const DrawList& list, int width, int height) override {
    const auto start = std::chrono::steady_clock::now();
    stats_ = FrameStats{};
    if (width <= 0 || height <= 0) return;
    context_.makeCurrent();
    // The scene's own size, smaller than the frame's under a render scale.
    const float scale = std::clamp(quality_.renderScale, 0.25f, 1.0f);
    const int sceneW = scale < 1.0f ? std::max(1, int(std::lround(float(width) * scale))) : width;
    const int sceneH = scale < 1.0f ? std::max(1, int(std::lround(float(height) * scale))) : height;
    targets_.ensure(sceneW, sceneH);
    lastWidth_ = width;
    lastHeight_ = height;

    // FW_RENDER_PROFILE=1 waits for the GPU after each pass and logs where the time went.
    static const bool profile = std::getenv("FW_RENDER_PROFILE") != nullptr;
    auto mark = std::chrono::steady_clock::now();
    std::clock_t cpuMark = std::clock();
    std::string profileLine;
    auto lap = [&](const char* pass) {
      if (!profile && !timePasses_) return;
      glFinish();
      const auto now = std::chrono::steady_clock::now();
      const std::clock_t cpuNow = std::clock();
      const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
      const double cpuMs = 1000.0 * double(cpuNow - cpuMark) / CLOCKS_PER_SEC;
      if (stats_.passCount < FrameStats::kMaxPasses) stats_.passes[stats_.passCount++] = {pass, ms, cpuMs};
      char buf[80];
      std::snprintf(buf, sizeof buf, " %s %.1f (cpu %.1f)", pass, ms, cpuMs);
      if (profile) profileLine += buf;
      mark = now;
      cpuMark = cpuNow;
    };
    const FrameUniforms frame = frameUniforms(list, sceneW, sceneH, float(sceneH) / float(height));
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof frame, &frame);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBlockBinding, frameUbo_);
    PassContext pc{list, frame, textures_, meshes_, stats_};

    glBindFramebuffer(GL_FRAMEBUFFER, targets_.scene().fbo);
    glViewport(0, 0, sceneW, sceneH);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Outward faces (mesh_data.h) wind clockwise on screen: the world is left-handed.
    glFrontFace(GL_CW);
    lap("setup");
    // The ground first: the sky is then shaded only where no ground covers it.
    if (list.drawGround) scene_.drawGround(pc);
    lap("ground");
    if (list.drawSky) scene_.drawSky(pc, targets_);
    lap("sky");
    scene_.drawDecals(pc);
    scene_.drawMeshes(pc);
    lap("meshes");

    GLuint sceneDepth = 0;
    if (ParticlePass::wantsSceneDepth(list)) {
      // Particles read the scene's depth for soft edges while testing against it; GLES cannot
      // sample a texture that is also attached for writing, so they read a copy.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_.scene().fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_.depthCopyFbo());
      glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, targets_.scene().fbo);
      sceneDepth = targets_.depthCopy();
    }
    particles_.draw(pc, sceneDepth);
    lap("particles");
    post_.draw(pc, targets_, context_.framebuffer(), width, height, std::clamp(quality_.bloom, 0.0f, 1.0f));
    lap("post");
    ui_.draw(pc, width, height);
    lap("ui");
    if (profile) render::logInfo("frame ms:" + profileLine);
    if (++framesSinceErrorCheck_ >= kFramesPerErrorCheck) {
      framesSinceErrorCheck_ = 0;
      checkErrors("render");
    }
    stats_.cpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  FrameStats stats() const override { return stats_; }

  Image capture() override {
    if (lastWidth_ <= 0) return {};
    context_.makeCurrent();
    Image image(lastWidth_, lastHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, context_.framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, lastWidth_, lastHeight_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows run bottom-up; ours top-down.
    const size_t row = static_cast<size_t>(lastWidth_) * 4;
    std::vector<uint8_t> tmp(row);
    // Rows are swapped in pairs from the outside in: with 5 rows, 0 and 4, then 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < lastHeight_ / 2; ++y) {
      uint8_t* a = &image.rgba[y * row];
      uint8_t* b = &image.rgba[(lastHeight_ - 1 - y) * row];
      std::copy(a, a + row, tmp.data());
      std::copy(b, b + row, a);
      std::copy(tmp.data(), tmp.data() + row, b);
    }
    checkErrors("capture");
    return image;
  }

  bool queueScaledCapture(int width, int height) override {
    if (lastWidth_ <= 0) return false;
    context_.makeCurrent();
    const bool queued = readback_.queue(context_.framebuffer(), lastWidth_, lastHeight_, width, height);
    if (kFramesPerErrorCheck == 1) checkErrors("queueScaledCapture");  // else the next frame's check has it
    return queued;
  }

  std::optional<Image> collectScaledCapture(bool wait) override {
    context_.makeCurrent();
    std::optional<Image> image = readback_.collect(wait);
    if (kFramesPerErrorCheck == 1) checkErrors("collectScaledCapture");  // else the next frame's check has it
    return image;
  }

  std::string description() const override { return description_; }

 private:
  static bool softwareRasteriser() {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("SwiftShader") != std::string::npos;
  }

  // `sceneScale`: the scene's height over the frame's.
  static FrameUniforms frameUniforms(const DrawList& list, int width, int height, float sceneScale) {
    const CameraDraw& cam = list.camera;
    const EnvironmentDraw& env = list.environment;
    const float aspect = static_cast<float>(width) / height;
    FrameUniforms f;
    f.view = cam.view;
    f.proj = cam.projection(aspect);
    f.viewProj = f.proj * f.view;
    f.camPosTime = glm::vec4(cam.position, env.time);
    // Normalising a zero vector would divide by zero and carry NaN into the uniforms, so a missing
    // direction becomes +Y.
    const glm::vec3 moon = glm::length(env.moonDirection) > 0.0f ? glm::normalize(env.moonDirection) : glm::vec3(0, 1, 0);
    f.moonDirStars = glm::vec4(moon, env.stars);
    f.moonColorFog = glm::vec4(env.moonColor, env.fogDensity);
    f.ambientSky = glm::vec4(env.ambientSky, 0.0f);
    f.ambientGroundNear = glm::vec4(env.ambientGround, cam.nearPlane);
    f.horizonGlowFar = glm::vec4(env.horizonGlow, cam.farPlane);
    const float tanY = std::tan(glm::radians(cam.verticalFov) * 0.5f);
    // The view spans 2 * tanY at distance 1, so dividing by the rows gives the angle of a pixel,
    // near enough for small angles. A 60 degree vertical field of view at 1920 x 1080 gives tanY
    // 0.577, 1.026 across, and 0.00107 radians per pixel.
    f.lens = glm::vec4(tanY * aspect, tanY, 2.0f * tanY / height, sceneScale);
    return f;
  }

  GraphicsContext& context_;
  FrameTargets targets_;
  TextureCache textures_;
  MeshCache meshes_;
  ScenePass scene_;
  ParticlePass particles_;
  PostPass post_;
  UiPass ui_;
  ScaledReadback readback_;
  GLuint frameUbo_ = 0;
  FrameStats stats_;
  bool timePasses_ = false;
  int lastWidth_ = 0, lastHeight_ = 0;
#ifdef __EMSCRIPTEN__
  // In a browser an error query is a round trip to the GPU process, which waits there until all
  // of the frame's commands have run: asked every frame it keeps the page from preparing the next
  // frame while the GPU draws this one. Every 120th frame still reports an error within seconds.
  static constexpr int kFramesPerErrorCheck = 120;
#else
  static constexpr int kFramesPerErrorCheck = 1;
#endif
  int framesSinceErrorCheck_ = 0;
  std::string description_;
};

}  // namespace

std::unique_ptr<Renderer> createRenderer(GraphicsContext& context, const RendererOptions& options, std::string* error) {
  auto r = std::make_unique<GlRenderer>(context);
  if (!r->init(options, error)) return nullptr;
  return r;
}

}  // namespace fw
