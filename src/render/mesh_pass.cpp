#include "render/mesh_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "render/mesh_shapes.h"

namespace pm {

namespace {

// All lighting is worked out per vertex (diffuse, ambient, highlight, rim,
// sheen). A software rasteriser pays for every fragment, and the shapes are
// small and smooth, so most meshes take a plain program whose vertices carry
// their finished colour and whose fragments only copy it; meshes with a
// picture take one that mixes the picture in per fragment. (The rasteriser
// runs both sides of a branch, so one program with a switch would sample a
// texture for every fragment of the frame.)
const char* const kVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in float a_pictured;
in vec3 i_model0;
in vec3 i_model1;
in vec3 i_model2;
in vec3 i_model3;
in vec3 i_normal0;
in vec3 i_normal1;
in vec3 i_normal2;
in vec4 i_color;
in vec3 i_emissive;
in vec4 i_material;
uniform mat4 u_view_projection;
uniform vec3 u_eye;
uniform int u_light_count;
uniform vec3 u_light_dir[3];
uniform vec3 u_light_color[3];
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_rim;
#ifdef PICTURED
out vec2 v_uv;
out float v_pictured;
out vec3 v_light;     // what the base colour is multiplied by
out vec3 v_added;     // light added on top: highlight, rim, sheen, glow
out float v_opacity;  // what a highlight or sheen adds to a see-through surface
flat out vec4 v_color;
flat out float v_unlit;
#else
out vec4 v_finished;
#endif
void main() {
  vec3 world = i_model0 * a_position.x + i_model1 * a_position.y + i_model2 * a_position.z + i_model3;
  vec3 n = normalize(mat3(i_normal0, i_normal1, i_normal2) * a_normal);
  vec3 to_eye = normalize(u_eye - world);
  if (dot(n, to_eye) < 0.0) n = -n;  // two-sided: planes seen from below
  float specular = i_material.x, shininess = i_material.y, sheen = i_material.z;
  vec3 diffuse = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
  vec3 highlight = vec3(0.0);
  for (int i = 0; i < u_light_count; ++i) {
    diffuse += u_light_color[i] * max(dot(n, -u_light_dir[i]), 0.0);
    highlight += u_light_color[i] * pow(max(dot(n, normalize(to_eye - u_light_dir[i])), 0.0), shininess);
  }
  float grazing = 1.0 - max(dot(n, to_eye), 0.0);
  float edge = sheen * grazing * grazing;
  highlight *= specular;
  vec3 added = highlight + u_rim * (grazing * grazing * grazing) + vec3(edge) + i_emissive;
  float opacity = max(highlight.r, max(highlight.g, highlight.b)) + edge;
#ifdef PICTURED
  v_light = diffuse;
  v_added = added;
  v_opacity = opacity;
  v_uv = a_uv;
  v_pictured = a_pictured;
  v_color = i_color;
  v_unlit = i_material.w;
#else
  vec4 base = i_color;
  v_finished = i_material.w > 0.5 ? base
                                   : vec4(base.rgb * diffuse + added, min(1.0, base.a + opacity * (1.0 - base.a)));
#endif
  gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

const char* const kPicturedFragment = R"(
in vec2 v_uv;
in float v_pictured;
in vec3 v_light;
in vec3 v_added;
in float v_opacity;
flat in vec4 v_color;
flat in float v_unlit;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() {
  vec4 base = v_color;
  if (v_pictured > 0.5) {
    vec4 t = texture(u_texture, v_uv);
    base = vec4(mix(base.rgb, t.rgb, t.a), mix(base.a, 1.0, t.a));
  }
  if (v_unlit > 0.5) {
    frag_color = base;
    return;
  }
  frag_color = vec4(base.rgb * v_light + v_added, min(1.0, base.a + v_opacity * (1.0 - base.a)));
}
)";

const char* const kPlainFragment = R"(
in vec4 v_finished;
out vec4 frag_color;
void main() { frag_color = v_finished; }
)";

float nonzero(float v) { return std::abs(v) < 1e-6f ? 1e-6f : v; }

Vec3 rgb(const Color& c, float scale = 1) { return {c.r * scale, c.g * scale, c.b * scale}; }

// Live components of a registered type; none when the type is not registered.
std::vector<Component*> live(const Engine& engine, std::string_view type) {
  const TypeInfo* info = engine.registry().find(type);
  return info ? engine.components_of(*info) : std::vector<Component*>{};
}

constexpr GLuint kInstanceAttribute = 4;  // the first per-instance attribute

void set_vertex_layout() {
  constexpr GLsizei stride = sizeof(MeshVertex);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  gl::VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, pictured)));
  for (GLuint i = 0; i < kInstanceAttribute; ++i) gl::EnableVertexAttribArray(i);
}

