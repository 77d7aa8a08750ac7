#include "host/mesh/image_file.hpp"

#include "host/core/file_read.hpp"
#include "host/core/format.hpp"

#include <stb_image.h>

#include <cstring>
#include <memory>

namespace fieldops {

namespace {
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr int kRgbaChannels = 4;

constexpr std::size_t kChunkHeaderBytes = 8; // a chunk's length and type, before its data
constexpr std::size_t kChunkCrcBytes = 4;    // after it

// stb's reason may hold bytes of the file itself (an unknown chunk's name).
std::string damaged() { return "damaged PNG: " + quoted_text(stbi_failure_reason()); }

// What stb would trip on before it reads a pixel: a chunk claiming more than the file holds (stb sizes its
// buffers by the claim), or an empty first IDAT (stb copies it into a buffer it has not made yet). Empty when
// neither is there.
std::string chunk_problem(std::string_view bytes) {
    std::size_t at = kPngSignature.size();
    bool data_seen = false;
    // A header with nothing after it is still a claim stb acts on.
    while (bytes.size() - at >= kChunkHeaderBytes) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::size_t length = std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
        const std::string_view type = bytes.substr(at + 4, 4);
        if (length > bytes.size() - at - kChunkHeaderBytes) return "a chunk runs past the end of the file";
        if (type == "IDAT" && length == 0 && !data_seen) return "an empty IDAT chunk before the image data";
        data_seen = data_seen || type == "IDAT";
        if (type == "IEND" || bytes.size() - at - kChunkHeaderBytes - length < kChunkCrcBytes) break;
        at += kChunkHeaderBytes + length + kChunkCrcBytes;
    }
    return {};
}
} // namespace

std::optional<ImageData> parse_png(std::string_view bytes, std::string& error) {
    error.clear();
    if (!bytes.starts_with(kPngSignature)) {
        error = "not a PNG file";
        return std::nullopt;
    }
    if (bytes.size() > kMaxReadFileBytes) {
        error = "larger than " + std::to_string(kMaxReadFileBytes / kBytesPerMiB) + " MiB";
        return std::nullopt;
    }
    if (std::string why = chunk_problem(bytes); !why.empty()) {
        error = "damaged PNG: " + why;
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header first: a picture too large is refused before its pixels are given memory.
    if (stbi_info_from_memory(data, size, &width, &height, &channels) == 0) {
        error = damaged();
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = std::to_string(width) + " x " + std::to_string(height) + " px is larger than " +
                std::to_string(kMaxImageSide) + " px a side";
        return std::nullopt;
    }
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data, size, &width, &height, &channels, kRgbaChannels), &stbi_image_free);
    if (!pixels) {
        error = damaged();
        return std::nullopt;
    }
    ImageData image{.width = width, .height = height, .rgba = {}};
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kRgbaChannels);
    std::memcpy(image.rgba.data(), pixels.get(), image.rgba.size());
    return image;
}

std::optional<ImageData> read_png_file(const std::filesystem::path& file, std::string& error) {
    std::optional<std::string> bytes = read_whole_file(file, error);
    if (!bytes) return std::nullopt;
    return parse_png(*bytes, error);
}

} // namespace fieldops
