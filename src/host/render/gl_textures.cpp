/*
 * Turns a named picture from the world's mesh library into a mipmapped GL texture on the first
 * request and answers later requests from a map. The destructor deletes the textures the map
 * holds, so it needs the same GL context current.
 */
#include "host/render/gl_textures.hpp"

#include "host/core/world.hpp"
#include "host/mesh/mesh_library.hpp"

namespace fieldops {

GlTextures::~GlTextures() {
    for (const auto& [name, id] : names_)
        if (id != 0) glDeleteTextures(1, &id);
}

GLuint GlTextures::texture(std::string_view name) {
    if (const auto it = names_.find(name); it != names_.end()) return it->second;
    // The entry is made before the load and starts at 0, so the early return below leaves a
    // remembered 0; otherwise glGenTextures writes the name straight into the map.
    GLuint& id = names_[std::string(name)];
    const ImageData* image = MeshLibrary::of(*world_).texture(name, world_->log());
    if (image == nullptr || image->width <= 0 || image->height <= 0) return id;
    // Whoever draws next finds the binding it left.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    ++uploads_;
    return id;
}

} // namespace fieldops
