/*
 * Turns shader bodies into a linked program, stopping at the first step that fails and handing
 * back the driver's log, and also creates textures. A program must be built before its uniforms
 * are looked up, with a GL context current throughout, destruction included.
 */
#include "render/gl_program.h"

#include <vector>

namespace pm::gl {

namespace {
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint shader = CreateShader(kind);
  const char* text = source.c_str();
  ShaderSource(shader, 1, &text, nullptr);
  CompileShader(shader);
  GLint ok = 0;
  GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so a reported log length of 0 still gives an empty, terminated
    // string.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    DeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

GLint Program::uniform(std::string_view name) {
  auto it = uniforms_.find(name);
  if (it == uniforms_.end()) {
    std::string key(name);
    // A name the program lacks is kept as -1, which GL ignores when a value is set.
    it = uniforms_.emplace(key, GetUniformLocation(id_, key.c_str())).first;
  }
  return it->second;
}

Program::~Program() {
  if (id_) DeleteProgram(id_);
}

bool Program::build(const char* vertex_body, const char* fragment_body,
                    std::initializer_list<const char*> attributes, bool es, std::string& error) {
  // ES gives fragment shaders mediump ints by default and vertex shaders highp;
  // a uniform that both read must agree, or WebGL refuses to link.
  const std::string head =
      es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  GLuint vs = compile(GL_VERTEX_SHADER, head + vertex_body, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, head + fragment_body, error);
  if (!fs) {
    DeleteShader(vs);
    return false;
  }
  id_ = CreateProgram();
  AttachShader(id_, vs);
  AttachShader(id_, fs);
  GLuint location = 0;
  // Bindings take effect only at linking, so they must come before LinkProgram; the third name
  // gets location 2.
  for (const char* name : attributes) BindAttribLocation(id_, location++, name);
  LinkProgram(id_);
  // While attached, the shaders are only marked for deletion; they go when the program does.
  DeleteShader(vs);
  DeleteShader(fs);
  GLint ok = 0;
  GetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    GetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = std::string("shader program: ") + log;
    return false;
  }
  return true;
}

GLuint rgba_texture(GLsizei w, GLsizei h, const void* pixels, GLint filter) {
  GLuint id = 0;
  GenTextures(1, &id);
  BindTexture(GL_TEXTURE_2D, id);
  PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // The default minifying filter needs mipmaps, and only level 0 is uploaded, so without this the
  // texture would be incomplete; pass GL_NEAREST or GL_LINEAR.
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

}  // namespace pm::gl
