#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

inline constexpr int kMaxImageSide = 8192; // px, either side of a texture

// Pixels top row first, four bytes each: red, green, blue, alpha.
struct ImageData {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// A PNG file as RGBA8 whatever its own format. Nothing, and a one-line reason in error, for a file that cannot
// be read, is not a PNG, or is larger than kMaxImageSide a side.
std::optional<ImageData> read_png_file(const std::filesystem::path& file, std::string& error);
std::optional<ImageData> parse_png(std::string_view bytes, std::string& error);

} // namespace fieldops