// Attribute number, floats, offset in floats, of each per-instance attribute.
struct InstanceAttribute {
  GLuint index;
  GLint size;
  std::size_t offset;
};
constexpr InstanceAttribute kInstanceAttributes[] = {
    {4, 3, 0}, {5, 3, 3}, {6, 3, 6}, {7, 3, 9},  // model
    {8, 3, 12}, {9, 3, 15}, {10, 3, 18},         // normal matrix
    {11, 4, 21}, {12, 3, 25}, {13, 4, 28},       // colour, emissive, material
};
static_assert(sizeof(MeshPass::Instance) == 32 * sizeof(float));

void enable_instance_layout() {
  for (const InstanceAttribute& a : kInstanceAttributes) {
    gl::EnableVertexAttribArray(a.index);
    gl::VertexAttribDivisor(a.index, 1);
  }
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
  gl::DeleteBuffers(1, &instance_buffer_);
}

bool MeshPass::init(bool es, std::string& error) {
  const std::string pictured_vertex = std::string("#define PICTURED\n") + kVertex;
  for (auto [program, vertex, fragment] : {std::tuple{&plain_, kVertex, kPlainFragment},
                                           std::tuple{&pictured_, pictured_vertex.c_str(), kPicturedFragment}})
    if (!program->build(vertex, fragment,
                        {"a_position", "a_normal", "a_uv", "a_pictured", "i_model0", "i_model1", "i_model2",
                         "i_model3", "i_normal0", "i_normal1", "i_normal2", "i_color", "i_emissive", "i_material"},
                        es, error))
      return false;
  gl::GenBuffers(1, &instance_buffer_);
  gl::GenVertexArrays(1, &line_.vao);
  gl::GenBuffers(1, &line_.vbo);
  gl::BindVertexArray(line_.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, line_.vbo);
  set_vertex_layout();
  enable_instance_layout();
  return true;
}

const MeshPass::GpuMesh& MeshPass::mesh(MeshShape shape, const Vec3& size) {
  // Only the capsule's proportions change its mesh; other shapes share a
  // unit mesh scaled by the model matrix.
  const Vec3 key_size = shape == MeshShape::capsule ? size : Vec3{1, 1, 1};
  auto key = std::make_tuple(static_cast<int>(shape), key_size.x, key_size.y, key_size.z);
  if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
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
  set_vertex_layout();
  enable_instance_layout();
  return meshes_[key] = g;
}

void MeshPass::gather_lights(Engine& engine) {
  Lights& l = lights_;
  l.count = 0;
  l.sky = {0.42f, 0.42f, 0.48f, 1};
  l.ground = l.sky;
  l.rim = {0, 0, 0, 1};
  for (Component* c : live(engine, "Light")) {
    if (!c->object().shown() || l.count == Light::kMaxLights) continue;
    auto* light = static_cast<const Light*>(c);
    if (l.count == 0) {
      l.sky = light->ambient;
      l.ground = light->ground.a > 0 ? light->ground : light->ambient;
      l.rim = light->rim;
    }
    l.dirs[l.count] = normalized(c->object().rotation().rotate({0, 0, 1}));
    l.colours[l.count] = rgb(light->color, light->intensity);
    ++l.count;
  }
  if (l.count == 0) {
    l.dirs[0] = normalized({0.35f, -1, 0.55f});
    l.colours[0] = {1, 1, 1};
    l.count = 1;
  }
}

