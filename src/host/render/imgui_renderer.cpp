/*
 * Draws Dear ImGui's draw lists with GL, using one shader program, one vertex array and a pair of
 * growing buffers. The constructor builds these, and build_font_texture() uploads the font atlas
 * and hands its GL name back to ImGui as the texture id that draw commands later carry. Each
 * draw() saves the GL state it is about to change, packs the lists end to end into the two
 * buffers, replays their commands with a scissor box each, and restores the state. The walk that
 * draws must therefore step through the lists in the same order and by the same sizes as the one
 * that uploads.
 */
#include "host/render/imgui_renderer.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

namespace fieldops {

namespace {

constexpr std::string_view kVertexBody = R"(
uniform mat4 u_projection;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// The texture is multiplied by the vertex colour, so a white texel gives the plain colour, and a
// glyph from the atlas, white with its coverage in alpha, is tinted by it.
constexpr std::string_view kFragmentBody = R"(
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

// These three must equal the layout locations written in kVertexBody; nothing looks them up by
// name.
constexpr GLuint kPositionAttrib = 0;
constexpr GLuint kUvAttrib = 1;
constexpr GLuint kColorAttrib = 2;
constexpr std::size_t kFirstBufferBytes = std::size_t{64} * 1024; // enough for a menu's lists: most runs never grow
// ImDrawIdx can be set to 16 or 32 bits when ImGui is configured, so the GL type follows its size.
constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

// GL takes offsets into the bound buffer as pointers.
const void* byte_offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); // NOLINT(performance-no-int-to-ptr)
}

// Records the vertex layout, starting at the given byte of the vertex buffer, in the bound vertex
// array. glVertexAttribPointer captures whichever GL_ARRAY_BUFFER is bound at the call, so vao_
// and vertex_buffer_ must both be bound first.
void point_attributes(std::size_t vertex_byte_offset) {
    constexpr auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glVertexAttribPointer(kPositionAttrib, 2, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(vertex_byte_offset + offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(kUvAttrib, 2, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(vertex_byte_offset + offsetof(ImDrawVert, uv)));
    // GL_TRUE normalises the four colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          byte_offset(vertex_byte_offset + offsetof(ImDrawVert, col)));
}

// What draw() changes and puts back.
struct SavedState {
    GLint program = 0, vertex_array = 0, array_buffer = 0, texture = 0, active_texture = 0;
    GLint viewport[4] = {};
    GLint scissor_box[4] = {};
    GLint blend_src_rgb = 0, blend_dst_rgb = 0, blend_src_alpha = 0, blend_dst_alpha = 0;
    GLint blend_eq_rgb = 0, blend_eq_alpha = 0;
    GLboolean blend = GL_FALSE, cull = GL_FALSE, depth = GL_FALSE, scissor = GL_FALSE;

    // The active unit is read before switching to unit 0, because the texture binding belongs to a
    // unit and draw() binds its textures on unit 0.
    void save() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor_box);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend_src_rgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend_dst_rgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_src_alpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_dst_alpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blend_eq_rgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blend_eq_alpha);
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
        depth = glIsEnabled(GL_DEPTH_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    static void set(GLenum cap, GLboolean on) {
        if (on == GL_TRUE) glEnable(cap);
        else glDisable(cap);
    }
    // The texture goes back while unit 0 is still active, since that is where save() read it; only
    // then is the caller's unit selected again. The index buffer binding needs no field of its
    // own, as it returns with the vertex array.
    void restore() const {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vertex_array));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array_buffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(active_texture));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
        glBlendEquationSeparate(static_cast<GLenum>(blend_eq_rgb), static_cast<GLenum>(blend_eq_alpha));
        glBlendFuncSeparate(static_cast<GLenum>(blend_src_rgb), static_cast<GLenum>(blend_dst_rgb),
                            static_cast<GLenum>(blend_src_alpha), static_cast<GLenum>(blend_dst_alpha));
        set(GL_BLEND, blend);
        set(GL_CULL_FACE, cull);
        set(GL_DEPTH_TEST, depth);
        set(GL_SCISSOR_TEST, scissor);
    }
};

} // namespace

