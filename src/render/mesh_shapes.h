// Triangle meshes of the built-in shapes, as flat lists of position + normal
// vertices. They are kept low-poly on purpose: a software rasteriser spends
// its time on vertices, and a machine holds seventy-odd prizes.
#pragma once

#include <vector>

#include "engine/math.h"
#include "render/render_model.h"

namespace pm {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

// Triangles wind counter-clockwise seen from outside (in the right-handed sense
// of the cross product), so back faces can be culled.
// The shape filling a box of `size` centred on the origin. Only the capsule's
// mesh depends on the proportions of `size` (its ends stay round); the others
// come out of a unit mesh that the caller may scale instead.
std::vector<MeshVertex> build_mesh(MeshShape shape, const Vec3& size);

}  // namespace pm