// The frame's view and lights into both programs, so that switching between
// them later costs no uniforms.
void MeshPass::set_frame_uniforms() {
  for (gl::Program* p : {&plain_, &pictured_}) {
    p->use();
    const Lights& l = lights_;
    gl::Uniform1i(p->uniform("u_light_count"), l.count);
    gl::Uniform3fv(p->uniform("u_light_dir"), l.count, &l.dirs[0].x);
    gl::Uniform3fv(p->uniform("u_light_color"), l.count, &l.colours[0].x);
    gl::Uniform3f(p->uniform("u_sky"), l.sky.r, l.sky.g, l.sky.b);
    gl::Uniform3f(p->uniform("u_ground"), l.ground.r, l.ground.g, l.ground.b);
    gl::Uniform3f(p->uniform("u_rim"), l.rim.r, l.rim.g, l.rim.b);
    gl::UniformMatrix4fv(p->uniform("u_view_projection"), 1, GL_FALSE, view_projection_.m.data());
    gl::Uniform3f(p->uniform("u_eye"), eye_.x, eye_.y, eye_.z);
  }
  gl::Uniform1i(pictured_.uniform("u_texture"), 0);
}

// The pixels the unit box under `model` may cover (every built-in shape fits
// it), a pixel more on every side; anything reaching behind the camera covers
// the frame.
MeshPass::Bounds MeshPass::cover(const Mat4& model, Vec2 pixels) const {
  const Bounds frame{0, 0, static_cast<int>(pixels.x), static_cast<int>(pixels.y)};
  const Mat4 to_clip = view_projection_ * model;
  float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
    const float x = to_clip.at(0, 0) * p.x + to_clip.at(0, 1) * p.y + to_clip.at(0, 2) * p.z + to_clip.at(0, 3);
    const float y = to_clip.at(1, 0) * p.x + to_clip.at(1, 1) * p.y + to_clip.at(1, 2) * p.z + to_clip.at(1, 3);
    const float w = to_clip.at(3, 0) * p.x + to_clip.at(3, 1) * p.y + to_clip.at(3, 2) * p.z + to_clip.at(3, 3);
    if (!(w > 1e-4f) || !std::isfinite(x) || !std::isfinite(y)) return frame;
    const float sx = (x / w * 0.5f + 0.5f) * pixels.x, sy = (y / w * 0.5f + 0.5f) * pixels.y;
    lo_x = std::min(lo_x, sx);
    lo_y = std::min(lo_y, sy);
    hi_x = std::max(hi_x, sx);
    hi_y = std::max(hi_y, sy);
  }
  // Clamped before the cast: a point far off screen stays a valid number.
  auto pixel = [](float v, float limit) { return static_cast<int>(std::clamp(v, -1.f, limit + 1)); };
  return {std::max(0, pixel(std::floor(lo_x), pixels.x) - 1), std::max(0, pixel(std::floor(lo_y), pixels.y) - 1),
          std::min(frame.x1, pixel(std::ceil(hi_x), pixels.x) + 1),
          std::min(frame.y1, pixel(std::ceil(hi_y), pixels.y) + 1)};
}

