#include "render/mesh_pass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "render/mesh_shapes.h"

namespace pm {

namespace {

const char* const kVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in float a_pictured;
uniform mat4 u_mvp;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out float v_pictured;
void main() {
  v_world = (u_model * vec4(a_position, 1.0)).xyz;
  v_normal = u_normal_matrix * a_normal;
  v_uv = a_uv;
  v_pictured = a_pictured;
  gl_Position = u_mvp * vec4(a_position, 1.0);
}
)";

const char* const kFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in float v_pictured;
uniform vec4 u_color;
uniform vec3 u_emissive;
uniform float u_specular;
uniform float u_shininess;
uniform float u_sheen;
uniform float u_unlit;
uniform int u_textured;
uniform sampler2D u_texture;
uniform int u_light_count;
uniform vec3 u_light_dir[3];
uniform vec3 u_light_color[3];
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_rim;
uniform vec3 u_eye;
out vec4 frag_color;
void main() {
  vec4 base = u_color;
  if (u_textured == 1 && v_pictured > 0.5) {
    vec4 t = texture(u_texture, v_uv);
    base.rgb = mix(base.rgb, t.rgb, t.a);
  }
  if (u_unlit > 0.5) {
    frag_color = base;
    return;
  }
  vec3 to_eye = normalize(u_eye - v_world);
  vec3 n = normalize(v_normal);
  if (dot(n, to_eye) < 0.0) n = -n;  // two-sided: planes seen from below, glass from inside
  vec3 diffuse = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
  vec3 highlight = vec3(0.0);
  for (int i = 0; i < u_light_count; ++i) {
    diffuse += u_light_color[i] * max(dot(n, -u_light_dir[i]), 0.0);
    vec3 halfway = normalize(to_eye - u_light_dir[i]);
    highlight += u_light_color[i] * pow(max(dot(n, halfway), 0.0), u_shininess);
  }
  float grazing = 1.0 - max(dot(n, to_eye), 0.0);
  vec3 rgb = base.rgb * diffuse + highlight * u_specular + u_rim * (grazing * grazing * grazing) + u_emissive;
  float alpha = base.a;
  if (u_sheen > 0.0) {
    float edge = u_sheen * grazing * grazing;
    rgb += vec3(edge);
    alpha = min(1.0, alpha + edge + u_specular * max(highlight.r, max(highlight.g, highlight.b)));
  }
  frag_color = vec4(rgb, alpha);
}
)";

float nonzero(float v) { return std::abs(v) < 1e-6f ? 1e-6f : v; }

Vec3 rgb(const Color& c, float scale = 1) { return {c.r * scale, c.g * scale, c.b * scale}; }

// Live components of a registered type; none when the type is not registered.
std::vector<Component*> live(const Engine& engine, std::string_view type) {
  const TypeInfo* info = engine.registry().find(type);
  return info ? engine.components_of(*info) : std::vector<Component*>{};
}

void set_layout() {
  constexpr GLsizei stride = sizeof(MeshVertex);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, pictured)));
  for (GLuint i = 0; i < 4; ++i) gl::EnableVertexAttribArray(i);
}

void drop(MeshPass::GpuMesh& m) {
  gl::DeleteBuffers(1, &m.vbo);
  gl::DeleteBuffers(1, &m.ibo);
  gl::DeleteVertexArrays(1, &m.vao);
}

}  // namespace

MeshPass::~MeshPass() {
  for (auto& [key, m] : meshes_) drop(m);
  drop(line_);
}

bool MeshPass::init(bool es, std::string& error) {
  if (!program_.build(kVertex, kFragment, {"a_position", "a_normal", "a_uv", "a_pictured"}, es, error)) return false;
  auto at = [&](const char* name) { return program_.uniform(name); };
  u_ = {at("u_mvp"),         at("u_model"),       at("u_normal_matrix"), at("u_color"),      at("u_emissive"),
        at("u_specular"),    at("u_shininess"),   at("u_sheen"),         at("u_unlit"),      at("u_textured"),
        at("u_texture"),     at("u_light_count"), at("u_light_dir"),     at("u_light_color"), at("u_sky"),
        at("u_ground"),      at("u_rim"),         at("u_eye")};
  gl::GenVertexArrays(1, &line_.vao);
  gl::GenBuffers(1, &line_.vbo);
  return true;
}

