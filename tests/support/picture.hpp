#pragma once

#include "host/mesh/image_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fieldops::testing {

// A PNG the game wrote, read back through the game's own image reader: RGBA, top row first.
struct Picture {
    ImageData image;

    int width() const { return image.width; }
    int height() const { return image.height; }
    const std::uint8_t* at(int x, int y) const {
        return image.rgba.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    }
    std::array<int, 3> rgb(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return {p[0], p[1], p[2]};
    }
    // The spread of brightness over the picture, 0 to 255: near 0 for a blank or one-colour picture.
    double brightness_spread() const {
        double sum = 0, sum_squares = 0;
        const std::size_t n = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = image.rgba.data() + i * 4;
            const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += luma;
            sum_squares += luma * luma;
        }
        const double mean = sum / static_cast<double>(n);
        return std::sqrt(std::max(0.0, sum_squares / static_cast<double>(n) - mean * mean));
    }
};

// Fails the calling test, and gives nothing, where the file is not a readable PNG.
inline std::optional<Picture> read_picture(const std::filesystem::path& file) {
    std::string error;
    std::optional<ImageData> image = read_png_file(file, error);
    EXPECT_TRUE(image) << file << ": " << error;
    if (!image) return std::nullopt;
    return Picture{std::move(*image)};
}

} // namespace fieldops::testing
