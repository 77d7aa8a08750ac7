#pragma once

#include "host/platform/sdl_window.hpp"

#include <GLES3/gl3.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace fieldops {

// A linked GL shader program, deleted with its owner. Shader bodies are written in GLSL ES 3.00 without a
// version line; the program adds the line the context needs, so one source serves GLES and desktop GL.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    // Compiles and links; on failure returns an empty program and sets error to the compiler's first lines.
    static GlProgram build(GlApi api, std::string_view vertex_body, std::string_view fragment_body, std::string& error);

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    explicit GlProgram(GLuint id) : id_(id) {}
    GLuint id_ = 0;
};

// A byte offset into the bound buffer, in the pointer GL's vertex and index calls take it as.
inline const void* gl_offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes); // NOLINT(performance-no-int-to-ptr): GL's own convention
}

// The version line (and default precision for GLES) a shader body needs on this context.
std::string_view shader_preamble(GlApi api);

} // namespace fieldops
