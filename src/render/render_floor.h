// The yardstick the renderer's speed is measured against: the triangles of
// every shown mesh of a scene, put into world space once and drawn in one
// call with a flat shader, and one flat quad for each laid-out UI element.
// What the renderer costs beyond this floor is its own work (lighting,
// materials, sorting, one draw per mesh, text), which the render benchmark
// prints as a ratio.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/math.h"
#include "render/gl_functions.h"
#include "render/gl_program.h"

namespace pm {

class Engine;

class RenderFloor {
 public:
  // Takes the scene as it stands; needs a current GL context.
  static std::unique_ptr<RenderFloor> build(Engine& engine, Vec2 pixels, std::string& error);
  ~RenderFloor();
  RenderFloor(const RenderFloor&) = delete;
  RenderFloor& operator=(const RenderFloor&) = delete;

  // One frame into the bound framebuffer.
  void draw();
  int triangles() const { return mesh_count_ / 3; }

 private:
  RenderFloor() = default;
  gl::Program program_;
  GLuint vao_[2] = {}, vbo_[2] = {};
  GLsizei mesh_count_ = 0, ui_count_ = 0;
  Vec2 pixels_;
  Color background_;
  std::array<float, 16> view_projection_{};
};

}  // namespace pm