const MeshPass::GpuMesh& MeshPass::mesh(MeshShape shape, const Vec3& size) {
  // Only the capsule's proportions change its mesh; other shapes share a
  // unit mesh scaled by the model matrix.
  const Vec3 key_size = shape == MeshShape::capsule ? size : Vec3{1, 1, 1};
  auto key = std::make_tuple(static_cast<int>(shape), key_size.x, key_size.y, key_size.z);
  if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
  if (meshes_.size() > 256) {  // pathological: capsule sizes changing every frame
    for (auto& [k, m] : meshes_) drop(m);
    meshes_.clear();
  }
  const Mesh built = build_mesh(shape, key_size);
  GpuMesh g;
  g.count = static_cast<GLsizei>(built.indices.size());
  gl::GenVertexArrays(1, &g.vao);
  gl::GenBuffers(1, &g.vbo);
  gl::GenBuffers(1, &g.ibo);
  gl::BindVertexArray(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(built.vertices.size() * sizeof(MeshVertex)),
                 built.vertices.data(), GL_STATIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(built.indices.size() * sizeof(std::uint16_t)),
                 built.indices.data(), GL_STATIC_DRAW);
  set_layout();
  return meshes_[key] = g;
}

void MeshPass::set_lights(Engine& engine) {
  Vec3 dirs[Light::kMaxLights], colours[Light::kMaxLights];
  int count = 0;
  Color sky{0.42f, 0.42f, 0.48f, 1}, ground = sky, rim{0, 0, 0, 1};
  for (Component* c : live(engine, "Light")) {
    if (!c->object().shown() || count == Light::kMaxLights) continue;
    auto* light = static_cast<const Light*>(c);
    if (count == 0) {
      sky = light->ambient;
      ground = light->ground.a > 0 ? light->ground : light->ambient;
      rim = light->rim;
    }
    dirs[count] = normalized(c->object().rotation().rotate({0, 0, 1}));
    colours[count] = rgb(light->color, light->intensity);
    ++count;
  }
  if (count == 0) {
    dirs[0] = normalized({0.35f, -1, 0.55f});
    colours[0] = {1, 1, 1};
    count = 1;
  }
  gl::Uniform1i(u_.light_count, count);
  gl::Uniform3fv(u_.light_dir, count, &dirs[0].x);
  gl::Uniform3fv(u_.light_color, count, &colours[0].x);
  gl::Uniform3f(u_.sky, sky.r, sky.g, sky.b);
  gl::Uniform3f(u_.ground, ground.r, ground.g, ground.b);
  gl::Uniform3f(u_.rim, rim.r, rim.g, rim.b);
}

bool MeshPass::draw(Engine& engine, Vec2 pixels, const PictureTexture& picture_texture) {
  const Camera* camera = nullptr;
  for (Component* c : live(engine, "Camera"))
    if (c->object().shown()) {
      camera = static_cast<const Camera*>(c);
      break;
    }
  if (!camera) {
    gl::ClearColor(0.2f, 0.2f, 0.22f, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return false;
  }
  const Color bg = camera->background;
  gl::ClearColor(bg.r, bg.g, bg.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const GameObject& cam = camera->object();
  eye_ = cam.position();
  view_projection_ = Mat4::perspective(camera->field_of_view, pixels.x / std::max(pixels.y, 1.f), camera->near_plane,
                                       camera->far_plane) *
                     Mat4::view(eye_, cam.rotation());

  program_.use();
  set_lights(engine);
  gl::Uniform3f(u_.eye, eye_.x, eye_.y, eye_.z);
  gl::Uniform1f(u_.unlit, 0);
  gl::Uniform1i(u_.texture, 0);
  gl::ActiveTexture(GL_TEXTURE0);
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
      const Vec3 d = m->object().position() - eye_;
      see_through.push_back({dot(d, d), m});
      continue;
    }
    draw_mesh(*m, picture_texture);
  }
  // See-through shapes last, farthest first, without hiding each other; both
  // faces of each, so a glass box shows its far side through its near one.
  std::stable_sort(see_through.begin(), see_through.end(), [](auto& a, auto& b) { return a.first > b.first; });
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  for (auto& [distance, m] : see_through) draw_mesh(*m, picture_texture);
  gl::DepthMask(GL_TRUE);

  gl::Disable(GL_CULL_FACE);
  for (Component* c : live(engine, "LineRenderer"))
    if (c->object().shown()) draw_line(*static_cast<const LineRenderer*>(c));
  gl::Disable(GL_DEPTH_TEST);
  return true;
}

