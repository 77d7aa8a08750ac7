/*
 * Reads the current framebuffer's pixels and turns the rows over in place, so no second picture
 * buffer is needed.
 */
#include "host/render/framebuffer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

namespace fieldops {

namespace {
constexpr std::size_t kBytesPerPixel = 4; // RGBA
}

std::vector<std::uint8_t> read_framebuffer(ScreenSize size) {
    // An empty size gives an empty picture, and height - 1 below cannot wrap round.
    if (size.width <= 0 || size.height <= 0) return {};
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    const std::size_t row = width * kBytesPerPixel;
    std::vector<std::uint8_t> pixels(row * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // With 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
    for (std::size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row));
    return pixels;
}

} // namespace fieldops
