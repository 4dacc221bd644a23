// WebGL 2 cannot map buffers. These two calls of OpenGL ES 3 report that a mapping
// failed, which the GLES 3 backend answers by writing the data with glBufferSubData.
// (Emscripten's own emulation copies the whole range and warns on every frame for the
// backend's unsynchronised mappings.)
#include <GLES3/gl3.h>

extern "C" {

void* glMapBufferRange(GLenum, GLintptr, GLsizeiptr, GLbitfield) { return nullptr; }

GLboolean glUnmapBuffer(GLenum) { return GL_FALSE; }

}