namespace {

MeshPass::Bounds merged(const MeshPass::Bounds& a, const MeshPass::Bounds& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void append_bytes(std::vector<unsigned char>& out, const void* data, std::size_t bytes) {
  const auto* b = static_cast<const unsigned char*>(data);
  out.insert(out.end(), b, b + bytes);
}

}  // namespace

void MeshPass::record(const void* who, Bounds box, std::initializer_list<std::pair<const void*, std::size_t>> parts) {
  Item item{who, item_bytes_.size(), 0, box};
  for (auto [data, bytes] : parts) {
    append_bytes(item_bytes_, data, bytes);
    item.size += bytes;
  }
  items_.push_back(item);
}

MeshPass::Bounds MeshPass::add_instance(const MeshRenderer& m) {
  const GameObject& o = m.object();
  const Quat q = o.rotation();
  const Vec3 s = o.scale();
  const Vec3 shape_scale = m.shape == MeshShape::capsule ? Vec3{1, 1, 1} : m.size;
  const Vec3 scale{s.x * shape_scale.x, s.y * shape_scale.y, s.z * shape_scale.z};
  const Vec3 ax = q.rotate({1, 0, 0}), ay = q.rotate({0, 1, 0}), az = q.rotate({0, 0, 1}), t = o.position();
  // Normals go through the inverse transpose: rotation times the inverse scale.
  const Vec3 nx = ax * (1 / nonzero(scale.x)), ny = ay * (1 / nonzero(scale.y)), nz = az * (1 / nonzero(scale.z));
  const Vec3 mx = ax * scale.x, my = ay * scale.y, mz = az * scale.z;
  // A capsule's mesh is built at its size, the others' at one unit: either
  // way the mesh lies within its size.
  const Bounds box = cover(Mat4::trs(t, q, {s.x * m.size.x, s.y * m.size.y, s.z * m.size.z}), pixels_);
  instances_.push_back({{mx.x, mx.y, mx.z, my.x, my.y, my.z, mz.x, mz.y, mz.z, t.x, t.y, t.z},
                        {nx.x, nx.y, nx.z, ny.x, ny.y, ny.z, nz.x, nz.y, nz.z},
                        {m.color.r, m.color.g, m.color.b, m.color.a},
                        {m.emissive.r, m.emissive.g, m.emissive.b},
                        {m.specular, std::max(m.shininess, 1.f), m.sheen, 0}});
  return box;
}

// Appends the meshes in the order given, merging neighbours that draw alike.
void MeshPass::add_runs(const std::vector<const MeshRenderer*>& list) {
  for (const MeshRenderer* m : list) {
    const GpuMesh* g = &mesh(m->shape, m->size);
    const std::string* picture = m->picture.empty() ? nullptr : &m->picture;
    // A plane has one side of triangles: it draws from either side. Other
    // shapes, see-through ones too, show their outer faces only: each clear
    // pane is a shape of its own, and a software rasteriser pays for every
    // layer of glass it fills.
    const bool both_sides = m->shape == MeshShape::plane;
    const std::size_t index = instances_.size();
    const Bounds box = add_instance(*m);
    const std::size_t picture_bytes = picture ? picture->size() : 0;
    record(m, box, {{&instances_.back(), sizeof(Instance)}, {&g, sizeof g}, {&both_sides, sizeof both_sides},
                    {&picture_bytes, sizeof picture_bytes}, {picture ? picture->data() : nullptr, picture_bytes}});
    if (!runs_.empty()) {
      Run& last = runs_.back();
      const bool same_picture = (last.picture == nullptr) == (picture == nullptr) && (!picture || *last.picture == *picture);
      if (last.mesh == g && same_picture && last.both_sides == both_sides && last.first + last.count == index) {
        ++last.count;
        continue;
      }
    }
    runs_.push_back({g, picture, both_sides, index, 1});
  }
}

void MeshPass::bind_instances(std::size_t first) {
  gl::BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
  const std::size_t base = first * sizeof(Instance);
  for (const InstanceAttribute& a : kInstanceAttributes)
    gl::VertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + a.offset * sizeof(float)));
}

void MeshPass::draw_runs(const std::vector<Run>& runs, std::size_t from, std::size_t to,
                         const PictureTexture& picture_texture) {
  for (std::size_t i = from; i < to; ++i) {
    const Run& r = runs[i];
    gl::Program* program = r.picture ? &pictured_ : &plain_;
    if (program != bound_) {
      program->use();
      bound_ = program;
    }
    if (r.picture) gl::BindTexture(GL_TEXTURE_2D, picture_texture(*r.picture));
    gl::BindVertexArray(r.mesh->vao);
    bind_instances(r.first);
    if (r.both_sides) gl::Disable(GL_CULL_FACE);
    gl::DrawElementsInstanced(GL_TRIANGLES, r.mesh->count, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(r.count));
    if (r.both_sides) gl::Enable(GL_CULL_FACE);
    ++draw_calls_;
  }
}

// What every pixel of a frame follows from besides its meshes and lines.
std::vector<unsigned char> MeshPass::view_key() const {
  std::vector<unsigned char> key;
  append_bytes(key, view_projection_.m.data(), sizeof(float) * 16);
  append_bytes(key, &eye_, sizeof eye_);
  append_bytes(key, &pixels_, sizeof pixels_);
  append_bytes(key, &background_, sizeof background_);
  append_bytes(key, &lights_, sizeof lights_);
  return key;
}

