// A picture of any bytes, read as the game reads content/textures.
#include "host/mesh/image_file.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    std::string error;
    const std::optional<ImageData> image =
        parse_png(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!image) {
        // A refused picture must say why, in a single line; the trap turns a broken promise into a
        // crash the fuzzer reports.
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    // The sides are range-checked first, so the casts never see a negative; at four bytes a pixel,
    // a 2 x 3 picture must hold exactly 24.
    if (image->width <= 0 || image->width > kMaxImageSide || image->height <= 0 || image->height > kMaxImageSide ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
        __builtin_trap();
    return 0;
}
