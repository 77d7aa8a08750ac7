#pragma once

#include "host/platform/platform.hpp"
#include "host/platform/sdl_window.hpp"
#include "host/render/gl_program.hpp"

#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

struct ImDrawData;
struct ImFontAtlas;

namespace fieldops {

// Draws the UI library's draw lists over whatever the frame already holds, with one program and one vertex
// array. The buffers grow only when a frame needs more than any frame before it and are kept, so a steady
// UI uploads into the same storage every frame and allocates nothing. A texture id is a GL texture name.
// Needs the window's context current for its whole life.
class ImguiRenderer {
public:
    // On failure (a shader that does not build) the renderer is empty and error says why.
    ImguiRenderer(GlApi api, std::string& error);
    ImguiRenderer(const ImguiRenderer&) = delete;
    ImguiRenderer& operator=(const ImguiRenderer&) = delete;
    ~ImguiRenderer();

    explicit operator bool() const { return static_cast<bool>(program_); }

    // Uploads the atlas's pixels once and gives the atlas its texture id; call again only after adding fonts.
    void build_font_texture(ImFontAtlas& atlas);
    GLuint font_texture() const { return font_texture_; }

    // Draws one frame's lists into the current framebuffer of the given size. Leaves the GL state as found
    // for the enables, the program, the vertex array, the bound texture, the blend function and the viewport.
    void draw(const ImDrawData& data, ScreenSize framebuffer);

    // Bytes of vertex and index storage the buffers hold now (for tests: they only grow).
    std::size_t vertex_capacity() const { return vertex_capacity_; }
    std::size_t index_capacity() const { return index_capacity_; }

private:
    void reserve(std::size_t vertex_bytes, std::size_t index_bytes);

    GlProgram program_;
    GLint projection_uniform_ = -1;
    GLint texture_uniform_ = -1;
    GLuint vao_ = 0;
    GLuint vertex_buffer_ = 0;
    GLuint index_buffer_ = 0;
    GLuint font_texture_ = 0;
    std::size_t vertex_capacity_ = 0; // bytes
    std::size_t index_capacity_ = 0;  // bytes
};

} // namespace fieldops
