// The 3D half of a frame: the scene's meshes and lines through the first
// shown camera, lit by its lights. Solid shapes go first; see-through ones
// (glass, clear capsule tops) follow farthest first without writing depth,
// so whatever stands behind them shows through from any side.
//
// Lighting is worked out per fragment with a short shader: highlights on
// low-poly shapes would otherwise swim across their few vertices. Uniform
// locations are looked up once, and every mesh is one indexed draw.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/mat4.h"
#include "engine/math.h"
#include "render/gl_functions.h"
#include "render/gl_program.h"
#include "render/render_model.h"

namespace pm {

class Engine;

class MeshPass {
 public:
  // The texture of a picture by its resource name.
  using PictureTexture = std::function<GLuint(const std::string&)>;

  MeshPass() = default;
  ~MeshPass();
  MeshPass(const MeshPass&) = delete;
  MeshPass& operator=(const MeshPass&) = delete;

  bool init(bool es, std::string& error);
  // Clears the frame to the camera's background and draws the scene; false
  // when no camera is shown (the frame is then cleared to a dark grey).
  bool draw(Engine& engine, Vec2 pixels, const PictureTexture& picture_texture);

  // The view of the last frame drawn, for anything that draws over it.
  const Mat4& view_projection() const { return view_projection_; }

  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
  };
  // The indexed mesh of a shape (cached; only capsules depend on `size`).
  const GpuMesh& mesh(MeshShape shape, const Vec3& size);

 private:
  struct Uniforms {
    GLint mvp, model, normal_matrix, color, emissive, specular, shininess, sheen, unlit, textured, texture;
    GLint light_count, light_dir, light_color, sky, ground, rim, eye;
  };
  void draw_mesh(const MeshRenderer& m, const PictureTexture& picture_texture);
  void draw_line(const LineRenderer& line);
  void set_lights(Engine& engine);

  gl::Program program_;
  Uniforms u_{};
  std::map<std::tuple<int, float, float, float>, GpuMesh> meshes_;
  GpuMesh line_;
  Mat4 view_projection_;
  Vec3 eye_;
};

}  // namespace pm
