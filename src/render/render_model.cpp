/*
 * Gives the scene's 3D components their field names and turns a camera into the matrices that
 * place world points on screen. projection() builds the lens, view_projection() puts the camera
 * object's position and rotation in front of it, and to_screen() carries a point through the
 * result to pixels.
 */
#include "render/render_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/game_object.h"
#include "render/aim_spot.h"

namespace pm {

namespace {
// Must keep the order of MeshShape's enumerators, since only the position ties a name to its
// value.
constexpr std::array<std::string_view, 6> kShapeNames{"box", "sphere", "capsule", "cylinder", "plane", "dome"};
}

std::span<const std::string_view> enum_names(MeshShape) { return kShapeNames; }

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field("shape", &MeshRenderer::shape)
      .field("size", &MeshRenderer::size)
      .field("color", &MeshRenderer::color)
      .field("specular", &MeshRenderer::specular)
      .field("shininess", &MeshRenderer::shininess)
      .field("emissive", &MeshRenderer::emissive)
      .field("picture", &MeshRenderer::picture)
      .field("sheen", &MeshRenderer::sheen);
}

void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("field_of_view", &Camera::field_of_view)
      .field("near", &Camera::near_plane)
      .field("far", &Camera::far_plane)
      .field("background", &Camera::background)
      .state("lens_zoom", &Camera::lens_zoom);
}

void Light::describe(TypeBuilder<Light>& t) {
  t.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("ambient", &Light::ambient)
      .field("ground", &Light::ground)
      .field("rim", &Light::rim);
}

void LineRenderer::describe(TypeBuilder<LineRenderer>& t) {
  t.field("points", &LineRenderer::points)
      .field("width", &LineRenderer::width)
      .field("color", &LineRenderer::color)
      .field("world_space", &LineRenderer::world_space);
}

Mat4 projection(const Camera& camera, Vec2 pixels) {
  // The height is held to at least 1 so that an empty window does not divide by zero.
  Mat4 p = Mat4::perspective(camera.field_of_view, pixels.x / std::max(pixels.y, 1.f), camera.near_plane, camera.far_plane);
  // A zoom of 2 doubles both scales, so only the middle half of the view fits on screen; zero or
  // less is ignored.
  if (camera.lens_zoom > 0) {
    p.at(0, 0) *= camera.lens_zoom;
    p.at(1, 1) *= camera.lens_zoom;
  }
  // The frame's middle onto the axis: a shift in clip space by the middle's
  // offset from the screen's, times w (which is -z in eye space).
  p.at(0, 2) = -(2 * (camera.frame_x + camera.frame_w / 2) - 1);
  // With frame_y 0.5 and frame_h 0.5 the middle is at 0.75, the entry is -0.5, and the axis lands
  // at 0.5 in clip space, three quarters of the way up.
  p.at(1, 2) = -(2 * (camera.frame_y + camera.frame_h / 2) - 1);
  return p;
}

Mat4 view_projection(const Camera& camera, Vec2 pixels) {
  const GameObject& o = camera.object();
  return projection(camera, pixels) * Mat4::view(o.position(), o.rotation());
}

bool to_screen(const Mat4& to_clip, const Vec3& p, Vec2 pixels, Vec2& out) {
  const float x = to_clip.at(0, 0) * p.x + to_clip.at(0, 1) * p.y + to_clip.at(0, 2) * p.z + to_clip.at(0, 3);
  const float y = to_clip.at(1, 0) * p.x + to_clip.at(1, 1) * p.y + to_clip.at(1, 2) * p.z + to_clip.at(1, 3);
  const float w = to_clip.at(3, 0) * p.x + to_clip.at(3, 1) * p.y + to_clip.at(3, 2) * p.z + to_clip.at(3, 3);
  // Written as a negation so that a NaN w is refused too.
  if (!(w > 1e-4f)) return false;
  // From -1..1 to pixels: 0.5 on a width of 720 gives 540. Points beyond the screen's edges still
  // succeed.
  out = {(x / w * 0.5f + 0.5f) * pixels.x, (y / w * 0.5f + 0.5f) * pixels.y};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

// RenderFloor looks up cameras and meshes by type name, so it finds none until this has run.
void register_render_types(Registry& registry) {
  registry.add<MeshRenderer>();
  registry.add<Camera>();
  registry.add<Light>();
  registry.add<LineRenderer>();
  registry.add<AimSpot>();
}

}  // namespace pm
