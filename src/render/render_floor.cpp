/*
 * Bakes a scene into two static vertex buffers and draws them with one flat shader. build()
 * compiles the program, picks the camera, expands the shown meshes into world-space triangles and
 * the laid-out UI into clip-space quads, then uploads both. draw() only replays those buffers, so
 * anything that moves after build() stays where it was. Slot 0 of the buffer arrays holds the
 * meshes and slot 1 the UI.
 */
#include "render/render_floor.h"

#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/mat4.h"
#include "render/mesh_shapes.h"
#include "render/render_model.h"
#include "ui/ui_layout.h"

namespace pm {

namespace {

const char* const kVertex = R"(
in vec3 a_position;
in vec4 a_color;
uniform mat4 u_mvp;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

const char* const kFragment = R"(
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

struct FlatVertex {
  Vec3 position;
  Color color;
};

// An unregistered type gives an empty list, so the callers' loops simply do nothing.
std::vector<Component*> live(const Engine& engine, std::string_view type) {
  const TypeInfo* info = engine.registry().find(type);
  return info ? engine.components_of(*info) : std::vector<Component*>{};
}

// The buffer must be bound before the attribute pointers are set, since each pointer records the
// buffer bound at that moment. Attributes 0 and 1 follow the order of the names build() gives the
// program.
void upload(GLuint vao, GLuint vbo, const std::vector<FlatVertex>& v) {
  gl::BindVertexArray(vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(FlatVertex)), v.data(), GL_STATIC_DRAW);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), nullptr);
  gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, color)));
  gl::EnableVertexAttribArray(0);
  gl::EnableVertexAttribArray(1);
}

}  // namespace

std::unique_ptr<RenderFloor> RenderFloor::build(Engine& engine, Vec2 pixels, std::string& error) {
  std::unique_ptr<RenderFloor> f(new RenderFloor);
  const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  const bool es = version && std::strstr(version, "OpenGL ES");
  if (!f->program_.build(kVertex, kFragment, {"a_position", "a_color"}, es, error)) return nullptr;
  f->pixels_ = pixels;

  const Camera* camera = nullptr;
  for (Component* c : live(engine, "Camera"))
    if (c->object().shown()) {
      camera = static_cast<const Camera*>(c);
      break;
    }
  Mat4 vp;
  if (camera) {
    vp = view_projection(*camera, pixels);
    f->background_ = camera->background;
  }
  f->view_projection_ = vp.m;

  std::vector<FlatVertex> triangles;
  for (Component* c : live(engine, "MeshRenderer")) {
    // With no shown camera the mesh list stays empty, while the UI is still built.
    if (!camera || !c->object().shown()) continue;
    auto* m = static_cast<const MeshRenderer*>(c);
    const GameObject& o = m->object();
    const Mesh mesh = build_mesh(m->shape, m->size);
    const Mat4 model = Mat4::trs(o.position(), o.rotation(), o.scale());
    // Indices are expanded into separate vertices, so every three entries make one triangle, which
    // triangles() relies on.
    for (std::uint16_t i : mesh.indices) triangles.push_back({model.transform_point(mesh.vertices[i].position), m->color});
  }

  // UI quads straight in clip space: x and y from the canvas, z 0.
  const CanvasView view = CanvasView::for_window(pixels);
  std::vector<FlatVertex> quads;
  // Maps 0 to the canvas size onto -1 to 1: on a canvas 1280 wide, x = 320 becomes -0.5.
  auto clip = [&](float x, float y) { return Vec3{x / view.size.x * 2 - 1, y / view.size.y * 2 - 1, 0}; };
  for (const UiElement& e : layout_ui(engine, view.size)) {
    const Box& b = e.box;
    const Color colour{0.9f, 0.9f, 0.92f, 1};
    const Vec3 c0 = clip(b.x0, b.y0), c1 = clip(b.x1, b.y0), c2 = clip(b.x1, b.y1), c3 = clip(b.x0, b.y1);
    for (const Vec3& p : {c0, c1, c2, c0, c2, c3}) quads.push_back({p, colour});
  }

  gl::GenVertexArrays(2, f->vao_);
  gl::GenBuffers(2, f->vbo_);
  upload(f->vao_[0], f->vbo_[0], triangles);
  upload(f->vao_[1], f->vbo_[1], quads);
  f->mesh_count_ = static_cast<GLsizei>(triangles.size());
  f->ui_count_ = static_cast<GLsizei>(quads.size());
  return f;
}

RenderFloor::~RenderFloor() {
  // After a failed build the names are still 0, which GL ignores here.
  gl::DeleteBuffers(2, vbo_);
  gl::DeleteVertexArrays(2, vao_);
}

void RenderFloor::draw() {
  gl::Viewport(0, 0, static_cast<GLsizei>(pixels_.x), static_cast<GLsizei>(pixels_.y));
  gl::ClearColor(background_.r, background_.g, background_.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  program_.use();
  gl::Enable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_CULL_FACE);
  gl::FrontFace(GL_CW);
  gl::UniformMatrix4fv(program_.uniform("u_mvp"), 1, GL_FALSE, view_projection_.data());
  gl::BindVertexArray(vao_[0]);
  gl::DrawArrays(GL_TRIANGLES, 0, mesh_count_);
  // The UI comes second and without depth testing, so no mesh can hide it. Its quads wind
  // counter-clockwise, which the clockwise front face set above would cull.
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  // The quads are already in clip space, so the matrix must leave them alone.
  const Mat4 identity;
  gl::UniformMatrix4fv(program_.uniform("u_mvp"), 1, GL_FALSE, identity.m.data());
  gl::BindVertexArray(vao_[1]);
  gl::DrawArrays(GL_TRIANGLES, 0, ui_count_);
}

}  // namespace pm
