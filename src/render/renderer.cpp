#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "backends/ad_network.h"
#include "engine/engine.h"
#include "render/gl_functions.h"
#include "render/gl_program.h"
#include "engine/mat4.h"
#include "render/mesh_shapes.h"
#include "render/picture_library.h"
#include "render/render_model.h"
#include "render/text_raster.h"
#include "ui/ui.h"
#include "engine/utf8.h"

namespace pm {

namespace {

// Lighting is worked out per vertex: a software rasteriser pays for every
// fragment, and the shapes are small and smooth.
const char* const kMeshVertex = R"(
in vec3 a_position;
in vec3 a_normal;
uniform mat4 u_mvp;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform vec4 u_color;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform float u_unlit;
out vec4 v_color;
void main() {
  vec3 world = (u_model * vec4(a_position, 1.0)).xyz;
  vec3 to_eye = normalize(u_eye - world);
  vec3 n = normalize(u_normal_matrix * a_normal);
  if (dot(n, to_eye) < 0.0) n = -n;  // two-sided: planes seen from below
  float diffuse = max(dot(n, -u_light_dir), 0.0);
  vec3 halfway = normalize(to_eye - u_light_dir);
  float specular = pow(max(dot(n, halfway), 0.0), 16.0) * 0.2;
  vec3 lit = u_color.rgb * (u_ambient + u_light_color * diffuse) + u_light_color * specular;
  v_color = vec4(mix(lit, u_color.rgb, u_unlit), u_color.a);
  gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

const char* const kMeshFragment = R"(
in vec4 v_color;
out vec4 frag_color;
void main() { frag_color = v_color; }
)";

// One quad of the UI: a rounded box with an optional border, filled with a
// colour or a tinted texture. Distances are in canvas units; fwidth keeps the
// edges smooth at any window size.
const char* const kUiVertex = R"(
in vec2 a_corner;
uniform mat4 u_projection;
uniform vec4 u_box;
uniform vec4 u_uv;
out vec2 v_local;
out vec2 v_uv;
void main() {
  vec2 p = mix(u_box.xy, u_box.zw, a_corner);
  v_local = (a_corner - 0.5) * (u_box.zw - u_box.xy);
  v_uv = mix(u_uv.xy, u_uv.zw, vec2(a_corner.x, 1.0 - a_corner.y));
  gl_Position = u_projection * vec4(p, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 v_local;
in vec2 v_uv;
uniform vec2 u_half;
uniform float u_radius;
uniform float u_border;
uniform vec4 u_fill;
uniform vec4 u_border_color;
uniform int u_textured;
uniform sampler2D u_texture;
out vec4 frag_color;
float rounded_box(vec2 p, vec2 half_size, float r) {
  vec2 q = abs(p) - half_size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  vec4 color = u_fill;
  if (u_textured == 1) color *= texture(u_texture, v_uv);
  float d = rounded_box(v_local, u_half, u_radius);
  float aa = max(fwidth(d), 0.0001);
  if (u_border > 0.0) color = mix(u_border_color, color, clamp(0.5 - (d + u_border) / aa, 0.0, 1.0));
  color.a *= clamp(0.5 - d / aa, 0.0, 1.0);
  frag_color = color;
}
)";

struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  std::uint64_t last_used = 0;
};

// The ads' own colours; the render tests look for them.
constexpr Color kBannerColor{0.95f, 0.95f, 0.93f, 1};
constexpr Color kOverlayColor{0.06f, 0.06f, 0.08f, 0.96f};

// Frames a texture may go undrawn before it is let go.
constexpr std::uint64_t kTextureIdleFrames = 240;

Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color faded(Color c, float f) { return {c.r, c.g, c.b, c.a * f}; }

// The control that this element belongs to for its pressed and disabled look.
const Button* owning_button(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (const Button* b = p->get<Button>()) return b;
  return nullptr;
}

// Live components of a registered type; none when the type is not registered.
std::vector<Component*> live(const Engine& engine, std::string_view type) {
  const TypeInfo* info = engine.registry().find(type);
  return info ? engine.components_of(*info) : std::vector<Component*>{};
}

}  // namespace

struct Renderer::Impl {
  Log& log;
  PictureLibrary& pictures;
  TextRaster text;
  gl::Program mesh_program, ui_program;
  GpuMesh quad;
  GpuMesh line_strip;
  std::map<std::tuple<int, float, float, float>, GpuMesh> meshes;
  std::map<std::string, Texture, std::less<>> picture_textures;
  std::map<std::tuple<std::string, int, int, int, int>, Texture> text_textures;
  Texture white;
  std::uint64_t frame = 0;
  Mat4 view_projection;
  Vec3 eye;
  CanvasView canvas;

