// A small OBJ reader for the few loaded meshes: positions, texture coordinates, normals and
// polygon faces. Anything else in the file (materials, groups, smoothing) is skipped.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/render/mesh_data.h"

namespace fw {
namespace {

// Resolves a 1-based (or negative, relative) OBJ index against a list of `count` entries.
bool resolve(long index, size_t count, size_t& out) {
  // Index 1 names the first entry, so 1 becomes 0. An index of 0 matches neither branch and fails,
  // which also rejects a corner that does not start with a number.
  if (index > 0 && static_cast<size_t>(index) <= count) {
    out = static_cast<size_t>(index - 1);
    return true;
  }
  // Counts back from the entries read so far: with 5 of them, -1 gives 4 and -5 gives 0, while -6
  // fails.
  if (index < 0 && static_cast<size_t>(-index) <= count) {
    out = count - static_cast<size_t>(-index);
    return true;
  }
  return false;
}

}  // namespace

MeshData parseObj(const std::string& text, std::string* error) {
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  MeshData mesh;
  // Corners share a vertex only when all three indices agree; one position used with two texture
  // coordinates becomes two vertices.
  std::map<std::tuple<size_t, size_t, size_t>, uint32_t> unique;  // (v, vt, vn) -> vertex
  bool anyMissingNormal = false;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Every parse error leaves through here with an empty mesh, dropping what was read before it;
  // loadObj() recognises failure by the empty index list.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return MeshData{};
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    // A blank line yields no tag and is skipped here, so tag[0] is read only from a non-empty
    // string.
    if (!(ls >> tag) || tag[0] == '#') continue;
    if (tag == "v") {
      glm::vec3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return fail("bad vertex position");
      positions.push_back(p);
    } else if (tag == "vt") {
      glm::vec2 t;
      if (!(ls >> t.x >> t.y)) return fail("bad texture coordinate");
      uvs.push_back({t.x, 1.0f - t.y});  // OBJ v goes up the picture; ours goes down
    } else if (tag == "vn") {
      glm::vec3 n;
      if (!(ls >> n.x >> n.y >> n.z)) return fail("bad normal");
      // A zero-length normal cannot be normalised without dividing by zero, so it becomes straight
      // up.
      normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0));
    } else if (tag == "f") {
      std::vector<uint32_t> face;
      std::vector<bool> faceHasNormal;
      std::string corner;
      while (ls >> corner) {
        long vi = 0, ti = 0, ni = 0;
        const char* s = corner.c_str();
        char* end = nullptr;
        vi = std::strtol(s, &end, 10);
        // Takes the forms v, v/vt, v//vn and v/vt/vn; an index left at 0 counts as not given.
        // "7//3" gives vi 7, ti 0, ni 3: s already stands on the second slash, so end is moved
        // there for the normal to be read after it.
        if (*end == '/') {
          s = end + 1;
          if (*s != '/') ti = std::strtol(s, &end, 10);
          else end = const_cast<char*>(s);
          if (*end == '/') ni = std::strtol(end + 1, &end, 10);
        }
        size_t v = 0, t = SIZE_MAX, n = SIZE_MAX;
        // The lists hold only what stands above this line in the text, so a face must follow the
        // entries it names.
        if (!resolve(vi, positions.size(), v)) return fail("face refers to a missing vertex");
        if (ti != 0 && !resolve(ti, uvs.size(), t)) return fail("face refers to a missing texture coordinate");
        if (ni != 0 && !resolve(ni, normals.size(), n)) return fail("face refers to a missing normal");
        auto key = std::make_tuple(v, t, n);
        auto it = unique.find(key);
        if (it == unique.end()) {
          // A missing normal is stored as zero, the mark by which the last pass finds the vertices
          // to fill in.
          MeshVertex mv{positions[v], n == SIZE_MAX ? glm::vec3(0.0f) : normals[n],
                        t == SIZE_MAX ? glm::vec2(0.0f) : uvs[t]};
          mesh.vertices.push_back(mv);
          it = unique.emplace(key, static_cast<uint32_t>(mesh.vertices.size() - 1)).first;
        }
        face.push_back(it->second);
        faceHasNormal.push_back(n != SIZE_MAX);
      }
      if (face.size() < 3) return fail("face with fewer than three corners");
      // Splits the polygon into a fan around its first corner: five corners give (0,1,2), (0,2,3)
      // and (0,3,4). This suits convex polygons; a concave one may get triangles outside its
      // outline.
      for (size_t i = 1; i + 1 < face.size(); ++i) {
        uint32_t a = face[0], b = face[i], c = face[i + 1];
        const glm::vec3 pa = mesh.vertices[a].position;
        const glm::vec3 cr = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
        const bool hasNormals = faceHasNormal[0] && faceHasNormal[i] && faceHasNormal[i + 1];
        if (hasNormals) {
          const glm::vec3 n = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
          // Turns the triangle when its winding faces away from its given normals: cr (0,0,1) with
          // three normals (0,0,-1) gives -3, so b and c swap.
          if (glm::dot(cr, n) < 0.0f) std::swap(b, c);
        } else {
          anyMissingNormal = true;
        }
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
      }
    }
  }
  if (mesh.indices.empty()) {
    if (error) *error = "no faces";
    return {};
  }
  if (anyMissingNormal) {
    // Area-weighted face normals for the vertices that came without one.
    std::vector<glm::vec3> acc(mesh.vertices.size(), glm::vec3(0.0f));
    // The cross product is left unnormalised: its length is twice the triangle's area, which is
    // what weights the sum.
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
      const glm::vec3 pa = mesh.vertices[a].position;
      const glm::vec3 n = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
      acc[a] += n;
      acc[b] += n;
      acc[c] += n;
    }
    // Given normals are never zero, so they stay as read. Where the sum is zero too, as with
    // degenerate triangles, the normal becomes straight up.
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
      if (glm::length(mesh.vertices[i].normal) == 0.0f)
        mesh.vertices[i].normal = glm::length(acc[i]) > 0.0f ? glm::normalize(acc[i]) : glm::vec3(0, 1, 0);
  }
  mesh.computeBounds();
  return mesh;
}

MeshData loadObj(const std::string& path, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    if (error) *error = "cannot open " + path;
    return {};
  }
  std::stringstream buffer;
  buffer << file.rdbuf();
  std::string why;
  MeshData mesh = parseObj(buffer.str(), &why);
  if (mesh.indices.empty() && error) *error = path + ": " + why;
  return mesh;
}

}  // namespace fw
