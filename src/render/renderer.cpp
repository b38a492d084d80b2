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
#include "render/mesh_pass.h"
#include "render/scene_target.h"
#include "engine/mat4.h"
#include "render/picture_library.h"
#include "render/text_raster.h"
#include "ui/ui.h"
#include "engine/utf8.h"

namespace pm {

namespace {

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

// The distance d is negative inside the box, 0 on the edge and positive outside. With a border of
// 4 and aa of 1, d = -10 gives a mix factor of 6.5, clamped to 1, so the fill shows; d = -2 gives
// -1.5, clamped to 0, so the border colour shows. The last step fades the alpha over one pixel, to
// half at d = 0.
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

// Most of the UI is square and unbordered (texts, pictures, flat strips):
// those take this plain path, with no distance field to work out per pixel.
const char* const kUiPlainFragment = R"(
in vec2 v_local;
in vec2 v_uv;
uniform vec4 u_fill;
uniform sampler2D u_texture;
out vec4 frag_color;
void main() { frag_color = u_fill * texture(u_texture, v_uv); }
)";

struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

// The UI program's uniforms, looked up once.
struct UiUniforms {
  // ui_uniforms() fills these by position, so both lists must keep the same order.
  GLint projection, box, uv, half, radius, border, fill, border_color, textured, texture;
};
UiUniforms ui_uniforms(gl::Program& p) {
  return {p.uniform("u_projection"), p.uniform("u_box"),    p.uniform("u_uv"),
          p.uniform("u_half"),       p.uniform("u_radius"), p.uniform("u_border"),
          p.uniform("u_fill"),       p.uniform("u_border_color"), p.uniform("u_textured"),
          p.uniform("u_texture")};
}

struct Texture {
  // 0 for a text that came out without pixels; it is cached all the same, so that it is not
  // rendered again each frame.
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

// The control that this element belongs to for its pressed and disabled look.
const Button* owning_button(const GameObject& o) {
  // The search starts at the element itself and climbs, so a label inside a button takes the
  // button's look, and the nearest button wins.
  for (const GameObject* p = &o; p; p = p->parent())
    if (const Button* b = p->get<Button>()) return b;
  return nullptr;
}

// Drawn in the disabled palette: on a control that cannot be used (or looks
// so), or on an object that asks for that look.
bool drawn_disabled(const GameObject& o, const Button* button) {
  if (button && button->drawn_disabled()) return true;
  for (const GameObject* p = &o; p; p = p->parent())
    if (p->get<DisabledLook>()) return true;
  return false;
}

}  // namespace

struct Renderer::Impl {
  const Engine* engine = nullptr;  // the frame's, for the texts in the player's language
  Log& log;
  PictureLibrary& pictures;
  TextRaster text;
  MeshPass meshes;
  SceneTarget target;
  gl::Program ui_program, ui_plain_program;
  UiUniforms ui{}, plain{};
  const gl::Program* bound = nullptr;  // the UI program in use
  GpuMesh quad;
  std::map<std::string, Texture, std::less<>> picture_textures;
  std::map<std::tuple<std::string, int, int, int, int>, Texture> text_textures;
  int font_generation = 0;  // pm::font_generation() when text_textures were drawn
  Texture white;
  std::uint64_t frame = 0;
  CanvasView canvas;

  Impl(Log& l, PictureLibrary& p) : log(l), pictures(p), text(l) {}

  static void drop_mesh(GpuMesh& m) {
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteVertexArrays(1, &m.vao);
  }

  // Needs the GL context to be current. Names still 0, as after a failed init(), are ignored by
  // GL.
  ~Impl() {
    drop_mesh(quad);
    for (auto& [key, t] : picture_textures) gl::DeleteTextures(1, &t.id);
    for (auto& [key, t] : text_textures) gl::DeleteTextures(1, &t.id);
    gl::DeleteTextures(1, &white.id);
  }

