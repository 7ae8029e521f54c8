/*
 * Builds the primitive shapes as indexed triangles centred on the origin and one unit across.
 * makePrimitive picks a builder, which appends vertices through addVertex and joins them by index
 * through addTriangle; the bounds are computed last, from the finished vertices. The builders need
 * not work out the winding themselves, since addTriangle corrects it from an outward direction.
 * Vertices are repeated wherever the normal or the texture coordinate must differ at one position.
 */
#include "platform/render/mesh_data.h"

#include <algorithm>
#include <cmath>

namespace fw {
namespace {

constexpr float kPi = 3.14159265358979f;

uint32_t addVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Orders a triangle so that its face normal agrees with `outward`.
void addTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 outward) {
  // The three vertices must already be in the mesh. Swapping two corners reverses the face normal;
  // a zero dot product keeps the order given.
  const glm::vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
  if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

MeshData box() {
  MeshData m;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes spanning the face, chosen so the picture is upright on the side faces.
    glm::vec3 up = std::fabs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Screen-right for a left-handed camera looking at the face from outside.
    glm::vec3 right = glm::cross(n, up);
    const glm::vec3 c = n * 0.5f;
    // Each face has its own four vertices, because its normals and uvs are not shared: 24 vertices
    // and 36 indices in all.
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    addVertex(m, c - right * 0.5f + up * 0.5f, n, {0, 0});
    addVertex(m, c + right * 0.5f + up * 0.5f, n, {1, 0});
    addVertex(m, c + right * 0.5f - up * 0.5f, n, {1, 1});
    addVertex(m, c - right * 0.5f - up * 0.5f, n, {0, 1});
    addTriangle(m, base, base + 1, base + 2, n);
    addTriangle(m, base, base + 2, base + 3, n);
  }
  return m;
}

// Cylinder (coneTip false) or cone: a side of `segments` strips plus caps.
MeshData lathe(int segments, bool cone) {
  MeshData m;
  // The cone's radius falls by 0.5 over a height of 1. A normal of (1, 0.5) is perpendicular to
  // the side line (0.5, -1), as their dot product is 0.
  const float slope = cone ? 0.5f : 0.0f;  // radius lost per unit of height, for the side normal
  for (int ring = 0; ring < 2; ++ring) {
    const float y = ring == 0 ? 0.5f : -0.5f;
    const float radius = (cone && ring == 0) ? 0.0f : 0.5f;
    // The last column repeats the first position with t = 1, so the texture does not run backwards
    // across the seam. 32 segments give 33 vertices per ring.
    for (int i = 0; i <= segments; ++i) {
      const float t = static_cast<float>(i) / segments, a = t * 2.0f * kPi;
      const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
      const glm::vec3 n = glm::normalize(glm::vec3(dir.x, slope, dir.z));
      // At the cone tip each strip gets its own vertex, halfway around its strip, so the
      // shading stays smooth.
      const float aTip = (t + 0.5f / segments) * 2.0f * kPi;
      const glm::vec3 nTip = glm::normalize(glm::vec3(std::cos(aTip), slope, std::sin(aTip)));
      addVertex(m, dir * radius + glm::vec3(0, y, 0), (cone && ring == 0) ? nTip : n, {t, ring == 0 ? 0.0f : 1.0f});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int i = 0; i < segments; ++i) {
    const uint32_t top0 = i, top1 = i + 1, bot0 = row + i, bot1 = row + i + 1;
    // The direction at the middle of the strip. For a cone it leaves out the upward tilt, which
    // does not matter, as only the sign of the dot product is used.
    const float a = (i + 0.5f) / segments * 2.0f * kPi;
    const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
    if (cone) {
      // All tip vertices share one position, so a second triangle would have no area.
      addTriangle(m, top0, bot0, bot1, out);
    } else {
      addTriangle(m, top0, bot0, bot1, out);
      addTriangle(m, top0, bot1, top1, out);
    }
  }
  // Caps: planar mapping of the unit disc.
  for (int cap = cone ? 1 : 0; cap < 2; ++cap) {
    const float y = cap == 0 ? 0.5f : -0.5f;
    const glm::vec3 n(0, cap == 0 ? 1.0f : -1.0f, 0);
    const uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i < segments; ++i) {
      const float a = static_cast<float>(i) / segments * 2.0f * kPi;
      addVertex(m, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)});
    }
    // The modulo closes the fan onto its first rim vertex. The planar mapping has no seam, so no
    // rim vertex is repeated.
    for (int i = 0; i < segments; ++i)
      addTriangle(m, centre, first + i, first + (i + 1) % segments, n);
  }
  return m;
}

MeshData sphere(int segments) {
  MeshData m;
  // At least 4 rings, even for few segments; 32 segments give 16 rings and 17 * 33 = 561 vertices.
  const int rings = std::max(4, segments / 2);
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings, polar = v * kPi;
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / segments, a = u * 2.0f * kPi;
      const glm::vec3 n(std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a));
      addVertex(m, n * 0.5f, n, {u, v});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int i = 0; i < segments; ++i) {
      const uint32_t a = r * row + i, b = a + 1, c = a + row, d = c + 1;
      // The sum of two opposite corners points outward from the centre; the tiny offset guards
      // against normalising a zero vector.
      const glm::vec3 out = glm::normalize(m.vertices[a].position + m.vertices[d].position + glm::vec3(1e-6f));
      // At the top pole a and b coincide, and at the bottom one c and d do, so the triangle
      // without area is skipped there. 32 segments leave 960 triangles.
      if (r != 0) addTriangle(m, a, c, b, out);
      if (r != rings - 1) addTriangle(m, b, c, d, out);
    }
  return m;
}

MeshData plane(bool quad) {
  MeshData m;
  m.doubleSided = true;
  // The quad stands upright facing -z, and the plane lies flat facing +y with the picture's top
  // edge at +z.
  const glm::vec3 n = quad ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0);
  if (quad) {
    addVertex(m, {-0.5f, 0.5f, 0}, n, {0, 0});
    addVertex(m, {0.5f, 0.5f, 0}, n, {1, 0});
    addVertex(m, {0.5f, -0.5f, 0}, n, {1, 1});
    addVertex(m, {-0.5f, -0.5f, 0}, n, {0, 1});
  } else {
    addVertex(m, {-0.5f, 0, 0.5f}, n, {0, 0});
    addVertex(m, {0.5f, 0, 0.5f}, n, {1, 0});
    addVertex(m, {0.5f, 0, -0.5f}, n, {1, 1});
    addVertex(m, {-0.5f, 0, -0.5f}, n, {0, 1});
  }
  addTriangle(m, 0, 1, 2, n);
  addTriangle(m, 0, 2, 3, n);
  return m;
}

}  // namespace

void MeshData::computeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = glm::vec3(0.0f);
    return;
  }
  // Starting from a real vertex keeps the origin out of the bounds of a mesh that does not contain
  // it.
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

MeshData makePrimitive(MeshKind kind, int segments) {
  // Fewer than 3 sides would enclose no area, and 0 would divide by zero in the builders.
  segments = std::max(3, segments);
  MeshData m;
  switch (kind) {
    case MeshKind::Cylinder: m = lathe(segments, false); break;
    case MeshKind::Cone: m = lathe(segments, true); break;
    case MeshKind::Sphere: m = sphere(segments); break;
    case MeshKind::Plane: m = plane(false); break;
    case MeshKind::Quad: m = plane(true); break;
    case MeshKind::Box:
    // Loaded has no procedural shape, so asking for it here gives a box.
    case MeshKind::Loaded: m = box(); break;
  }
  m.computeBounds();
  return m;
}

}  // namespace fw