namespace {

// Changed boxes gathered into a few areas: boxes that overlap or come within
// a few pixels of each other become one, and too many become their union.
std::vector<MeshPass::Bounds> gather_areas(const std::vector<MeshPass::Bounds>& boxes) {
  constexpr int kNear = 16;
  constexpr std::size_t kMostAreas = 3;
  auto near = [](const MeshPass::Bounds& a, const MeshPass::Bounds& b) {
    return a.x0 - kNear < b.x1 && b.x0 - kNear < a.x1 && a.y0 - kNear < b.y1 && b.y0 - kNear < a.y1;
  };
  std::vector<MeshPass::Bounds> areas;
  for (const MeshPass::Bounds& box : boxes) {
    MeshPass::Bounds grown = box;
    // A grown area may now reach one it did not.
    for (bool again = true; again;) {
      again = false;
      for (std::size_t i = 0; i < areas.size(); ++i)
        if (near(areas[i], grown)) {
          grown = merged(grown, areas[i]);
          areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
          again = true;
          break;
        }
    }
    areas.push_back(grown);
  }
  if (areas.size() <= kMostAreas) return areas;
  MeshPass::Bounds all;
  for (const MeshPass::Bounds& a : areas) all = merged(all, a);
  return {all};
}

}  // namespace

// Where this frame's items differ from the last frame's, where they were and
// where they are; the whole frame unless the same meshes and lines are drawn.
// They may come in another order (a capsule rolling past another changes the
// order of see-through shapes), but only where something changed: the meshes
// that did not keep their order among themselves.
std::vector<MeshPass::Bounds> MeshPass::changed_areas() {
  const std::vector<Bounds> whole{{0, 0, static_cast<int>(pixels_.x), static_cast<int>(pixels_.y)}};
  if (items_.size() != last_items_.size()) return whole;
  last_index_.clear();
  std::vector<Bounds> changed;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& now = items_[i];
    std::size_t j = i;
    if (last_items_[i].who != now.who) {
      if (last_index_.empty())
        for (std::size_t k = 0; k < last_items_.size(); ++k) last_index_.emplace(last_items_[k].who, k);
      const auto it = last_index_.find(now.who);
      if (it == last_index_.end()) return whole;
      j = it->second;
    }
    const Item& then = last_items_[j];
    const bool same = now.size == then.size &&
                      std::equal(item_bytes_.begin() + static_cast<std::ptrdiff_t>(now.offset),
                                 item_bytes_.begin() + static_cast<std::ptrdiff_t>(now.offset + now.size),
                                 last_item_bytes_.begin() + static_cast<std::ptrdiff_t>(then.offset));
    if (!same) {
      const Bounds box = merged(now.box, then.box);
      if (!box.empty()) changed.push_back(box);
    }
  }
  return gather_areas(changed);
}

const Camera* MeshPass::shown_camera(const Engine& engine) {
  for (Component* c : live(engine, "Camera"))
    if (c->object().shown()) return static_cast<const Camera*>(c);
  return nullptr;
}

