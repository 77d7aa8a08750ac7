/*
 * Turns two shader bodies into one linked program, or into an empty one with a one-line error.
 * build() compiles the vertex shader, then the fragment shader, then links; the first failure
 * stops it and frees what was made so far. All of this needs a current GL context.
 */
#include "host/render/gl_program.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace fieldops {

namespace {

constexpr std::size_t kMaxLogChars = 600; // enough for the first errors; a log line, not a dump

std::string info_log(GLuint object, bool is_program) {
    GLint length = 0;
    if (is_program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing zero in length and reports 0 when there is no log; the one zeroed char
    // then still reads as an empty string.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (is_program) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string s(text.data());
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    if (s.size() > kMaxLogChars) s.resize(kMaxLogChars);
    return s;
}

GLuint compile(GLenum kind, GlApi api, std::string_view body, std::string& error) {
    const std::string source = std::string(shader_preamble(api)) + std::string(body);
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(kind);
    // GL copies the source, so the local string may go when this returns.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + info_log(shader, false);
    glDeleteShader(shader);
    return 0;
}

} // namespace

std::string_view shader_preamble(GlApi api) {
    // GLSL wants #version ahead of any other directive, so this goes before a body that opens with
    // a #define.
    return api == GlApi::Gles3 ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // The old program moves into other and is deleted with it; assigning to itself changes
    // nothing.
    std::swap(id_, other.id_);
    return *this;
}

GlProgram::~GlProgram() {
    if (id_ != 0) glDeleteProgram(id_);
}

GlProgram GlProgram::build(GlApi api, std::string_view vertex_body, std::string_view fragment_body,
                           std::string& error) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, api, vertex_body, error);
    if (vertex == 0) return {};
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, api, fragment_body, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return {};
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + info_log(program, true);
        glDeleteProgram(program);
        return {};
    }
    return GlProgram(program);
}

} // namespace fieldops
