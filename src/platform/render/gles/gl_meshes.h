#pragma once
// Meshes on the GPU: the procedural primitives, made once at start, and loaded OBJ files,
// made on first use (a file that cannot be read draws as a box, with one warning).
#include <map>
#include <string>
#include <unordered_set>

#include "platform/render/draw_list.h"
#include "platform/render/gles/gl_api.h"
#include "platform/render/mesh_data.h"

namespace fw::gl {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  bool doubleSided = false;
  glm::vec3 centre{0.0f};  // of the bounds, in model space
  float radius = 0.0f;     // bounding sphere around centre
};

// Attribute locations shared by every mesh program.
enum MeshAttrib : GLuint { kAttribPosition = 0, kAttribNormal = 1, kAttribUv = 2 };

class MeshCache {
 public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  void init(const std::string& dataDir);
  const GpuMesh& get(const MeshRef& ref);

 private:
  GpuMesh upload(const MeshData& data);

  std::string dataDir_;
  std::map<MeshKind, GpuMesh> primitives_;
  std::map<std::string, GpuMesh> loaded_;
  std::unordered_set<std::string> warned_;
};

}  // namespace fw::gl
