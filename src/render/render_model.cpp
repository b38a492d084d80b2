/*
 * Makes the render components known to the engine's registry. Each describe() pairs field names
 * with the members that hold them, and register_render_types() adds the types; a lookup by type
 * name can find them only after that call.
 */
#include "render/render_model.h"

#include <array>

#include "render/aim_spot.h"

namespace pm {

namespace {
// In the order of MeshShape's values, which count from 0: box is 0 and dome is 5, so a new shape
// needs its name at the same position.
constexpr std::array<std::string_view, 6> kShapeNames{"box", "sphere", "capsule", "cylinder", "plane", "dome"};
}

// The argument only selects the overload for this enum; its value is not used.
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
      .field("background", &Camera::background);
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

void register_render_types(Registry& registry) {
  registry.add<MeshRenderer>();
  registry.add<Camera>();
  registry.add<Light>();
  registry.add<LineRenderer>();
  registry.add<AimSpot>();
}

}  // namespace pm
