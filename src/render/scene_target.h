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
//
// The smoothed scene is kept in a texture of its own between frames: a frame
// that redrew only part of the scene (the claw on its way) smooths only those
// pixels again, and a copy of the texture (a blit) brings the whole scene to
// the screen. A frame drawn whole (the view moving) is smoothed straight to
// the screen; the texture catches up on the next frame drawn in part. On a
// software rasteriser the smoothing of every pixel cost about half of a
// frame's floor; the copy costs a fraction of it.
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
  // Brings the smoothed scene into `framebuffer` and leaves that bound. The
  // mesh pass's last draw says what to smooth again: after a whole redraw,
  // `covered` (in pixels) smoothed and the rest cleared to `background`;
  // otherwise only what lies within a pixel of each redrawn area.
  void finish(GLuint framebuffer, const MeshPass& meshes);

 private:
  void drop();
  void smooth(const MeshPass::Bounds& area);
  void smooth_whole(const MeshPass& meshes);
  gl::Program program_;
  GLint u_scene_ = -1;
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, vao_ = 0;
  GLuint smoothed_framebuffer_ = 0, smoothed_ = 0;  // the smoothed scene, kept
  bool smoothed_kept_ = false;  // `smoothed_` holds the scene as last drawn
  GLsizei width_ = 0, height_ = 0;
};

}  // namespace pm
