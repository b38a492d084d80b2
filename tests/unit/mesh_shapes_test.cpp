// The built-in meshes: closed shapes wound outwards (the renderer culls back
// faces, so a face wound the wrong way would vanish), filling their box, and
// small enough for a software rasteriser.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mat4.h"
#include "render/mesh_shapes.h"

namespace pm {
namespace {

TEST(MeshShapes, EveryShapeWindsOutwardsFillsItsBoxAndStaysLowPoly) {
  struct Case {
    MeshShape shape;
    Vec3 size;
    std::size_t max_triangles;
  };
  const Case cases[] = {
      {MeshShape::box, {2, 1, 3}, 12},
      {MeshShape::sphere, {1, 1, 1}, 256},
      {MeshShape::capsule, {0.4f, 0.55f, 0.4f}, 256},
      {MeshShape::capsule, {0.5f, 2, 0.5f}, 256},
      {MeshShape::cylinder, {1, 2, 1}, 128},
      {MeshShape::plane, {4, 0, 4}, 2},
  };
  for (const Case& c : cases) {
    const auto v = build_mesh(c.shape, c.size);
    const std::string what = std::string(enum_names(c.shape)[static_cast<std::size_t>(c.shape)]);
    ASSERT_EQ(v.size() % 3, 0u) << what;
    EXPECT_LE(v.size() / 3, c.max_triangles) << what;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (std::size_t i = 0; i < v.size(); i += 3) {
      const Vec3 face = cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position);
      EXPECT_GT(dot(face, v[i].normal + v[i + 1].normal + v[i + 2].normal), 0) << what << " triangle " << i / 3;
    }
    for (const MeshVertex& m : v) {
      lo = {std::min(lo.x, m.position.x), std::min(lo.y, m.position.y), std::min(lo.z, m.position.z)};
      hi = {std::max(hi.x, m.position.x), std::max(hi.y, m.position.y), std::max(hi.z, m.position.z)};
    }
    EXPECT_NEAR(hi.x - lo.x, c.size.x, 1e-4) << what;
    EXPECT_NEAR(hi.y - lo.y, c.size.y, 1e-4) << what;
    // Round shapes are polygons around y: across z they fall short by cos(pi / segments).
    EXPECT_NEAR(hi.z - lo.z, c.size.z, 0.03f * c.size.z + 1e-4) << what;
  }
}

TEST(MeshShapes, CapsuleEndsStayRoundWhateverItsLength) {
  // A long capsule keeps hemispherical ends of its radius: no vertex lies
  // farther from the axis than the radius.
  for (const MeshVertex& m : build_mesh(MeshShape::capsule, {0.5f, 2, 0.5f})) {
    EXPECT_LE(m.position.x * m.position.x + m.position.z * m.position.z, 0.25f * 0.25f + 1e-5f);
    const float cap = std::abs(m.position.y) - 0.75f;  // distance past the straight part
    if (cap > 0) {
      EXPECT_LE(cap * cap + m.position.x * m.position.x + m.position.z * m.position.z, 0.0625f + 1e-4f);
    }
  }
}

}  // namespace
}  // namespace pm
