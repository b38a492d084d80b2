// The OpenGL entry points the renderer uses, loaded at run time through SDL
// so nothing links libGL directly. Only the renderer's own files include this.
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace pm::gl {

// The single list behind three expansions: the extern declarations below, the null definitions and
// the loading code in gl_functions.cpp. X receives the pointer type and the name without its "gl"
// prefix, which the loader puts back: X(PFNGLCLEARPROC, Clear) becomes a variable Clear of that
// type, filled from "glClear". A new entry point therefore needs just one line here, but its type
// must match its name, as the loader casts the address without checking. Every entry is mandatory,
// since one missing address makes load_functions fail. Each line but the last needs its trailing
// backslash.
#define PM_GL_FUNCTIONS(X)                                                                              \
  X(PFNGLGETSTRINGPROC, GetString)                                                                      \
  X(PFNGLGETERRORPROC, GetError)                                                                        \
  X(PFNGLFINISHPROC, Finish)                                                                            \
  X(PFNGLFENCESYNCPROC, FenceSync)                                                                      \
  X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                                            \
  X(PFNGLDELETESYNCPROC, DeleteSync)                                                                    \
  X(PFNGLFRONTFACEPROC, FrontFace)                                                                      \
  X(PFNGLCULLFACEPROC, CullFace)                                                                        \
  X(PFNGLENABLEPROC, Enable)                                                                            \
  X(PFNGLDISABLEPROC, Disable)                                                                          \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                      \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                                                      \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                      \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                                    \
  X(PFNGLCLEARPROC, Clear)                                                                              \
  X(PFNGLVIEWPORTPROC, Viewport)                                                                        \
  X(PFNGLSCISSORPROC, Scissor)                                                                          \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                  \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                                    \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                    \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                              \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                    \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                                    \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                          \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                    \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                          \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                  \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                          \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                    \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                                              \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                                                  \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                                  \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                  \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                                                    \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                          \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                            \
  X(PFNGLCREATESHADERPROC, CreateShader)                                                                \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                                                \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                                              \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                  \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                        \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                              \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                              \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                                                \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                    \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                  \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                      \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                    \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                    \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                      \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                      \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                      \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                      \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                      \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                                        \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                        \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                                  \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                            \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                  \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                              \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                    \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                              \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                          \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                    \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                          \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                            \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                        \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                  \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                        \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                  \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)

// Declares without defining, so that many source files can include this header and still share one
// set of pointers; the definitions in gl_functions.cpp expand the same list and so cannot differ
// in type or name. The variables live in pm::gl, which is why code in that namespace writes
// CreateShader(kind) and code in pm writes gl::Clear(mask): both are calls through a pointer, not
// to a linked function.
#define PM_GL_DECLARE(type, name) extern type name;
// No semicolon follows because each expansion brings its own. The pointers start out null, so
// load_functions has to succeed before anything calls through them; a call made earlier would go
// through a null pointer. They are plain globals, one set for the whole process, and loading again
// overwrites them for every user at once. The helper macro is dropped right after use, while
// PM_GL_FUNCTIONS stays defined because gl_functions.cpp expands it again.
PM_GL_FUNCTIONS(PM_GL_DECLARE)
#undef PM_GL_DECLARE

// Loads every entry point from the current context; false with the first
// missing name in `error`.
bool load_functions(std::string& error);

}  // namespace pm::gl