  Impl(Log& l, PictureLibrary& p) : log(l), pictures(p), text(l) {}

  static void drop_mesh(GpuMesh& m) {
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteVertexArrays(1, &m.vao);
  }

  ~Impl() {
    drop_mesh(quad);
    drop_mesh(line_strip);
    for (auto& [key, m] : meshes) drop_mesh(m);
    for (auto& [key, t] : picture_textures) gl::DeleteTextures(1, &t.id);
    for (auto& [key, t] : text_textures) gl::DeleteTextures(1, &t.id);
    gl::DeleteTextures(1, &white.id);
  }

  bool init(std::string& error) {
    const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    const bool es = version && std::strstr(version, "OpenGL ES");
    if (!mesh_program.build(kMeshVertex, kMeshFragment, {"a_position", "a_normal"}, es, error)) return false;
    if (!ui_program.build(kUiVertex, kUiFragment, {"a_corner"}, es, error)) return false;
    const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    quad = upload(corners, sizeof corners, 6, 2);
    gl::GenVertexArrays(1, &line_strip.vao);
    gl::GenBuffers(1, &line_strip.vbo);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    white = make_texture(px, 1, 1);
    return true;
  }

  // A vertex buffer of `count` vertices of `floats_per_vertex` floats: 2 for
  // UI corners, 6 for position + normal.
  GpuMesh upload(const void* data, std::size_t bytes, std::size_t count, int floats_per_vertex) {
    GpuMesh m;
    m.count = static_cast<GLsizei>(count);
    gl::GenVertexArrays(1, &m.vao);
    gl::GenBuffers(1, &m.vbo);
    gl::BindVertexArray(m.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    set_layout(floats_per_vertex);
    return m;
  }

  static void set_layout(int floats_per_vertex) {
    const GLsizei stride = static_cast<GLsizei>(floats_per_vertex * sizeof(float));
    if (floats_per_vertex == 2) {
      gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
      gl::EnableVertexAttribArray(0);
      return;
    }
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
  }

  Texture make_texture(const std::uint8_t* rgba, int w, int h) {
    Texture t;
    t.width = w;
    t.height = h;
    gl::GenTextures(1, &t.id);
    gl::BindTexture(GL_TEXTURE_2D, t.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  }

  const GpuMesh& mesh(MeshShape shape, const Vec3& size) {
    // Only the capsule's proportions change its mesh; other shapes share a
    // unit mesh scaled by the model matrix.
    const Vec3 key_size = shape == MeshShape::capsule ? size : Vec3{1, 1, 1};
    auto key = std::make_tuple(static_cast<int>(shape), key_size.x, key_size.y, key_size.z);
    auto it = meshes.find(key);
    if (it != meshes.end()) return it->second;
    if (meshes.size() > 256) {  // pathological: capsule sizes changing every frame
      for (auto& [k, m] : meshes) drop_mesh(m);
      meshes.clear();
    }
    std::vector<MeshVertex> v = build_mesh(shape, key_size);
    return meshes[key] = upload(v.data(), v.size() * sizeof(MeshVertex), v.size(), 6);
  }

  // ---------------------------------------------------------------- 3D

  void draw_scene(Engine& engine, Vec2 pixels) {
    const Camera* camera = nullptr;
    for (Component* c : live(engine, "Camera"))
      if (c->object().shown()) {
        camera = static_cast<const Camera*>(c);
        break;
      }
    if (!camera) {
      gl::ClearColor(0.2f, 0.2f, 0.22f, 1);
      gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return;
    }
    const Color bg = camera->background;
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const GameObject& cam = camera->object();
    eye = cam.position();
    view_projection = Mat4::perspective(camera->field_of_view, pixels.x / std::max(pixels.y, 1.f),
                                        camera->near_plane, camera->far_plane) *
                      Mat4::view(eye, cam.rotation());

    Vec3 light_dir = normalized({0.35f, -1, 0.55f});
    Color light_color{1, 1, 1, 1}, ambient{0.42f, 0.42f, 0.48f, 1};
    for (Component* c : live(engine, "Light"))
      if (c->object().shown()) {
        auto* light = static_cast<const Light*>(c);
        light_dir = normalized(c->object().rotation().rotate({0, 0, 1}));
        light_color = {light->color.r * light->intensity, light->color.g * light->intensity,
                       light->color.b * light->intensity, 1};
        ambient = light->ambient;
        break;
      }

    mesh_program.use();
    gl::Uniform3f(mesh_program.uniform("u_light_dir"), light_dir.x, light_dir.y, light_dir.z);
    gl::Uniform3f(mesh_program.uniform("u_light_color"), light_color.r, light_color.g, light_color.b);
    gl::Uniform3f(mesh_program.uniform("u_ambient"), ambient.r, ambient.g, ambient.b);
    gl::Uniform3f(mesh_program.uniform("u_eye"), eye.x, eye.y, eye.z);
    gl::Uniform1f(mesh_program.uniform("u_unlit"), 0);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Disable(GL_BLEND);
    // Meshes wind counter-clockwise outside; the left-handed view mirrors
    // them, so on screen their front faces turn clockwise.
    gl::Enable(GL_CULL_FACE);
    gl::FrontFace(GL_CW);
    gl::CullFace(GL_BACK);

    std::vector<std::pair<float, const MeshRenderer*>> see_through;
    for (Component* c : live(engine, "MeshRenderer")) {
      if (!c->object().shown()) continue;
      auto* m = static_cast<const MeshRenderer*>(c);
      if (m->color.a < 1) {
        const Vec3 d = m->object().position() - eye;
        see_through.push_back({dot(d, d), m});
        continue;
      }
      draw_mesh(*m);
    }
    // See-through shapes last, farthest first, without hiding each other.
    std::sort(see_through.begin(), see_through.end(), [](auto& a, auto& b) { return a.first > b.first; });
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    for (auto& [distance, m] : see_through) draw_mesh(*m);
    gl::DepthMask(GL_TRUE);

    gl::Disable(GL_CULL_FACE);
    for (Component* c : live(engine, "LineRenderer"))
      if (c->object().shown()) draw_line(*static_cast<const LineRenderer*>(c));
    gl::Disable(GL_DEPTH_TEST);
  }

  void draw_mesh(const MeshRenderer& m) {
    const GameObject& o = m.object();
    const Quat q = o.rotation();
    const Vec3 s = o.scale();
    const Vec3 shape_scale = m.shape == MeshShape::capsule ? Vec3{1, 1, 1} : m.size;
    const Mat4 model = Mat4::trs(o.position(), q, {s.x * shape_scale.x, s.y * shape_scale.y, s.z * shape_scale.z});
    // Normals go through the inverse transpose: rotation times the inverse scale.
    const Vec3 inv{1 / nonzero(s.x * shape_scale.x), 1 / nonzero(s.y * shape_scale.y),
                   1 / nonzero(s.z * shape_scale.z)};
    const Vec3 ax = q.rotate({1, 0, 0}) * inv.x, ay = q.rotate({0, 1, 0}) * inv.y, az = q.rotate({0, 0, 1}) * inv.z;
    const float normal_matrix[9] = {ax.x, ax.y, ax.z, ay.x, ay.y, ay.z, az.x, az.y, az.z};
    const Mat4 mvp = view_projection * model;
    gl::UniformMatrix4fv(mesh_program.uniform("u_mvp"), 1, GL_FALSE, mvp.m.data());
    gl::UniformMatrix4fv(mesh_program.uniform("u_model"), 1, GL_FALSE, model.m.data());
    gl::UniformMatrix3fv(mesh_program.uniform("u_normal_matrix"), 1, GL_FALSE, normal_matrix);
    gl::Uniform4f(mesh_program.uniform("u_color"), m.color.r, m.color.g, m.color.b, m.color.a);
    const GpuMesh& g = mesh(m.shape, m.size);
    gl::BindVertexArray(g.vao);
    // A plane has one side of triangles; it shows from both.
    if (m.shape == MeshShape::plane) gl::Disable(GL_CULL_FACE);
    gl::DrawArrays(GL_TRIANGLES, 0, g.count);
    if (m.shape == MeshShape::plane) gl::Enable(GL_CULL_FACE);
  }

  static float nonzero(float v) { return std::abs(v) < 1e-6f ? 1e-6f : v; }

  // A band facing the camera along the points, one quad per segment.
  void draw_line(const LineRenderer& line) {
    if (line.points.size() < 2) return;
    std::vector<Vec3> points;
    for (const Vec3& p : line.points) points.push_back(line.world_space ? p : line.object().to_world(p));
    std::vector<MeshVertex> v;
    const float half = line.width * 0.5f;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const Vec3 a = points[i], b = points[i + 1];
      const Vec3 side = normalized(cross(b - a, eye - a)) * half;
      const Vec3 n = normalized(eye - a);
      const MeshVertex q[4] = {{a - side, n}, {a + side, n}, {b + side, n}, {b - side, n}};
      for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(q[k]);
    }
    gl::BindVertexArray(line_strip.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, line_strip.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(),
                   GL_STREAM_DRAW);
    set_layout(6);
    const Mat4 identity;
    const float normal_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    gl::UniformMatrix4fv(mesh_program.uniform("u_mvp"), 1, GL_FALSE, view_projection.m.data());
    gl::UniformMatrix4fv(mesh_program.uniform("u_model"), 1, GL_FALSE, identity.m.data());
    gl::UniformMatrix3fv(mesh_program.uniform("u_normal_matrix"), 1, GL_FALSE, normal_matrix);
    gl::Uniform4f(mesh_program.uniform("u_color"), line.color.r, line.color.g, line.color.b, line.color.a);
    gl::Uniform1f(mesh_program.uniform("u_unlit"), 1);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    gl::Uniform1f(mesh_program.uniform("u_unlit"), 0);
  }

  // ---------------------------------------------------------------- UI

  struct Quad {
    Box box;
    Color fill{1, 1, 1, 1};
    float radius = 0;
    float border = 0;
    Color border_color{0, 0, 0, 1};
    const Texture* texture = nullptr;
  };

  void draw_quad(const Quad& q) {
    if (q.box.width() <= 0 || q.box.height() <= 0) return;
    gl::Uniform4f(ui_program.uniform("u_box"), q.box.x0, q.box.y0, q.box.x1, q.box.y1);
    gl::Uniform4f(ui_program.uniform("u_uv"), 0, 0, 1, 1);
    gl::Uniform2f(ui_program.uniform("u_half"), q.box.width() / 2, q.box.height() / 2);
    const float r = std::min({q.radius, q.box.width() / 2, q.box.height() / 2});
    gl::Uniform1f(ui_program.uniform("u_radius"), std::max(r, 0.f));
    gl::Uniform1f(ui_program.uniform("u_border"), q.border);
    gl::Uniform4f(ui_program.uniform("u_fill"), q.fill.r, q.fill.g, q.fill.b, q.fill.a);
    gl::Uniform4f(ui_program.uniform("u_border_color"), q.border_color.r, q.border_color.g, q.border_color.b,
                  q.border_color.a);
    gl::Uniform1i(ui_program.uniform("u_textured"), q.texture ? 1 : 0);
    gl::BindTexture(GL_TEXTURE_2D, q.texture ? q.texture->id : white.id);
    gl::DrawArrays(GL_TRIANGLES, 0, quad.count);
  }

  const Texture& picture_texture(const std::string& name) {
    auto it = picture_textures.find(name);
    if (it == picture_textures.end()) {
      const Picture& p = pictures.get(name, log);
      it = picture_textures.emplace(name, make_texture(p.rgba.data(), p.width, p.height)).first;
    }
    it->second.last_used = frame;
    return it->second;
  }

  // The texture of a text at this window's scale, or nullptr for no pixels.
  // `width` is the box's width in canvas units, for wrapping or cutting.
  const Texture* text_texture(const std::string& s, float size, float width, TextAlign align, TextFit fit,
                              bool bold) {
    TextStyle style;
    style.pixel_size = std::max(1, static_cast<int>(std::lround(size * canvas.scale)));
    style.width = width > 0 && fit != TextFit::none ? std::max(1, static_cast<int>(width * canvas.scale)) : 0;
    style.align = align;
    style.fit = fit;
    style.weight = bold ? FontWeight::bold : FontWeight::regular;
    auto key = std::make_tuple(s, style.pixel_size, style.width, static_cast<int>(align),
                               static_cast<int>(fit) * 2 + (bold ? 1 : 0));
    auto it = text_textures.find(key);
    if (it == text_textures.end()) {
      Picture p = text.render(s, style);
      Texture t;
      if (p.width > 0) t = make_texture(p.rgba.data(), p.width, p.height);
      it = text_textures.emplace(std::move(key), t).first;
    }
    it->second.last_used = frame;
    return it->second.id ? &it->second : nullptr;
  }

  // Places a text in a box: aligned across, centred up and down. Returns the
  // box the text occupies (empty when nothing is drawn). `scroll` moves it
  // left by that many canvas units (a text field keeping its caret in view).
  Box draw_text(const std::string& s, float size, const Color& color, TextAlign align, bool wrap, const Box& box,
                float padding = 0, bool bold = false, bool ellipsis = false, float scroll = 0) {
    Box inner{box.x0 + padding, box.y0, box.x1 - padding, box.y1};
    const TextFit fit = ellipsis ? TextFit::ellipsis : wrap ? TextFit::wrap : TextFit::none;
    const Texture* t = text_texture(s, size, inner.width(), align, fit, bold);
    if (!t) return {inner.x0, inner.y0, inner.x0, inner.y0};
    const float w = static_cast<float>(t->width) / canvas.scale, h = static_cast<float>(t->height) / canvas.scale;
    float x0 = align == TextAlign::left    ? inner.x0
               : align == TextAlign::right ? inner.x1 - w
                                           : (inner.x0 + inner.x1 - w) / 2;
    x0 -= scroll;
    // Snap to whole pixels so glyphs stay sharp.
    x0 = std::round(x0 * canvas.scale) / canvas.scale;
    const float y0 = std::round((inner.y0 + inner.y1 - h) / 2 * canvas.scale) / canvas.scale;
    Quad q;
    q.box = {x0, y0, x0 + w, y0 + h};
    q.fill = color;
    q.texture = t;
    draw_quad(q);
    return q.box;
  }

  // The width a one-line text takes, in canvas units.
  float text_width(const std::string& s, float size) {
    const int px = std::max(1, static_cast<int>(std::lround(size * canvas.scale)));
    return static_cast<float>(text.line_width(s, px, FontWeight::regular)) / canvas.scale;
  }

  // Drawing outside `clip` (canvas units) is cut off; Box::everywhere() for none.
  void set_clip(const Box& clip) {
    if (clip.x0 <= -Box::kFar / 2 && clip.x1 >= Box::kFar / 2) {
      gl::Disable(GL_SCISSOR_TEST);
      return;
    }
    const float s = canvas.scale;
    const GLint x = static_cast<GLint>(std::floor(std::max(clip.x0, 0.f) * s));
    const GLint y = static_cast<GLint>(std::floor(std::max(clip.y0, 0.f) * s));
    const GLint x1 = static_cast<GLint>(std::ceil(std::min(clip.x1, canvas.size.x) * s));
    const GLint y1 = static_cast<GLint>(std::ceil(std::min(clip.y1, canvas.size.y) * s));
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, std::max(x1 - x, 0), std::max(y1 - y, 0));
  }

