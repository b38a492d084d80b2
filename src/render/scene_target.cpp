/*
 * Gives the 3D scene a colour texture and depth buffer to be drawn into, then a post pass that
 * softens edges on the way to the caller's framebuffer. The order is init once, then for each
 * frame begin, the mesh pass's drawing, and finish. The colour texture is the input of the
 * smoothing and a second texture keeps its result, so after a partial redraw only the changed
 * pixels run the shader again. The flag smoothed_kept_ ties the frames together: it says whether
 * that second texture can be patched or must be filled whole.
 */
#include "render/scene_target.h"

#include <algorithm>

namespace pm {

namespace {

// One triangle that covers the frame, from the vertex number alone.
const char* const kVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texels are fetched by window position, so the framebuffer drawn into must share the scene's
// origin and scale. The clamp makes a border pixel reuse the texels at the rim. The contrast limit
// grows with brightness: at l_max 0.2 it is 0.04, at 0.8 it is 0.1. The blend weights, 0.5 and
// twice 0.25, add up to 1, so brightness is kept.
const char* const kFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
out vec4 frag_color;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  // The pixel and its four diagonal neighbours, unfiltered: cheaper to fetch.
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(u_scene, 0) - 1;
  vec3 m = texelFetch(u_scene, at, 0).rgb;
  vec3 nw = texelFetch(u_scene, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb;
  vec3 ne = texelFetch(u_scene, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb;
  vec3 sw = texelFetch(u_scene, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb;
  vec3 se = texelFetch(u_scene, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb;
  float l_m = luma(m), l_nw = luma(nw), l_ne = luma(ne), l_sw = luma(sw), l_se = luma(se);
  float l_min = min(l_m, min(min(l_nw, l_ne), min(l_sw, l_se)));
  float l_max = max(l_m, max(max(l_nw, l_ne), max(l_sw, l_se)));
  // Flat areas, most of the frame, keep their pixel.
  if (l_max - l_min < max(0.04, l_max * 0.125)) {
    frag_color = vec4(m, 1.0);
    return;
  }
  // Along the edge: the pixel blended with the two diagonal neighbours
  // that lie most nearly on its line.
  float d1 = abs(l_nw - l_se), d2 = abs(l_ne - l_sw);
  vec3 along = d1 < d2 ? (nw + se) : (ne + sw);
  frag_color = vec4(m * 0.5 + along * 0.25, 1.0);
}
)";

}  // namespace

// The GL context must still be current here. The vertex array does not depend on the size, so
// drop() leaves it alone and it goes only now.
SceneTarget::~SceneTarget() {
  drop();
  if (vao_) gl::DeleteVertexArrays(1, &vao_);
}

void SceneTarget::drop() {
  if (framebuffer_) gl::DeleteFramebuffers(1, &framebuffer_);
  if (smoothed_framebuffer_) gl::DeleteFramebuffers(1, &smoothed_framebuffer_);
  if (colour_) gl::DeleteTextures(1, &colour_);
  if (smoothed_) gl::DeleteTextures(1, &smoothed_);
  if (depth_) gl::DeleteRenderbuffers(1, &depth_);
  // Zeroed names make a second drop() harmless, and the zero size makes the next begin() with a
  // real size build everything anew.
  framebuffer_ = smoothed_framebuffer_ = colour_ = smoothed_ = depth_ = 0;
  smoothed_kept_ = false;
  width_ = height_ = 0;
}

bool SceneTarget::init(bool es, std::string& error) {
  if (!program_.build(kVertex, kFragment, {}, es, error)) return false;
  u_scene_ = program_.uniform("u_scene");
  gl::GenVertexArrays(1, &vao_);
  return true;
}

bool SceneTarget::begin(Vec2 pixels) {
  // Fractions are cut off, so 1279.8 and 1279.2 both give 1279 and keep the buffers.
  const auto w = static_cast<GLsizei>(pixels.x), h = static_cast<GLsizei>(pixels.y);
  const bool kept = w == width_ && h == height_;
  if (!kept) {
    drop();
    width_ = w;
    height_ = h;
    colour_ = gl::rgba_texture(w, h, nullptr, GL_NEAREST);
    smoothed_ = gl::rgba_texture(w, h, nullptr, GL_NEAREST);
    gl::GenFramebuffers(1, &smoothed_framebuffer_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, smoothed_framebuffer_);
    // No depth attachment is needed here: finish() turns the depth test off before it draws into
    // this one.
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, smoothed_, 0);
    gl::GenRenderbuffers(1, &depth_);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl::GenFramebuffers(1, &framebuffer_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // After false the new buffers hold no earlier scene, so the caller has to draw all of it.
  return kept;
}

// x1 and y1 are exclusive: x0 10 and x1 14 give a box 4 pixels wide. The box limits drawing only
// while the caller has the scissor test enabled.
void SceneTarget::smooth(const MeshPass::Bounds& area) {
  gl::Scissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
  // The corners come from the vertex number: 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3), which
  // covers the frame without a vertex buffer. A core context still wants a vertex array bound.
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
}

// The whole covered area smoothed into the bound framebuffer, the rest
// cleared to the background: outside what the meshes cover the scene is its
// background, and a clear is all that needs.
void SceneTarget::smooth_whole(const MeshPass& meshes) {
  const Color background = meshes.background();
  gl::ClearColor(background.r, background.g, background.b, 1);
  // The clear comes before the scissor test is enabled, since a scissor box would clip it as well.
  gl::Clear(GL_COLOR_BUFFER_BIT);
  gl::Enable(GL_SCISSOR_TEST);
  if (!meshes.covered().empty()) smooth(meshes.covered());
  gl::Disable(GL_SCISSOR_TEST);
}

// Leaves depth test, blending and culling off, and its own program and vertex array bound; whoever
// draws next sets what it needs.
void SceneTarget::finish(GLuint framebuffer, const MeshPass& meshes) {
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindVertexArray(vao_);
  program_.use();
  gl::BindTexture(GL_TEXTURE_2D, colour_);
  gl::Uniform1i(u_scene_, 0);
  if (meshes.redrew_whole()) {
    // Every pixel is smoothed anyway: straight to the screen, no copy. The
    // kept texture is brought up to date once parts are redrawn again.
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    smooth_whole(meshes);
    // This frame went past the kept texture, which is now out of date. The next partial frame
    // therefore smooths the whole covered area into it before patching can resume.
    smoothed_kept_ = false;
    return;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, smoothed_framebuffer_);
  if (!smoothed_kept_) {
    smooth_whole(meshes);
    smoothed_kept_ = true;
  } else {
    // A smoothed pixel reads its neighbours: a pixel next to a redrawn one
    // may change too.
    gl::Enable(GL_SCISSOR_TEST);
    // An area from x 10 to 14 is smoothed from 9 to 15, cut at the frame's rim. Areas that overlap
    // do no harm, because the shader reads the unsmoothed colour texture and never its own output.
    for (const MeshPass::Bounds& a : meshes.redrawn_areas())
      smooth({std::max(0, a.x0 - 1), std::max(0, a.y0 - 1), std::min(width_, a.x1 + 1), std::min(height_, a.y1 + 1)});
    gl::Disable(GL_SCISSOR_TEST);
  }
  // A copy of alike pixels: the rasteriser moves memory, it runs no shader.
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, smoothed_framebuffer_);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Blits obey the scissor test too, so it has to be off by now or only the last box would arrive.
  gl::BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Binds both the read and the draw target again, which the copy had split.
  gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace pm