// When the program does not build, this returns before making any buffer, and draw() then does
// nothing. Otherwise the buffers get their first storage here through reserve().
ImguiRenderer::ImguiRenderer(GlApi api, std::string& error) {
    program_ = GlProgram::build(api, kVertexBody, kFragmentBody, error);
    if (!program_) return;
    projection_uniform_ = program_.uniform("u_projection");
    texture_uniform_ = program_.uniform("u_texture");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertex_buffer_);
    glGenBuffers(1, &index_buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_); // kept by the vertex array
    glEnableVertexAttribArray(kPositionAttrib);
    glEnableVertexAttribArray(kUvAttrib);
    glEnableVertexAttribArray(kColorAttrib);
    // Unbound before anything else can bind an index buffer, which would replace the one vao_ has
    // just recorded.
    glBindVertexArray(0);
    reserve(kFirstBufferBytes, kFirstBufferBytes);
}

ImguiRenderer::~ImguiRenderer() {
    if (font_texture_ != 0) glDeleteTextures(1, &font_texture_);
    if (index_buffer_ != 0) glDeleteBuffers(1, &index_buffer_);
    if (vertex_buffer_ != 0) glDeleteBuffers(1, &vertex_buffer_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

// Can be called again after the fonts change: the same texture name is refilled, so ids already
// given out stay valid. The pixels belong to the atlas and must be uploaded before ClearTexData()
// frees them.
void ImguiRenderer::build_font_texture(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    if (font_texture_ == 0) glGenTextures(1, &font_texture_);
    glBindTexture(GL_TEXTURE_2D, font_texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // The library's texture ids are pointers; ours carry GL texture names.
    atlas.SetTexID(
        reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font_texture_))); // NOLINT(performance-no-int-to-ptr)
    // The pixels live on in the texture; the atlas keeps only what it needs to lay text out.
    atlas.ClearTexData();
}

// Makes both buffers at least this large and never shrinks them. glBufferData replaces the storage
// and drops its contents, so this must run before a frame's data is written. It can leave vertex
// array 0 bound, which is why draw() binds vao_ afterwards.
void ImguiRenderer::reserve(std::size_t vertex_bytes, std::size_t index_bytes) {
    // Doubling keeps the number of regrowths to a handful over a run, whatever the UI grows to.
    if (vertex_bytes > vertex_capacity_) {
        // From a capacity of 65536 bytes, a request for 150000 doubles to 131072 and then to
        // 262144.
        std::size_t size = std::max(vertex_capacity_, kFirstBufferBytes);
        while (size < vertex_bytes) size *= 2;
        glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
        vertex_capacity_ = size;
    }
    if (index_bytes > index_capacity_) {
        std::size_t size = std::max(index_capacity_, kFirstBufferBytes);
        while (size < index_bytes) size *= 2;
        // The index buffer binding is part of the vertex array, so binding vao_ is what makes the
        // next call resize index_buffer_.
        glBindVertexArray(vao_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
        glBindVertexArray(0);
        index_capacity_ = size;
    }
}

void ImguiRenderer::draw(const ImDrawData& data, ScreenSize framebuffer) {
    // Leaves before any GL state is touched when there is nothing to draw or no area to draw on,
    // such as a window of zero size.
    if (!program_ || data.CmdListsCount == 0 || framebuffer.width <= 0 || framebuffer.height <= 0) return;
    SavedState saved;
    saved.save();

    // Every list goes into the two buffers at once, each at its own offset.
    std::size_t vertex_bytes = 0;
    std::size_t index_bytes = 0;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        vertex_bytes += static_cast<std::size_t>(data.CmdLists[i]->VtxBuffer.Size) * sizeof(ImDrawVert);
        index_bytes += static_cast<std::size_t>(data.CmdLists[i]->IdxBuffer.Size) * sizeof(ImDrawIdx);
    }
    reserve(vertex_bytes, index_bytes);

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    {
        std::size_t v = 0;
        std::size_t ix = 0;
        for (int i = 0; i < data.CmdListsCount; ++i) {
            const ImDrawList& list = *data.CmdLists[i];
            const auto vb = static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert);
            const auto ib = static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(v), static_cast<GLsizeiptr>(vb),
                            list.VtxBuffer.Data);
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(ix), static_cast<GLsizeiptr>(ib),
                            list.IdxBuffer.Data);
            v += vb;
            ix += ib;
        }
    }

    // Kept as a lambda because a draw list may ask for this state again partway through, after a
    // callback of its own has changed it.
    const auto set_up = [&] {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Alpha has its own source factor so that drawing over an opaque picture keeps it opaque:
        // alpha 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glViewport(0, 0, framebuffer.width, framebuffer.height);
        glUseProgram(program_.id());
        // Display space (DisplayPos to DisplayPos + DisplaySize, y down) onto clip space, y up.
        const float l = data.DisplayPos.x;
        const float r = data.DisplayPos.x + data.DisplaySize.x;
        const float t = data.DisplayPos.y;
        const float b = data.DisplayPos.y + data.DisplaySize.y;
        // Column-major. For a display at (0, 0) of 800 by 600, x becomes x / 400 - 1 and y becomes
        // 1 - y / 300, so (0, 0) lands on (-1, 1), the top left, and (800, 600) on (1, -1).
        const float projection[16] = {2.0f / (r - l), 0.0f, 0.0f, 0.0f,  0.0f, 2.0f / (t - b),    0.0f,
                                      0.0f,           0.0f, 0.0f, -1.0f, 0.0f, (r + l) / (l - r), (t + b) / (b - t),
                                      0.0f,           1.0f};
        glUniformMatrix4fv(projection_uniform_, 1, GL_FALSE, projection);
        glUniform1i(texture_uniform_, 0);
        glActiveTexture(GL_TEXTURE0);
    };
    set_up();

    const ImVec2 origin = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    std::size_t list_vertex_bytes = 0;
    std::size_t list_index_bytes = 0;
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        // No real offset has this value, so the first drawn command of each list sets the
        // attributes.
        std::size_t pointed_at = ~std::size_t{0};
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must
                // be compared and never called.
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) set_up();
                else cmd.UserCallback(&list, &cmd);
                // A callback may have changed the attribute pointers, so the next command sets
                // them again.
                pointed_at = ~std::size_t{0};
                continue;
            }
            // Clip rectangles come in display coordinates; taking off the origin and multiplying
            // by the scale gives framebuffer pixels. At scale 2 with origin 0, an edge at 50 falls
            // on pixel 100.
            const float x0 = (cmd.ClipRect.x - origin.x) * scale.x;
            const float y0 = (cmd.ClipRect.y - origin.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - origin.x) * scale.x;
            const float y1 = (cmd.ClipRect.w - origin.y) * scale.y;
            // An empty box shows nothing, and a negative width or height would be a GL error in
            // glScissor.
            if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
            // GL measures the box from the bottom left, while y runs down here. In a framebuffer
            // 600 high, a clip from y 100 to 150 starts at 600 - 150 = 450 and is 50 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(framebuffer.height) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            // Indices count from the command's own first vertex, so the attributes are moved there
            // instead of changing the indices. With 20-byte vertices, a list starting at byte 2000
            // and a VtxOffset of 10 give 2200.
            const std::size_t base = list_vertex_bytes + cmd.VtxOffset * sizeof(ImDrawVert);
            if (base != pointed_at) {
                point_attributes(base);
                pointed_at = base;
            }
            // Undoes the cast made in build_font_texture(): the id is a GL texture name carried in
            // a pointer and is never dereferenced.
            const auto texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
            glBindTexture(GL_TEXTURE_2D, texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                           byte_offset(list_index_bytes + cmd.IdxOffset * sizeof(ImDrawIdx)));
        }
        // Advances by the whole list, even if some of its commands were skipped, to match where
        // the upload loop put the next one.
        list_vertex_bytes += static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert);
        list_index_bytes += static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx);
    }
    saved.restore();
}

} // namespace fieldops