  void draw_ui(const std::vector<UiElement>& ui, const UiOverlay& overlay) {
    ui_program.use();
    const Mat4 projection = Mat4::ortho(0, canvas.size.x, 0, canvas.size.y);
    gl::UniformMatrix4fv(ui_program.uniform("u_projection"), 1, GL_FALSE, projection.m.data());
    gl::Uniform1i(ui_program.uniform("u_texture"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    // Colour blends over what is there; alpha only ever builds up, so an
    // offscreen frame stays opaque wherever the scene was.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::BindVertexArray(quad.vao);

    for (const UiElement& e : ui) {
      const GameObject& o = *e.object;
      set_clip(e.clip);
      const Button* button = owning_button(o);
      auto look = [&](Color c) {
        if (button && button->pressed()) c = darker(c, 0.8f);
        if (button && !button->interactable) c = faded(c, 0.5f);
        return c;
      };
      if (const Panel* panel = o.get<Panel>()) {
        Quad q;
        q.box = e.box;
        q.fill = look(panel->color);
        q.radius = panel->radius;
        q.border = panel->border;
        q.border_color = look(panel->border_color);
        draw_quad(q);
      }
      if (const Image* image = o.get<Image>()) {
        Quad q;
        q.box = e.box;
        q.fill = look(image->color);
        q.texture = &picture_texture(image->picture);
        draw_quad(q);
      }
      if (const Toggle* toggle = o.get<Toggle>()) draw_toggle(*toggle, e.box);
      if (const TextInput* input = o.get<TextInput>()) {
        draw_text_input(*input, e.box, overlay, e.clip);
        set_clip(e.clip);
      }
      if (const Text* text = o.get<Text>())
        draw_text(text->text, text->size, look(text->color), text->align, text->wrap, e.box, 0, text->bold,
                  text->ellipsis);
      if (&o == overlay.focused) {
        Quad ring;
        ring.box = {e.box.x0 - 4, e.box.y0 - 4, e.box.x1 + 4, e.box.y1 + 4};
        ring.fill = {0, 0, 0, 0};
        ring.border = 4;
        ring.border_color = {0.2f, 0.55f, 1, 0.9f};
        ring.radius = 12;
        draw_quad(ring);
      }
    }
    gl::Disable(GL_SCISSOR_TEST);
  }

  // A box at the left of the toggle's rectangle, ticked when on.
  void draw_toggle(const Toggle& toggle, const Box& box) {
    const float side = std::min(box.height(), 48.f);
    const float y0 = (box.y0 + box.y1 - side) / 2;
    Quad q;
    q.box = {box.x0, y0, box.x0 + side, y0 + side};
    q.fill = {1, 1, 1, 1};
    q.radius = side * 0.2f;
    q.border = 3;
    q.border_color = {0.35f, 0.35f, 0.4f, 1};
    draw_quad(q);
    if (!toggle.value) return;
    const float inset = side * 0.25f;
    Quad tick;
    tick.box = {q.box.x0 + inset, q.box.y0 + inset, q.box.x1 - inset, q.box.y1 - inset};
    tick.fill = {0.25f, 0.6f, 0.35f, 1};
    tick.radius = side * 0.1f;
    draw_quad(tick);
  }

  void draw_text_input(const TextInput& input, const Box& box, const UiOverlay& overlay, const Box& clip) {
    const bool editing = &input.object() == overlay.editing;
    if (!input.object().get<Panel>()) {
      Quad field;
      field.box = box;
      field.fill = {1, 1, 1, 1};
      field.radius = 10;
      field.border = editing ? 4 : 2;
      field.border_color = editing ? Color{0.2f, 0.55f, 1, 1} : Color{0.6f, 0.6f, 0.65f, 1};
      draw_quad(field);
    }
    std::string shown = input.secret ? std::string() : input.text;
    if (input.secret)
      for (std::size_t i = 0; i < code_point_count(input.text); ++i) shown += "●";
    const float padding = 16;
    // The text stays inside the field; while typing, a text longer than the
    // field slides left so that the caret and what is composed stay in view.
    const Box inner{box.x0 + padding, box.y0, box.x1 - padding, box.y1};
    set_clip(inner.intersect(clip));
    if (shown.empty() && !editing && !input.placeholder.empty()) {
      draw_text(input.placeholder, input.size, {0.55f, 0.55f, 0.6f, 1}, TextAlign::left, false, box, padding, false,
                true);
      return;
    }
    float scroll = 0;
    if (editing) {
      const float caret_room = 6;
      const float wanted = text_width(shown, input.size) + text_width(overlay.composition, input.size) + caret_room;
      scroll = std::max(0.f, wanted - inner.width());
    }
    Box drawn = draw_text(shown, input.size, {0.1f, 0.1f, 0.1f, 1}, TextAlign::left, false, box, padding, false,
                          false, scroll);
    if (!editing) return;
    float caret_x = shown.empty() ? inner.x0 - scroll : drawn.x1;
    if (!overlay.composition.empty()) {
      Box after{caret_x, box.y0, box.x1, box.y1};
      Box comp = draw_text(overlay.composition, input.size, {0.15f, 0.3f, 0.8f, 1}, TextAlign::left, false, after);
      Quad underline;
      underline.box = {comp.x0, comp.y0, comp.x1, comp.y0 + 2};
      underline.fill = {0.15f, 0.3f, 0.8f, 1};
      draw_quad(underline);
      caret_x = comp.x1;
    }
    if (overlay.caret_visible) {
      const float h = input.size * 1.1f;
      const float y0 = (box.y0 + box.y1 - h) / 2;
      Quad caret;
      caret.box = {caret_x + 1, y0, caret_x + 4, y0 + h};
      caret.fill = {0.1f, 0.1f, 0.1f, 1};
      draw_quad(caret);
    }
  }

  // ---------------------------------------------------------------- ads
  // Drawn over the UI with the UI's program and state still bound.

  // The banner: a light strip across the whole edge, `height` screen pixels high.
  void draw_banner(const AdSize& size, AdPosition position) {
    const float h = static_cast<float>(size.height) / canvas.scale;
    if (h <= 0) return;
    const Box strip = position == AdPosition::top ? Box{0, canvas.size.y - h, canvas.size.x, canvas.size.y}
                                                  : Box{0, 0, canvas.size.x, h};
    Quad panel;
    panel.box = strip;
    panel.fill = kBannerColor;
    draw_quad(panel);
    const float line = std::max(2 / canvas.scale, 1.f);
    Quad edge;  // the border on the side that faces the game
    edge.box = position == AdPosition::top ? Box{0, strip.y0, strip.x1, strip.y0 + line}
                                           : Box{0, strip.y1 - line, strip.x1, strip.y1};
    edge.fill = {0.72f, 0.72f, 0.75f, 1};
    draw_quad(edge);
    const float text_size = std::clamp(h * 0.36f, 14.f, 30.f);
    draw_text("広告 ・ ローカル広告ネットワーク", text_size, {0.35f, 0.35f, 0.4f, 1}, TextAlign::center, false, strip);
  }

  // A shown full-screen ad: the sample card, what the player waits for, and
  // the close control once it is offered.
  void draw_shown_ad(const AdScreen::Shown& shown) {
    const AdOverlayLayout l = ad_overlay_layout(canvas.size);
    Quad cover;
    cover.box = {0, 0, canvas.size.x, canvas.size.y};
    cover.fill = kOverlayColor;
    draw_quad(cover);

    Quad label;
    label.box = l.label;
    label.fill = {1, 1, 1, 0.12f};
    label.radius = 8;
    label.border = 2;
    label.border_color = {1, 1, 1, 0.6f};
    draw_quad(label);
    draw_text("広告", 26, {1, 1, 1, 0.9f}, TextAlign::center, false, l.label);

    const bool rewarded = shown.format == AdFormat::rewarded;
    Quad card;
    card.box = l.card;
    card.fill = {0.98f, 0.97f, 0.95f, 1};
    card.radius = 28;
    draw_quad(card);
    const float pad = l.card.width() * 0.06f;
    Quad picture;  // where an advertiser's picture would be
    picture.box = {l.card.x0 + pad, l.card.y0 + l.card.height() * 0.42f, l.card.x1 - pad, l.card.y1 - pad};
    picture.fill = rewarded ? Color{0.99f, 0.8f, 0.45f, 1} : Color{0.62f, 0.82f, 0.98f, 1};
    picture.radius = 20;
    draw_quad(picture);
    draw_text("サンプル広告", 52, {0.2f, 0.2f, 0.25f, 1}, TextAlign::center, false, picture.box);
    const Box line{l.card.x0, l.card.y0 + pad, l.card.x1, picture.box.y0 - pad / 2};
    draw_text(rewarded ? "動画を最後まで見ると報酬がもらえます" : "ローカル広告ネットワークの見本です", 26,
              {0.25f, 0.25f, 0.3f, 1}, TextAlign::center, true, line, pad / 2);

    std::string status;
    if (rewarded)
      status = shown.rewarded ? "報酬を獲得しました" : "あと " + std::to_string(shown.seconds_to_reward) + " 秒で報酬";
    else
      status = shown.close_offered ? "右上の × で閉じられます" : "まもなく閉じられます";
    draw_text(status, 30, {0.92f, 0.92f, 0.95f, 1}, TextAlign::center, false, l.status);

    if (!shown.close_offered) return;
    Quad close;
    close.box = l.close;
    close.fill = {0.2f, 0.2f, 0.23f, 1};
    close.radius = l.close.width() / 2;
    close.border = 3;
    close.border_color = {1, 1, 1, 0.85f};
    draw_quad(close);
    draw_text("×", 52, {1, 1, 1, 1}, TextAlign::center, false, l.close);
  }

  void draw_ads(const AdScreen& screen) {
    if (screen.banner) draw_banner(*screen.banner, screen.banner_position);
    if (screen.shown) draw_shown_ad(*screen.shown);
  }

  void forget_idle_textures() {
    for (auto it = text_textures.begin(); it != text_textures.end();) {
      if (frame - it->second.last_used > kTextureIdleFrames) {
        gl::DeleteTextures(1, &it->second.id);
        it = text_textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

std::unique_ptr<Renderer> Renderer::create(Log& log, PictureLibrary& pictures, std::string& error) {
  if (!gl::load_functions(error)) return nullptr;
  auto impl = std::make_unique<Impl>(log, pictures);
  if (!impl->init(error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

void Renderer::draw(Engine& engine, const std::vector<UiElement>& ui, const CanvasView& view, Vec2 pixels,
                    const UiOverlay& overlay) {
  Impl& r = *impl_;
  ++r.frame;
  r.canvas = view;
  gl::Viewport(0, 0, static_cast<GLsizei>(pixels.x), static_cast<GLsizei>(pixels.y));
  r.draw_scene(engine, pixels);
  r.draw_ui(ui, overlay);
  r.draw_ads(engine.ads().screen());
  if (r.frame % 60 == 0) r.forget_idle_textures();
}

}  // namespace pm