  bool init(std::string& error) {
    const char* version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    const bool es = version && std::strstr(version, "OpenGL ES");
    if (!meshes.init(es, error)) return false;
    if (!target.init(es, error)) return false;
    if (!ui_program.build(kUiVertex, kUiFragment, {"a_corner"}, es, error)) return false;
    if (!ui_plain_program.build(kUiVertex, kUiPlainFragment, {"a_corner"}, es, error)) return false;
    ui = ui_uniforms(ui_program);
    plain = ui_uniforms(ui_plain_program);
    // Two triangles over the unit square, 6 corners of 2 floats each; the vertex shader stretches
    // them over u_box.
    const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    quad = upload(corners, sizeof corners, 6);
    // Multiplying by white leaves the fill colour as it is, so the plain program can sample a
    // texture for untextured quads too.
    const std::uint8_t px[4] = {255, 255, 255, 255};
    white = make_texture(px, 1, 1);
    return true;
  }

  // A vertex buffer of `count` UI corners.
  GpuMesh upload(const void* data, std::size_t bytes, std::size_t count) {
    GpuMesh m;
    m.count = static_cast<GLsizei>(count);
    gl::GenVertexArrays(1, &m.vao);
    gl::GenBuffers(1, &m.vbo);
    gl::BindVertexArray(m.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    gl::EnableVertexAttribArray(0);
    return m;
  }

  Texture make_texture(const std::uint8_t* rgba, int w, int h) {
    Texture t;
    t.width = w;
    t.height = h;
    t.id = gl::rgba_texture(w, h, rgba, GL_LINEAR);
    return t;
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

  void use(const gl::Program& p) {
    if (bound == &p) return;
    bound = &p;
    p.use();
  }

  void draw_quad(const Quad& q) {
    if (q.box.width() <= 0 || q.box.height() <= 0) return;
    // The corners cannot be rounder than half the shorter side: a 100 x 20 box asking for a radius
    // of 12 gets 10.
    const float r = std::max(std::min({q.radius, q.box.width() / 2, q.box.height() / 2}), 0.f);
    const bool shaped = r > 0 || q.border > 0;
    // use() must come before the uniforms, since glUniform acts on the program in use. Plain quads
    // skip the shaped uniforms, which their program does not have.
    use(shaped ? ui_program : ui_plain_program);
    const UiUniforms& u = shaped ? ui : plain;
    gl::Uniform4f(u.box, q.box.x0, q.box.y0, q.box.x1, q.box.y1);
    gl::Uniform4f(u.fill, q.fill.r, q.fill.g, q.fill.b, q.fill.a);
    if (shaped) {
      gl::Uniform2f(u.half, q.box.width() / 2, q.box.height() / 2);
      gl::Uniform1f(u.radius, r);
      gl::Uniform1f(u.border, q.border);
      gl::Uniform4f(u.border_color, q.border_color.r, q.border_color.g, q.border_color.b, q.border_color.a);
      gl::Uniform1i(u.textured, q.texture ? 1 : 0);
    }
    gl::BindTexture(GL_TEXTURE_2D, q.texture ? q.texture->id : white.id);
    gl::DrawArrays(GL_TRIANGLES, 0, quad.count);
  }

  std::string shown_picture(const Image& image) const {
    if (image.variant.empty()) return image.picture;
    std::string variant = image.picture + "." + image.variant;
    return pictures.has(variant) ? variant : image.picture;
  }

  // The reference stays good while other pictures are added, because std::map does not move its
  // nodes. The mesh pass gets its pictures here too, through the callback in draw().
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
    // A face arrived since: texts drawn without it may have had blanks.
    if (const int generation = pm::font_generation(); generation != font_generation) {
      for (auto& [k, t] : text_textures) gl::DeleteTextures(1, &t.id);
      text_textures.clear();
      font_generation = generation;
    }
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
  // A text of the game's in the player's language; what the player typed is drawn as typed.
  std::string tr(std::string_view text) const { return engine ? engine->shown_text(text) : std::string(text); }

  // Places a text in a box: aligned across, centred up and down. Returns the
  // box the text occupies (empty when nothing is drawn). `scroll` moves it
  // left by that many canvas units (a text field keeping its caret in view).
  Box draw_text(const std::string& s, float size, const Color& color, TextAlign align, bool wrap, const Box& box,
                float padding = 0, bool bold = false, bool ellipsis = false, float scroll = 0) {
    Box inner{box.x0 + padding, box.y0, box.x1 - padding, box.y1};
    const TextFit fit = ellipsis ? TextFit::ellipsis : wrap ? TextFit::wrap : TextFit::none;
    const Texture* t = text_texture(s, size, inner.width(), align, fit, bold);
    // This empty box sits at the left edge without `scroll`; draw_text_input() allows for that
    // when it places the caret.
    if (!t) return {inner.x0, inner.y0, inner.x0, inner.y0};
    const float w = static_cast<float>(t->width) / canvas.scale, h = static_cast<float>(t->height) / canvas.scale;
    float x0 = align == TextAlign::left    ? inner.x0
               : align == TextAlign::right ? inner.x1 - w
                                           : (inner.x0 + inner.x1 - w) / 2;
    // Taken off before the snap, so that scrolled text lands on whole pixels too: at a scale of
    // 1.5, x 10.3 is pixel 15.45, which rounds to 15 and goes back to 10.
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
    // Rounded as in text_texture(), so that the size measured is the size drawn; the weight is
    // regular, as draw_text_input() draws its text.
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
    // Rounded outwards so that partly covered pixels are kept: at a scale of 1.5, edges at 10.2
    // and 20.4 become 15.3 and 30.6, which gives pixels 15 to 31.
    const GLint x = static_cast<GLint>(std::floor(std::max(clip.x0, 0.f) * s));
    const GLint y = static_cast<GLint>(std::floor(std::max(clip.y0, 0.f) * s));
    const GLint x1 = static_cast<GLint>(std::ceil(std::min(clip.x1, canvas.size.x) * s));
    const GLint y1 = static_cast<GLint>(std::ceil(std::min(clip.y1, canvas.size.y) * s));
    gl::Enable(GL_SCISSOR_TEST);
    // An empty clip can give a negative extent, which glScissor refuses, keeping the former
    // rectangle; 0 cuts everything off instead.
    gl::Scissor(x, y, std::max(x1 - x, 0), std::max(y1 - y, 0));
  }

  void draw_ui(const std::vector<UiElement>& elements, const UiOverlay& overlay) {
    const Mat4 projection = Mat4::ortho(0, canvas.size.x, 0, canvas.size.y);
    for (auto [program, u] : {std::pair{&ui_program, &ui}, std::pair{&ui_plain_program, &plain}}) {
      program->use();
      gl::UniformMatrix4fv(u->projection, 1, GL_FALSE, projection.m.data());
      gl::Uniform4f(u->uv, 0, 0, 1, 1);
      gl::Uniform1i(u->texture, 0);
    }
    bound = &ui_plain_program;
    gl::ActiveTexture(GL_TEXTURE0);
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    // Colour blends over what is there; alpha only ever builds up, so an
    // offscreen frame stays opaque wherever the scene was.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::BindVertexArray(quad.vao);

    for (const UiElement& e : elements) {
      const GameObject& o = *e.object;
      set_clip(e.clip);
      const Button* button = owning_button(o);
      const bool disabled_look = drawn_disabled(o, button);
      // `disabled` is the palette's colour for this part of the control.
      auto look = [&](Color c, Color disabled) {
        if (disabled_look) return Color{disabled.r, disabled.g, disabled.b, c.a * disabled.a};
        if (button && button->pressed()) c = darker(c, 0.8f);
        return c;
      };
      if (const Panel* panel = o.get<Panel>()) {
        Quad q;
        q.box = e.box;
        q.fill = look(panel->color, kDisabledPalette.fill);
        q.radius = panel->radius;
        q.border = panel->border;
        q.border_color = look(panel->border_color, kDisabledPalette.border);
        draw_quad(q);
      }
      if (const Image* image = o.get<Image>()) {
        Quad q;
        q.box = e.box;
        q.fill = look(image->color, kDisabledPalette.picture);
        q.texture = &picture_texture(shown_picture(*image));
        draw_quad(q);
      }
      if (const Toggle* toggle = o.get<Toggle>()) draw_toggle(*toggle, e.box);
      if (const TextInput* input = o.get<TextInput>()) {
        draw_text_input(*input, e.box, overlay, e.clip);
        set_clip(e.clip);
      }
      if (const Text* text = o.get<Text>())
        draw_text(tr(text->text), text->size * e.scale, look(text->color, kDisabledPalette.text), text->align, text->wrap,
                  e.box, 0,
                  text->bold, text->ellipsis);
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
    // A row 60 high gets a box of 48, centred, and a tick of 24 inside a margin of 12.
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
      for (std::size_t i = 0; i < code_point_count(input.text); ++i) shown += "•";
    const float padding = 16;
    // The text stays inside the field; while typing, a text longer than the
    // field slides left so that the caret and what is composed stay in view.
    const Box inner{box.x0 + padding, box.y0, box.x1 - padding, box.y1};
    set_clip(inner.intersect(clip));
    if (shown.empty() && !editing && !input.placeholder.empty()) {
      draw_text(tr(input.placeholder), input.size, {0.55f, 0.55f, 0.6f, 1}, TextAlign::left, false, box, padding, false,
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
    draw_text(tr("広告 ・ ローカル広告ネットワーク"), text_size, {0.35f, 0.35f, 0.4f, 1}, TextAlign::center, false, strip);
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
    draw_text(tr("広告"), 26, {1, 1, 1, 0.9f}, TextAlign::center, false, l.label);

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
    draw_text(tr("サンプル広告"), 52, {0.2f, 0.2f, 0.25f, 1}, TextAlign::center, false, picture.box);
    const Box line{l.card.x0, l.card.y0 + pad, l.card.x1, picture.box.y0 - pad / 2};
    draw_text(tr(rewarded ? "動画を最後まで見ると報酬がもらえます" : "ローカル広告ネットワークの見本です"), 26,
              {0.25f, 0.25f, 0.3f, 1}, TextAlign::center, true, line, pad / 2);

    std::string status;
    if (rewarded)
      status = shown.rewarded ? "報酬を獲得しました" : "あと " + std::to_string(shown.seconds_to_reward) + " 秒で報酬";
    else
      status = shown.close_offered ? "右上の × で閉じられます" : "まもなく閉じられます";
    draw_text(tr(status), 30, {0.92f, 0.92f, 0.95f, 1}, TextAlign::center, false, l.status);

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

  // Relies on the state draw_ui() leaves, so it must follow it in the same frame. The banner goes
  // first so that a full-screen ad covers it.
  void draw_ads(const AdScreen& screen) {
    if (screen.banner) draw_banner(*screen.banner, screen.banner_position);
    if (screen.shown) draw_shown_ad(*screen.shown);
  }

  // Runs every 60 frames, so a text goes 241 to 300 frames after its last use. `frame` is not
  // behind `last_used`, so the unsigned difference cannot wrap.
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
  // Comes before Impl exists, because Impl's destructor calls GL and must not run without the
  // functions loaded.
  if (!gl::load_functions(error)) return nullptr;
  auto impl = std::make_unique<Impl>(log, pictures);
  if (!impl->init(error)) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

long Renderer::scene_pixels_drawn() const { return impl_->meshes.redrawn_pixels(); }

void Renderer::draw(Engine& engine, const std::vector<UiElement>& ui, const CanvasView& view, Vec2 pixels,
                    const UiOverlay& overlay) {
  Impl& r = *impl_;
  ++r.frame;
  r.canvas = view;
  gl::Viewport(0, 0, static_cast<GLsizei>(pixels.x), static_cast<GLsizei>(pixels.y));
  // The scene goes through its own target to be smoothed; the UI is drawn
  // straight into the caller's framebuffer over it.
  GLint out = 0;
  gl::GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &out);
  if (MeshPass::shown_camera(engine)) {
    const bool kept = r.target.begin(pixels);
    r.meshes.draw(engine, pixels, [&r](const std::string& name) { return r.picture_texture(name).id; }, kept);
    r.target.finish(static_cast<GLuint>(out), r.meshes);
  } else {
    // A screen of UI alone (the lobby) needs no scene buffers: 7 MB at 720 x 1280.
    r.target.release();
    r.meshes.forget();
    gl::ClearColor(0.2f, 0.2f, 0.22f, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
  }
  r.engine = &engine;
  r.draw_ui(ui, overlay);
  r.draw_ads(engine.ads().screen());
  if (r.frame % 60 == 0) r.forget_idle_textures();
}

}  // namespace pm
