/*
 * Checks the meshes that makePrimitive() builds and those that parseObj() and loadObj() read from
 * OBJ text. Both paths must deliver the same conventions: counter-clockwise triangles seen from
 * outside, unit normals and a texture v that runs from the top down. Failed reads are recognised
 * by empty indices, with the reason in the error string.
 */
#include <gtest/gtest.h>

#include "platform/render/mesh_data.h"

namespace fw {
namespace {

TEST(MeshData, PrimitivesAreUnitSizedAndWoundOutwards) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Sphere}) {
    const MeshData m = makePrimitive(kind, 24);
    ASSERT_GT(m.triangleCount(), 0u);
    EXPECT_FALSE(m.doubleSided);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(m.boundsMin[a], -0.5f, 1e-4f) << int(kind);
      EXPECT_NEAR(m.boundsMax[a], 0.5f, 1e-4f) << int(kind);
    }
    for (const MeshVertex& v : m.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      EXPECT_GE(v.uv.x, 0.0f);
      EXPECT_LE(v.uv.x, 1.0f);
    }
    // Every face points away from the middle (all four shapes are convex).
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                      c = m.vertices[m.indices[i + 2]].position;
      const glm::vec3 n = glm::cross(b - a, c - a);
      // A triangle without area has no direction to test.
      if (glm::length(n) < 1e-8f) continue;
      // The shapes are centred on the origin, so the triangle's middle doubles as the outward
      // direction.
      EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "kind " << int(kind) << " triangle " << i / 3;
      // And agrees with its vertex normals.
      EXPECT_GT(glm::dot(n, m.vertices[m.indices[i]].normal), 0.0f) << "kind " << int(kind) << " triangle " << i / 3;
    }
  }
}

TEST(MeshData, FlatShapesFaceTheirWay) {
  const MeshData plane = makePrimitive(MeshKind::Plane);
  EXPECT_TRUE(plane.doubleSided);
  EXPECT_EQ(plane.triangleCount(), 2u);
  EXPECT_EQ(plane.vertices[0].normal, glm::vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(plane.boundsMax.y, 0.0f);
  const MeshData quad = makePrimitive(MeshKind::Quad);
  EXPECT_EQ(quad.vertices[0].normal, glm::vec3(0, 0, -1));
  EXPECT_FLOAT_EQ(quad.boundsMax.z, 0.0f);
}

TEST(MeshData, CylinderTextureGoesOnceAroundTopDown) {
  const MeshData m = makePrimitive(MeshKind::Cylinder, 16);
  float minU = 1, maxU = 0;
  for (const MeshVertex& v : m.vertices) {
    // Cap normals point along y and side normals lie flat, so this leaves the caps out.
    if (std::abs(v.normal.y) > 0.5f) continue;  // side only
    minU = std::min(minU, v.uv.x);
    maxU = std::max(maxU, v.uv.x);
    if (v.position.y > 0.0f) EXPECT_FLOAT_EQ(v.uv.y, 0.0f);  // v = 0 at the top
    else EXPECT_FLOAT_EQ(v.uv.y, 1.0f);
  }
  EXPECT_FLOAT_EQ(minU, 0.0f);
  // Reaching both 0 and 1 needs two columns of vertices at the seam, in the same place but with
  // different u; a shared column would squeeze the whole picture backwards into the last segment.
  EXPECT_FLOAT_EQ(maxU, 1.0f);
}

TEST(ObjLoader, ReadsQuadsNegativeIndicesAndMakesNormals) {
  // Negative indices count back from the newest entry, so -4 is the first of four vertices. With
  // no vn lines, the normals have to come from the winding. The two triangles share corners, which
  // keeps the count at 4 vertices.
  const std::string obj =
      "# a unit square, counter-clockwise seen from +y\n"
      "v 0 0 0\nv 0 0 1\nv 1 0 1\nv 1 0 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "f -4/1 -3/2 -2/3 -1/4\n";
  std::string error;
  const MeshData m = parseObj(obj, &error);
  ASSERT_EQ(m.triangleCount(), 2u) << error;
  EXPECT_EQ(m.vertices.size(), 4u);
  for (const MeshVertex& v : m.vertices) EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
  // The first corner has vt 0 0, and 1 - 0 = 1.
  EXPECT_FLOAT_EQ(m.vertices[0].uv.y, 1.0f);  // OBJ v flipped to our top-down picture
}

TEST(ObjLoader, RewindsFacesToAgreeWithNormals) {
  const std::string obj =
      "v 0 0 0\nv 1 0 0\nv 0 0 1\n"
      "vn 0 1 0\n"
      "f 1//1 2//1 3//1\n";  // clockwise from +y, normals say up
  const MeshData m = parseObj(obj);
  ASSERT_EQ(m.triangleCount(), 1u);
  const glm::vec3 a = m.vertices[m.indices[0]].position, b = m.vertices[m.indices[1]].position,
                  c = m.vertices[m.indices[2]].position;
  // As written, the face's cross product is (0, -1, 0), against its normals; a positive y shows
  // that the loader swapped the order.
  EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
}

TEST(ObjLoader, BadFilesSayWhatIsWrong) {
  std::string error;
  EXPECT_TRUE(parseObj("v 0 0 0\nf 1 2 3\n", &error).indices.empty());
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_TRUE(parseObj("v 0 0\n", &error).indices.empty());
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  // Text with no geometry also counts as a failed read, even though no line in it is malformed.
  EXPECT_TRUE(parseObj("# nothing\n", &error).indices.empty());
  EXPECT_TRUE(loadObj("/nonexistent.obj", &error).indices.empty());
  EXPECT_NE(error.find("/nonexistent.obj"), std::string::npos);
}

}  // namespace
}  // namespace fw