void MeshPass::draw_mesh(const MeshRenderer& m, const PictureTexture& picture_texture) {
  const GameObject& o = m.object();
  const Quat q = o.rotation();
  const Vec3 s = o.scale();
  const Vec3 shape_scale = m.shape == MeshShape::capsule ? Vec3{1, 1, 1} : m.size;
  const Vec3 scale{s.x * shape_scale.x, s.y * shape_scale.y, s.z * shape_scale.z};
  const Mat4 model = Mat4::trs(o.position(), q, scale);
  // Normals go through the inverse transpose: rotation times the inverse scale.
  const Vec3 ax = q.rotate({1, 0, 0}) * (1 / nonzero(scale.x)), ay = q.rotate({0, 1, 0}) * (1 / nonzero(scale.y)),
             az = q.rotate({0, 0, 1}) * (1 / nonzero(scale.z));
  const float normal_matrix[9] = {ax.x, ax.y, ax.z, ay.x, ay.y, ay.z, az.x, az.y, az.z};
  const Mat4 mvp = view_projection_ * model;
  gl::UniformMatrix4fv(u_.mvp, 1, GL_FALSE, mvp.m.data());
  gl::UniformMatrix4fv(u_.model, 1, GL_FALSE, model.m.data());
  gl::UniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, normal_matrix);
  gl::Uniform4f(u_.color, m.color.r, m.color.g, m.color.b, m.color.a);
  gl::Uniform3f(u_.emissive, m.emissive.r, m.emissive.g, m.emissive.b);
  gl::Uniform1f(u_.specular, m.specular);
  gl::Uniform1f(u_.shininess, std::max(m.shininess, 1.f));
  gl::Uniform1f(u_.sheen, m.sheen);
  const bool textured = !m.picture.empty();
  gl::Uniform1i(u_.textured, textured ? 1 : 0);
  if (textured) gl::BindTexture(GL_TEXTURE_2D, picture_texture(m.picture));
  const GpuMesh& g = mesh(m.shape, m.size);
  gl::BindVertexArray(g.vao);
  // A plane has one side of triangles, and a see-through shape shows its far
  // side through its near one: both draw from either side.
  const bool both_sides = m.shape == MeshShape::plane || m.color.a < 1;
  if (both_sides) gl::Disable(GL_CULL_FACE);
  gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_SHORT, nullptr);
  if (both_sides) gl::Enable(GL_CULL_FACE);
}

// A band facing the camera along the points, one quad per segment.
void MeshPass::draw_line(const LineRenderer& line) {
  if (line.points.size() < 2) return;
  std::vector<Vec3> points;
  for (const Vec3& p : line.points) points.push_back(line.world_space ? p : line.object().to_world(p));
  std::vector<MeshVertex> v;
  const float half = line.width * 0.5f;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec3 a = points[i], b = points[i + 1];
    const Vec3 side = normalized(cross(b - a, eye_ - a)) * half;
    const Vec3 n = normalized(eye_ - a);
    const MeshVertex q[4] = {{a - side, n, {}, 0}, {a + side, n, {}, 0}, {b + side, n, {}, 0}, {b - side, n, {}, 0}};
    for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(q[k]);
  }
  gl::BindVertexArray(line_.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, line_.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STREAM_DRAW);
  set_layout();
  const Mat4 identity;
  const float normal_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gl::UniformMatrix4fv(u_.mvp, 1, GL_FALSE, view_projection_.m.data());
  gl::UniformMatrix4fv(u_.model, 1, GL_FALSE, identity.m.data());
  gl::UniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, normal_matrix);
  gl::Uniform4f(u_.color, line.color.r, line.color.g, line.color.b, line.color.a);
  gl::Uniform1i(u_.textured, 0);
  gl::Uniform1f(u_.unlit, 1);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
  gl::Uniform1f(u_.unlit, 0);
}

}  // namespace pm
