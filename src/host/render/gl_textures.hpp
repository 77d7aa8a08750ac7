#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace fieldops {

class World;

// The GL textures of content/textures, shared by everything that draws them (the sky, the UI's pictures): each
// PNG is uploaded the first time it is asked for, with its mipmaps, filtered linearly and clamped at its edges,
// and kept until the cache goes. A texture that is missing or bad is 0 (the mesh library says why, once) and is
// not asked for again. Install it with world.install<GlTextures>(textures) before the renderer and the UI;
// needs the GL context current for its whole life.
class GlTextures {
public:
    explicit GlTextures(World& world) : world_(&world) {}
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;
    ~GlTextures();

    // The texture's GL name, or 0. Once uploaded, a lookup that allocates nothing.
    GLuint texture(std::string_view name);

    std::size_t uploads() const { return uploads_; } // textures sent to the GPU so far

private:
    World* world_;
    std::map<std::string, GLuint, std::less<>> names_;
    std::size_t uploads_ = 0;
};

} // namespace fieldops
