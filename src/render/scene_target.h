// Where the 3D half of a frame is drawn before it reaches the screen: a
// colour texture and a depth buffer of the frame's size, smoothed into the
// bound framebuffer by a post pass: where the brightness around a pixel
// changes sharply (an edge), the pixel is blended with the two diagonal
// neighbours that lie most nearly along the edge; elsewhere it is kept.
//
// Why not multisampling: on a software rasteriser 4x multisampling doubled the
// cost of a machine frame and added 30 MB of buffers. A full FXAA pass cost a
// third more than this one for edges that look alike. The UI is drawn afterwards, straight into the target,
// since its shapes and glyphs are smoothed already.
#pragma once

#include <string>

#include "engine/math.h"
#include "render/gl_functions.h"
#include "render/gl_program.h"
#include "render/mesh_pass.h"

namespace pm {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  bool init(bool es, std::string& error);
  // Binds the scene's own framebuffer, (re)made at `pixels` when the size
  // changed; true when it was kept, with the last scene drawn into it.
  bool begin(Vec2 pixels);
  // Lets the buffers go while no scene is shown (a screen of UI alone).
  void release() { drop(); }
  // Draws the smoothed scene into `framebuffer` and leaves that bound:
  // `covered` (in pixels) smoothed, the rest cleared to `background`.
  void finish(GLuint framebuffer, const MeshPass::Bounds& covered, const Color& background);

 private:
  void drop();
  gl::Program program_;
  GLint u_scene_ = -1;
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, vao_ = 0;
  GLsizei width_ = 0, height_ = 0;
};

}  // namespace pm
