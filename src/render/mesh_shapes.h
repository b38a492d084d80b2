// Triangle meshes of the built-in shapes, indexed: position, normal and
// picture coordinates per vertex, three indices a triangle. They are kept
// low-poly on purpose: a software rasteriser spends its time on vertices, and
// a machine holds seventy-odd prizes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "render/render_model.h"

namespace pm {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;        // picture coordinates, 0..1 from the left and from the top
  float pictured;  // 1 on the faces that carry the mesh's picture
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

// Triangles wind counter-clockwise seen from outside (in the right-handed sense
// of the cross product), so back faces can be culled.
// The shape filling a box of `size` centred on the origin. Only the capsule's
// mesh depends on the proportions of `size` (its ends stay round); the others
// come out of a unit mesh that the caller may scale instead. A box carries
// its picture on the four upright faces, a cylinder around its side.
Mesh build_mesh(MeshShape shape, const Vec3& size);

}  // namespace pm
