/*
 * Turns mesh data into vertex array objects and hands them out by reference. init must fill the
 * primitives before the first get, which looks them up directly and falls back on the box for
 * files it cannot use. A named file is parsed and uploaded the first time it is asked for.
 * Uploading and destruction both need the owning GL context current.
 */
#include "platform/render/gles/gl_meshes.h"

#include <cstddef>

#include "platform/render/render_log.h"

namespace fw::gl {

MeshCache::~MeshCache() {
  auto destroy = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  };
  for (auto& [k, m] : primitives_) destroy(m);
  for (auto& [k, m] : loaded_) destroy(m);
}

void MeshCache::init(const std::string& dataDir) {
  dataDir_ = dataDir;
  for (MeshKind kind : {MeshKind::Cylinder, MeshKind::Cone, MeshKind::Box, MeshKind::Sphere, MeshKind::Plane,
                        MeshKind::Quad})
    primitives_[kind] = upload(makePrimitive(kind, 32));
}

GpuMesh MeshCache::upload(const MeshData& data) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // The vertex array object records this binding, so it has to be bound at this point; unbinding
  // it later leaves the index buffer attached to it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kAttribNormal);
  glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(kAttribUv);
  glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  m.doubleSided = data.doubleSided;
  m.centre = (data.boundsMin + data.boundsMax) * 0.5f;
  // Half the diagonal of the bounds, so the sphere holds every corner: bounds from -1 to 1 on each
  // axis give centre 0 and radius sqrt(12) / 2, about 1.73.
  m.radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
  return m;
}

const GpuMesh& MeshCache::get(const MeshRef& ref) {
  if (ref.kind != MeshKind::Loaded) return primitives_.at(ref.kind);
  auto it = loaded_.find(ref.asset);
  if (it != loaded_.end()) return it->second;
  if (warned_.count(ref.asset)) return primitives_.at(MeshKind::Box);  // failed before: do not reread
  std::string error;
  MeshData data = loadObj(dataDir_ + "/" + ref.asset, &error);
  if (data.indices.empty()) {
    if (warned_.insert(ref.asset).second) render::logWarning("mesh \"" + ref.asset + "\": " + error + "; drawing a box");
    return primitives_.at(MeshKind::Box);
  }
  // Nodes of a std::map do not move, so references given out earlier stay valid as more meshes are
  // added.
  return loaded_.emplace(ref.asset, upload(data)).first->second;
}

}  // namespace fw::gl
