// The 3D half of a frame: the scene's meshes and lines through the first
// shown camera, lit by its lights. Solid shapes go first; see-through ones
// (glass, clear capsule tops) follow farthest first without writing depth,
// so whatever stands behind them shows through from any side.
//
// A software rasteriser pays dearly for every draw call, so meshes that share
// a shape (and picture) are drawn together: each frame the pass writes one
// instance record per mesh (its placement and material) into one buffer, and
// draws each run of alike meshes with a single instanced call. Solid meshes
// are grouped by shape; see-through ones keep their back-to-front order and
// merge only where neighbours are alike.
//
// Frames are redrawn only where they change. Each mesh and line leaves a
// record of what it was drawn from and the pixels it may cover; when the view
// and lights are those of the frame the target still holds and the same
// meshes come, only the pixels of records that changed (where each was and
// where it is now, gathered into at most three areas) are cleared and drawn
// again, under a scissor, by every mesh that may touch them in its usual
// order, so they come out as a whole frame would. A claw on its way redraws a
// strip of the frame; a turning view, all of it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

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
  // `kept`: the bound framebuffer still holds the last frame this pass drew,
  // so only what changed since is drawn again (nothing, when every mesh,
  // line, light and the view are alike).
  bool draw(Engine& engine, Vec2 pixels, const PictureTexture& picture_texture, bool kept);
  // The camera a frame is drawn through: the first one shown, if any.
  static const Camera* shown_camera(const Engine& engine);

  // The view of the last frame drawn, for anything that draws over it.
  const Mat4& view_projection() const { return view_projection_; }
  // Instanced draw calls in the last frame (lines included).
  int draw_calls() const { return draw_calls_; }
  // The pixels the last frame's meshes and lines may cover, as x0, y0, x1, y1
  // from the bottom left; outside them the frame is the background alone.
  struct Bounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  };
  const Bounds& covered() const { return covered_; }
  // How many pixels the last draw cleared and drew again: the whole frame,
  // the parts that changed, or none when the previous frame stood.
  long redrawn_pixels() const { return redrawn_pixels_; }
  // Where the last draw cleared and drew again, none when the previous frame
  // stood; `redrew_whole()` when that was the whole frame.
  const std::vector<Bounds>& redrawn_areas() const { return redrawn_areas_; }
  bool redrew_whole() const { return redrew_whole_; }
  // The frame drawn last is gone (its target let go): the next is drawn whole.
  void forget() {
    last_items_.clear();
    last_view_.clear();
    redrawn_pixels_ = 0;
    redrawn_areas_.clear();
    redrew_whole_ = true;
  }
  Color background() const { return background_; }

  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
  };

  // What the shader reads per mesh.
  struct Instance {
    float model[12];          // four columns of three: axes scaled, then the position
    float normal_matrix[9];   // three columns
    float color[4];
    float emissive[3];
    float material[4];        // specular, shininess, sheen, unlit
  };

 private:
  struct Run {
    const GpuMesh* mesh;
    const std::string* picture;  // nullptr: none
    bool both_sides;
    std::size_t first, count;    // instances
  };
  const GpuMesh& mesh(MeshShape shape, const Vec3& size);
  void gather_lights(Engine& engine);
  void set_frame_uniforms();
  Bounds add_instance(const MeshRenderer& m);
  void add_runs(const std::vector<const MeshRenderer*>& meshes);
  void draw_runs(const std::vector<Run>& runs, std::size_t from, std::size_t to, const PictureTexture& picture_texture);
  void draw_area(const Bounds* area, std::size_t first_see_through, const std::vector<const LineRenderer*>& lines,
                 std::size_t first_line, const PictureTexture& picture_texture);
  void bind_instances(std::size_t first);
  void add_line(const LineRenderer& line, std::vector<float>& vertices);
  Bounds cover(const Mat4& model, Vec2 pixels) const;
  void record(const void* who, Bounds box, std::initializer_list<std::pair<const void*, std::size_t>> parts);
  std::vector<unsigned char> view_key() const;
  std::vector<Bounds> changed_areas();

  gl::Program plain_, pictured_;
  const gl::Program* bound_ = nullptr;
  struct Lights {
    Vec3 dirs[Light::kMaxLights], colours[Light::kMaxLights];
    int count = 0;
    Color sky, ground, rim;
  };
  Lights lights_;
  std::map<std::tuple<int, float, float, float>, GpuMesh> meshes_;
  GpuMesh line_;
  GLuint instance_buffer_ = 0;
  std::vector<Instance> instances_;
  std::vector<Run> runs_;
  Mat4 view_projection_;
  Vec3 eye_;
  int draw_calls_ = 0;
  Bounds covered_;
  Vec2 pixels_;
  Color background_;
  std::vector<std::vector<float>> line_vertices_;  // one band per line
  // What one mesh or line of a frame was drawn from (bytes of `item_bytes_`)
  // and the pixels it may cover.
  struct Item {
    const void* who;
    std::size_t offset, size;
    Bounds box;
  };
  std::vector<Item> items_, last_items_;
  std::vector<unsigned char> item_bytes_, last_item_bytes_;
  std::unordered_map<const void*, std::size_t> last_index_;  // where each item was, once the order differs
  std::vector<unsigned char> last_view_;  // the last frame drawn's view, lights and background
  long redrawn_pixels_ = 0;
  std::vector<Bounds> redrawn_areas_;
  bool redrew_whole_ = true;
  std::vector<Instance> area_instances_;  // what one area of a frame draws
  std::vector<Run> area_runs_;
};

}  // namespace pm
