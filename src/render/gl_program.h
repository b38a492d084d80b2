// Compiling and linking the renderer's shader programs. Shader bodies are
// written once in the language common to GLSL 3.30 and GLSL ES 3.00; the
// version line is chosen for the context at hand.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "render/gl_functions.h"

namespace pm::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Attribute names are bound to locations 0, 1, ... in order.
  bool build(const char* vertex_body, const char* fragment_body, std::initializer_list<const char*> attributes,
             bool es, std::string& error);
  void use() const { UseProgram(id_); }
  // The location of uniform `name`, asked of the driver once and kept.
  GLint uniform(std::string_view name);

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint, std::less<>> uniforms_;
};

// A new RGBA8 texture of w x h, clamped at its edges, from `pixels` (rows of
// bytes, any alignment) or left undefined when null.
GLuint rgba_texture(GLsizei w, GLsizei h, const void* pixels, GLint filter);

}  // namespace pm::gl