bool MeshPass::draw(Engine& engine, Vec2 pixels, const PictureTexture& picture_texture, bool kept) {
  draw_calls_ = 0;
  const Camera* camera = shown_camera(engine);
  if (!camera) {
    background_ = {0.2f, 0.2f, 0.22f, 1};
    covered_ = {};
    redrawn_pixels_ = 0;
    redrawn_areas_.clear();
    redrew_whole_ = true;
    last_items_.clear();
    last_view_.clear();
    gl::ClearColor(0.2f, 0.2f, 0.22f, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return false;
  }
  const Color bg = camera->background;
  background_ = bg;
  pixels_ = pixels;
  if (meshes_.size() > 256) {  // pathological: capsule sizes changing every frame
    for (auto& [k, m] : meshes_) drop(m);
    meshes_.clear();
    last_view_.clear();  // a new mesh may take an old one's address
  }

  const GameObject& cam = camera->object();
  eye_ = cam.position();
  view_projection_ = pm::view_projection(*camera, pixels);

  std::vector<const MeshRenderer*> solid;
  std::vector<std::pair<float, const MeshRenderer*>> see_through;
  for (Component* c : live(engine, "MeshRenderer")) {
    if (!c->object().shown()) continue;
    auto* m = static_cast<const MeshRenderer*>(c);
    if (m->color.a < 1) {
      const Vec3 d = m->object().position() - eye_;
      see_through.push_back({dot(d, d), m});
    } else {
      solid.push_back(m);
    }
  }
  // Alike solid meshes side by side, those without a picture first (one
  // program change); see-through ones farthest first.
  std::stable_sort(solid.begin(), solid.end(), [](const MeshRenderer* a, const MeshRenderer* b) {
    const bool a_pictured = !a->picture.empty(), b_pictured = !b->picture.empty();
    return std::tie(a_pictured, a->shape, a->picture) < std::tie(b_pictured, b->shape, b->picture);
  });
  std::stable_sort(see_through.begin(), see_through.end(), [](auto& a, auto& b) { return a.first > b.first; });
  instances_.clear();
  runs_.clear();
  items_.clear();
  item_bytes_.clear();
  add_runs(solid);
  const std::size_t first_see_through = runs_.size();
  std::vector<const MeshRenderer*> ordered;
  for (auto& [distance, m] : see_through) ordered.push_back(m);
  add_runs(ordered);

  std::vector<const LineRenderer*> lines;
  for (Component* c : live(engine, "LineRenderer"))
    if (c->object().shown() && static_cast<const LineRenderer*>(c)->points.size() >= 2)
      lines.push_back(static_cast<const LineRenderer*>(c));
  const std::size_t first_line = instances_.size();
  line_vertices_.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineRenderer* line = lines[i];
    std::vector<float>& band = line_vertices_[i];
    band.clear();
    add_line(*line, band);
    Bounds box;
    for (const Vec3& p : line->points) {
      const Vec3 w = line->world_space ? p : line->object().to_world(p);
      box = merged(box, cover(Mat4::trs(w, {}, {2 * line->width, 2 * line->width, 2 * line->width}), pixels));
    }
    const Color& c = line->color;
    instances_.push_back({{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {c.r, c.g, c.b, c.a},
                          {0, 0, 0}, {0, 1, 0, 1}});
    record(line, box, {{&instances_.back(), sizeof(Instance)}, {band.data(), band.size() * sizeof(float)}});
  }

  // What every mesh and line may cover, a pixel more on every side for the
  // smoothing around the edges.
  Bounds all;
  for (const Item& item : items_) all = merged(all, item.box);
  covered_ = all.empty() ? Bounds{}
                         : Bounds{std::max(0, all.x0 - 1), std::max(0, all.y0 - 1),
                                  std::min(static_cast<int>(pixels.x), all.x1 + 1),
                                  std::min(static_cast<int>(pixels.y), all.y1 + 1)};

  gather_lights(engine);
  // A scene at rest (a machine waiting for its player) comes out the same
  // frame after frame: the frame already drawn stands, and the rasteriser is
  // spared a pass over every covered pixel. When only some meshes changed
  // (the claw on its way), only their pixels are drawn again.
  std::vector<unsigned char> view = view_key();
  const Bounds whole{0, 0, static_cast<int>(pixels.x), static_cast<int>(pixels.y)};
  std::vector<Bounds> areas{whole};
  if (kept && !last_view_.empty() && view == last_view_) areas = changed_areas();
  last_view_ = std::move(view);
  std::swap(items_, last_items_);
  std::swap(item_bytes_, last_item_bytes_);
  redrawn_pixels_ = 0;
  for (const Bounds& a : areas) redrawn_pixels_ += static_cast<long>(a.x1 - a.x0) * (a.y1 - a.y0);
  if (areas.empty()) {
    redrawn_areas_.clear();
    redrew_whole_ = false;
    return true;
  }

  set_frame_uniforms();
  gl::ActiveTexture(GL_TEXTURE0);
  gl::ClearColor(bg.r, bg.g, bg.b, 1);
  gl::DepthFunc(GL_LEQUAL);
  // Meshes wind counter-clockwise outside; the left-handed view mirrors
  // them, so on screen their front faces turn clockwise.
  gl::FrontFace(GL_CW);
  gl::CullFace(GL_BACK);
  const bool part = areas.size() > 1 || areas[0].x0 > whole.x0 || areas[0].y0 > whole.y0 ||
                    areas[0].x1 < whole.x1 || areas[0].y1 < whole.y1;
  redrawn_areas_ = areas;
  redrew_whole_ = !part;
  if (part) gl::Enable(GL_SCISSOR_TEST);
  for (const Bounds& area : areas) {
    if (part) gl::Scissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
    draw_area(part ? &area : nullptr, first_see_through, lines, first_line, picture_texture);
  }
  gl::Disable(GL_SCISSOR_TEST);
  return true;
}

// Clears the area (the scissor is set) and draws every mesh and line that may
// touch it, in the frame's order; all of them when `area` is null.
void MeshPass::draw_area(const Bounds* area, std::size_t first_see_through, const std::vector<const LineRenderer*>& lines,
                         std::size_t first_line, const PictureTexture& picture_texture) {
  const std::vector<Item>& now = last_items_;  // this frame's, kept for the next
  auto touches = [area](const Bounds& b) {
    return !area || (b.x0 < area->x1 && area->x0 < b.x1 && b.y0 < area->y1 && area->y0 < b.y1);
  };
  // What cannot touch the area is left out: a claw on its way costs the
  // meshes around it, not the whole machine.
  std::vector<Instance>& drawn = area_instances_;
  std::vector<Run>& runs = area_runs_;
  drawn.clear();
  runs.clear();
  std::size_t drawn_first_see_through = SIZE_MAX;
  for (std::size_t ri = 0; ri < runs_.size(); ++ri) {
    if (ri == first_see_through) drawn_first_see_through = runs.size();
    const Run& r = runs_[ri];
    bool open = false;
    for (std::size_t k = r.first; k < r.first + r.count; ++k) {
      if (!touches(now[k].box)) {
        open = false;
        continue;
      }
      if (open) ++runs.back().count;
      else runs.push_back({r.mesh, r.picture, r.both_sides, drawn.size(), 1});
      open = true;
      drawn.push_back(instances_[k]);
    }
  }
  if (drawn_first_see_through == SIZE_MAX) drawn_first_see_through = runs.size();
  std::vector<std::size_t> line_instance(lines.size(), SIZE_MAX);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (touches(now[first_line + i].box)) {
      line_instance[i] = drawn.size();
      drawn.push_back(instances_[first_line + i]);
    }

  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::BindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawn.size() * sizeof(Instance)), drawn.data(),
                 GL_STREAM_DRAW);
  bound_ = nullptr;
  gl::Enable(GL_DEPTH_TEST);
  gl::Disable(GL_BLEND);
  gl::Enable(GL_CULL_FACE);
  draw_runs(runs, 0, drawn_first_see_through, picture_texture);
  // See-through shapes last, without hiding each other.
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl::DepthMask(GL_FALSE);
  draw_runs(runs, drawn_first_see_through, runs.size(), picture_texture);
  gl::DepthMask(GL_TRUE);

  gl::Disable(GL_CULL_FACE);
  plain_.use();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (line_instance[i] == SIZE_MAX) continue;
    const std::vector<float>& vertices = line_vertices_[i];
    gl::BindVertexArray(line_.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, line_.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                   GL_STREAM_DRAW);
    set_vertex_layout();
    bind_instances(line_instance[i]);
    gl::DrawArraysInstanced(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() * sizeof(float) / sizeof(MeshVertex)),
                            1);
    ++draw_calls_;
  }
  gl::Disable(GL_DEPTH_TEST);
}

// A band facing the camera along the points, one quad per segment, in world space.
void MeshPass::add_line(const LineRenderer& line, std::vector<float>& out) {
  std::vector<Vec3> points;
  for (const Vec3& p : line.points) points.push_back(line.world_space ? p : line.object().to_world(p));
  const float half = line.width * 0.5f;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec3 a = points[i], b = points[i + 1];
    const Vec3 side = normalized(cross(b - a, eye_ - a)) * half;
    const Vec3 n = normalized(eye_ - a);
    const Vec3 corners[4] = {a - side, a + side, b + side, b - side};
    for (int k : {0, 1, 2, 0, 2, 3}) {
      const MeshVertex v{corners[k], n, {}, 0};
      const auto* f = reinterpret_cast<const float*>(&v);
      out.insert(out.end(), f, f + sizeof(MeshVertex) / sizeof(float));
    }
  }
}

}  // namespace pm
