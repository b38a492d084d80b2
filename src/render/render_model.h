// What a scene shows in 3D: meshes, lines, the camera and the light. These
// are plain data that a renderer reads; nothing here draws, so headless runs
// keep them as they are.
//
// The world is left-handed: x right, y up, z forward, as the scenes are
// authored. A camera looks along its object's local +z.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace pm {

enum class MeshShape { box, sphere, capsule, cylinder, plane };
std::span<const std::string_view> enum_names(MeshShape);

// A solid shape centred on its object. `size` is the extent of the shape's
// bounding box along the object's axes (before the object's scale): the
// capsule and the cylinder stand along y, the plane lies in x and z. A colour
// with alpha below 1 is drawn see-through, after everything solid.
struct MeshRenderer : Component {
  static constexpr const char* kTypeName = "MeshRenderer";
  static void describe(TypeBuilder<MeshRenderer>& t);

  MeshShape shape = MeshShape::box;
  Vec3 size{1, 1, 1};
  Color color{0.8f, 0.8f, 0.8f, 1};
};

// The view the 3D scene is drawn from: the first shown camera of the scene.
struct Camera : Component {
  static constexpr const char* kTypeName = "Camera";
  static void describe(TypeBuilder<Camera>& t);

  float field_of_view = 60;  // vertical, in degrees
  float near_plane = 0.1f;
  float far_plane = 100;
  Color background{0.55f, 0.75f, 0.95f, 1};
};

// One directional light, shining along its object's local +z, and the
// ambient light of the whole scene. Without one, a soft default light is used.
struct Light : Component {
  static constexpr const char* kTypeName = "Light";
  static void describe(TypeBuilder<Light>& t);

  Color color{1, 1, 1, 1};
  float intensity = 1;
  Color ambient{0.4f, 0.4f, 0.45f, 1};
};

// A line through world points (or points in the object's space when
// `world_space` is off), drawn as a flat band of `width` facing the camera.
struct LineRenderer : Component {
  static constexpr const char* kTypeName = "LineRenderer";
  static void describe(TypeBuilder<LineRenderer>& t);

  std::vector<Vec3> points;
  float width = 0.05f;
  Color color{0.2f, 0.2f, 0.2f, 1};
  bool world_space = true;
};

void register_render_types(Registry& registry);

}  // namespace pm
