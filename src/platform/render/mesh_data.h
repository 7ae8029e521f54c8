#pragma once
// Triangle meshes on the CPU: the procedural primitives (see MeshKind in draw_list.h for their
// size and orientation) and simple OBJ files. No GL here; the renderer uploads these once.
//
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points out of the surface, the
// same way as the vertex normals.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"

namespace fw {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;  // v = 0 at the top of the picture
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  bool doubleSided = false;       // flat shapes are seen from both sides
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};

  size_t triangleCount() const { return indices.size() / 3; }
  void computeBounds();
};

// Unit-sized primitive; `segments` is the number of sides around (cylinder, cone, sphere).
MeshData makePrimitive(MeshKind kind, int segments = 32);

// Reads an OBJ file (v, vt, vn, f with polygons fanned into triangles; negative indices work;
// materials and groups are ignored). Texture v is flipped to our top-down convention. Faces
// are rewound where needed so that they agree with the file's normals; without normals, the
// file's counter-clockwise order is taken as the outside and flat normals are made.
// Returns an empty mesh and sets *error on failure.
MeshData loadObj(const std::string& path, std::string* error = nullptr);
MeshData parseObj(const std::string& text, std::string* error = nullptr);

}  // namespace fw
