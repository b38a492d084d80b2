// What a scene shows in 3D: meshes, lines, the camera and the light. These
// are plain data that a renderer reads; nothing here draws, so headless runs
// keep them as they are.
//
// The world is left-handed: x right, y up, z forward, as the scenes are
// authored. A camera looks along its object's local +z.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/mat4.h"
#include "engine/math.h"
#include "engine/registry.h"

namespace pm {

enum class MeshShape { box, sphere, capsule, cylinder, plane, dome };
std::span<const std::string_view> enum_names(MeshShape);

// A solid shape centred on its object. `size` is the extent of the shape's
// bounding box along the object's axes (before the object's scale): the
// capsule and the cylinder stand along y, the plane lies in x and z, the dome
// (half a sphere) stands on its flat side. A colour with alpha below 1 is
// drawn see-through, after everything solid.
//
// The material: `color` is the base colour, `specular` the strength of the
// lights' highlight (0 matte, 1 polished metal) and `shininess` how tight it
// is; `emissive` glows whatever the light (marquee bulbs); `picture` names a
// picture laid over the base colour on a box's four upright faces and around
// a cylinder's side, where its alpha lets the base show through. `sheen` makes
// a see-through surface catch the light at grazing angles, as glass does.
struct MeshRenderer : Component {
  static constexpr const char* kTypeName = "MeshRenderer";
  static void describe(TypeBuilder<MeshRenderer>& t);

  MeshShape shape = MeshShape::box;
  Vec3 size{1, 1, 1};
  Color color{0.8f, 0.8f, 0.8f, 1};
  float specular = 0.2f;
  float shininess = 16;
  Color emissive{0, 0, 0, 1};
  std::string picture;
  float sheen = 0;
};

// The view the 3D scene is drawn from: the first shown camera of the scene.
struct Camera : Component {
  static constexpr const char* kTypeName = "Camera";
  static void describe(TypeBuilder<Camera>& t);

  float field_of_view = 60;  // vertical, in degrees
  float near_plane = 0.1f;
  float far_plane = 100;
  Color background{0.55f, 0.75f, 0.95f, 1};
  // The part of the screen the view is framed for, as shares of the
  // screen's width and height from its bottom left: its middle lies on the
  // camera's axis, so a subject framed for it stays clear of whatever the
  // rest of the screen holds. The field of view is still the whole
  // screen's. Set by the scene's own framing at run time.
  float frame_x = 0, frame_y = 0, frame_w = 1, frame_h = 1;
  // How many times the screen the image of the field of view spans (a
  // viewport larger than the screen, centred on the frame): above 1 the
  // screen shows only the middle of the lens. Set by the scene's framing.
  float lens_zoom = 1;
};

// The camera's projection, its frame's middle on its axis, on a screen of `pixels`.
Mat4 projection(const Camera& camera, Vec2 pixels);
// The camera's projection times its view, on a screen of `pixels`.
Mat4 view_projection(const Camera& camera, Vec2 pixels);

// Where a world point lands on a screen of `pixels` through `to_clip`, in
// pixels from the bottom left; false when it lies behind the camera.
bool to_screen(const Mat4& to_clip, const Vec3& point, Vec2 pixels, Vec2& out);

// A directional light, shining along its object's local +z. Up to
// kMaxLights shown lights add up (a key and a fill, say); the first one also
// sets the scene's ambient light, from `ambient` on surfaces facing up to
// `ground` on those facing down, and `rim`, a light that outlines shapes
// where they turn away from the camera. Without a light, a soft default is used.
struct Light : Component {
  static constexpr const char* kTypeName = "Light";
  static constexpr int kMaxLights = 3;
  static void describe(TypeBuilder<Light>& t);

  Color color{1, 1, 1, 1};
  float intensity = 1;
  Color ambient{0.4f, 0.4f, 0.45f, 1};
  Color ground{0, 0, 0, 0};  // left unset (alpha 0): the ambient is the same from every side
  Color rim{0, 0, 0, 1};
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
