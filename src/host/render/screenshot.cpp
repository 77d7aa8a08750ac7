#include "host/render/screenshot.hpp"

#include <GLES3/gl3.h>

// The one implementation of the PNG writer in the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace fieldops {

namespace {

constexpr int kChannels = 4; // RGBA, as glReadPixels gives it on every GL

} // namespace

bool write_screenshot(const std::filesystem::path& file, ScreenSize size, std::string& error) {
    if (size.width <= 0 || size.height <= 0) {
        error = "cannot write " + file.string() + ": the window has no pixels";
        return false;
    }
    const auto row = static_cast<std::size_t>(size.width) * kChannels;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(size.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "cannot write " + file.string() + ": reading the frame failed (GL error " + std::to_string(e) + ")";
        return false;
    }
    // GL's first row is the bottom one; a PNG's is the top.
    std::vector<std::uint8_t> swap(row);
    for (int top = 0, bottom = size.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = pixels.data() + static_cast<std::size_t>(top) * row;
        std::uint8_t* b = pixels.data() + static_cast<std::size_t>(bottom) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The frame is opaque whatever the clear left in alpha.
    for (std::size_t i = kChannels - 1; i < pixels.size(); i += kChannels) pixels[i] = 0xFF;
    if (stbi_write_png(file.string().c_str(), size.width, size.height, kChannels, pixels.data(),
                       static_cast<int>(row)) == 0) {
        error = "cannot write " + file.string() + ": the file could not be written";
        return false;
    }
    return true;
}

} // namespace fieldops
