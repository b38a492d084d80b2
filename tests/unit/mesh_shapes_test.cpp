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
      {MeshShape::dome, {0.5f, 0.25f, 0.5f}, 128},
  };
  for (const Case& c : cases) {
    const Mesh mesh = build_mesh(c.shape, c.size);
    const auto& v = mesh.vertices;
    const auto& ix = mesh.indices;
    const std::string what = std::string(enum_names(c.shape)[static_cast<std::size_t>(c.shape)]);
    ASSERT_EQ(ix.size() % 3, 0u) << what;
    EXPECT_LE(ix.size() / 3, c.max_triangles) << what;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (std::size_t i = 0; i < ix.size(); i += 3) {
      ASSERT_LT(std::max({ix[i], ix[i + 1], ix[i + 2]}), v.size()) << what;
      const MeshVertex &a = v[ix[i]], &b = v[ix[i + 1]], &d = v[ix[i + 2]];
      const Vec3 face = cross(b.position - a.position, d.position - a.position);
      EXPECT_GT(dot(face, a.normal + b.normal + d.normal), 0) << what << " triangle " << i / 3;
    }
    // Indexed: shared corners are not repeated, so there are fewer vertices than corners.
    if (c.shape != MeshShape::box && c.shape != MeshShape::plane) {
      EXPECT_LT(v.size(), ix.size()) << what;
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
  for (const MeshVertex& m : build_mesh(MeshShape::capsule, {0.5f, 2, 0.5f}).vertices) {
    EXPECT_LE(m.position.x * m.position.x + m.position.z * m.position.z, 0.25f * 0.25f + 1e-5f);
    const float cap = std::abs(m.position.y) - 0.75f;  // distance past the straight part
    if (cap > 0) {
      EXPECT_LE(cap * cap + m.position.x * m.position.x + m.position.z * m.position.z, 0.0625f + 1e-4f);
    }
  }
}

TEST(MeshShapes, PictureReadsUnmirroredOnEveryUprightBoxFace) {
  // Seen from outside each upright face, the picture's left edge (u = 0) is on
  // the viewer's left: u grows along cross(normal, up). The top and bottom
  // faces carry no picture.
  const Mesh box = build_mesh(MeshShape::box, {1, 1, 1});
  int pictured = 0;
  for (const MeshVertex& m : box.vertices) {
    if (m.normal.y != 0) {
      EXPECT_EQ(m.pictured, 0);
      continue;
    }
    ++pictured;
    const Vec3 right = cross(m.normal, {0, 1, 0});
    EXPECT_NEAR(m.uv.x, dot(m.position, right) + 0.5f, 1e-5f);
    EXPECT_NEAR(m.uv.y, 0.5f - m.position.y, 1e-5f);
  }
  EXPECT_EQ(pictured, 16);
}

}  // namespace
}  // namespace pm
