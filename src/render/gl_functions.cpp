/*
 * Defines the function pointers that the header's list declares, null at first, and fills them in
 * list order from SDL, stopping at the first name that yields no address.
 */
#include "render/gl_functions.h"

#include <SDL.h>

namespace pm::gl {

#define PM_GL_DEFINE(type, name) type name = nullptr;
PM_GL_FUNCTIONS(PM_GL_DEFINE)
#undef PM_GL_DEFINE

bool load_functions(std::string& error) {
// On failure the pointers earlier in the list are already set, while the missing one is null and
// later ones keep their former value.
#define PM_GL_LOAD(type, name)                                                 \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));            \
  if (!name) {                                                                 \
    error = "OpenGL function gl" #name " is not available";                    \
    return false;                                                              \
  }
  PM_GL_FUNCTIONS(PM_GL_LOAD)
#undef PM_GL_LOAD
  return true;
}

}  // namespace pm::gl
