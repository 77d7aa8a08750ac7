/*
 * Builds small PNG files in memory and checks the pixels, or the one-line reason, that parse_png
 * gives for them. The helpers stack: crc32 and be32 frame a chunk, and png strings chunks together
 * after the signature. The refusal cases cut or patch such a file at fixed offsets, so they depend
 * on the exact layout png writes. A bundled texture and a directory exercise read_png_file on
 * disk.
 */
#include "host/mesh/image_file.hpp"

#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace fieldops::testing {
namespace {

using ::testing::HasSubstr;

// The reflected CRC-32 that ends a PNG chunk, worked a bit at a time: the register starts as all
// ones and is inverted at the end.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a one is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The braces build the string from four chars, so zero bytes stay in: be32(13) is 0, 0, 0, 13.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone while the checksum covers kind and data; a chunk without data
// still takes 12 bytes.
std::string chunk(const std::string& kind, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + kind + data + be32(crc32(kind + data));
}

// A PNG of the given colour type whose rows the caller gives unfiltered, stored without compression.
std::string png(std::uint32_t width, std::uint32_t height, std::uint8_t color_type, const std::string& rows) {
    std::string raw;
    const std::size_t row_bytes = height == 0 ? 0 : rows.size() / height;
    // Each row starts with filter type 0, so two RGB pixels make 7 bytes.
    for (std::uint32_t y = 0; y < height; ++y) raw += '\0' + rows.substr(y * row_bytes, row_bytes);
    std::uint32_t a = 1, b = 0; // adler-32
    // b adds the a just updated, so the order of the two assignments matters.
    for (unsigned char ch : raw) a = (a + ch) % 65521, b = (b + a) % 65521;
    // A stored block gives its length in 16 bits, low byte first, then the complement of that
    // length.
    const auto len = static_cast<std::uint16_t>(raw.size());
    std::string zlib = "\x78\x01";
    zlib += '\x01';
    zlib += static_cast<char>(len & 0xFF);
    zlib += static_cast<char>(len >> 8);
    zlib += static_cast<char>(~len & 0xFF);
    zlib += static_cast<char>((~len >> 8) & 0xFF);
    zlib += raw + be32(b << 16 | a);
    const std::string header = be32(width) + be32(height) + std::string{'\x08', static_cast<char>(color_type), 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

TEST(ImageFile, ReadsAnyPngAsRgba) {
    // Two RGB pixels, red then blue, gain an opaque alpha; grey with alpha spreads to all three channels.
    std::string error;
    std::optional<ImageData> image = parse_png(png(2, 1, 2, std::string("\xFF\x00\x00\x00\x00\xFF", 6)), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    image = parse_png(png(1, 2, 4, std::string("\x40\x80\xC0\x10", 4)), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{64, 64, 64, 128, 192, 192, 192, 16}));

    // The bundled crosshair: an open, clear centre and white ticks, top row first.
    image = read_png_file(source_dir() / "content" / "textures" / "crosshair.png", error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->rgba.size(), 32u * 32u * 4u);
    // Four bytes a pixel, alpha last: (16, 8) reads byte (8 * 32 + 16) * 4 + 3 = 1091. The size
    // check above keeps it in range.
    const auto alpha = [&](int x, int y) { return image->rgba[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(16, 16), 0);
    EXPECT_EQ(alpha(16, 8), 230);
    EXPECT_EQ(alpha(0, 0), 0);
}

TEST(ImageFile, RefusesWhatIsNotAPngWithinLimits) {
    struct Case {
        const char* what;
        std::string bytes;
        // Looked for anywhere in the message, so a bare prefix leaves the rest of the wording
        // open.
        const char* error;
    };
    // Signature 8 bytes, IHDR 25, IDAT 30, IEND 12: 75 in all. Offset 33 is thus where the IDAT
    // chunk starts and 37 the byte after its length; dropping the last 20 takes IEND and both
    // checksums at the end of IDAT.
    const std::string good = png(2, 1, 2, std::string(6, '\x7F'));
    const Case cases[] = {
        {.what = "a GIF", .bytes = "GIF89a\x01\x00\x01\x00", .error = "not a PNG file"},
        {.what = "empty", .bytes = "", .error = "not a PNG file"},
        {.what = "truncated", .bytes = good.substr(0, 20), .error = "damaged PNG: "},
        {.what = "cut in its pixels", .bytes = good.substr(0, good.size() - 20), .error = "damaged PNG: "},
        {.what = "an unknown chunk whose name breaks the line",
         .bytes = good.substr(0, 33) + std::string("\0\0\0\0NG\n\x1a\0\0\0\0", 12) + good.substr(33),
         .error = "damaged PNG: \"NG\\n\\x1A PNG chunk not known\""},
        {.what = "a chunk claiming more than the file holds",
         .bytes = good.substr(0, 33) + "\x7F\xFF\xFF\xF0" + good.substr(37),
         .error = "damaged PNG: a chunk runs past the end of the file"},
        {.what = "a last chunk header claiming more",
         .bytes = good.substr(0, 33) + std::string("\x7F\xFF\xFF\xF0IDAT", 8),
         .error = "damaged PNG: a chunk runs past the end of the file"},
        {.what = "an empty first IDAT",
         .bytes = good.substr(0, 33) + std::string("\0\0\0\0IDAT\0\0\0\0", 12) + good.substr(33),
         .error = "damaged PNG: an empty IDAT chunk before the image data"},
        {.what = "too wide",
         .bytes = png(9000, 1, 0, std::string(9000, '\0')),
         .error = "9000 x 1 px is larger than 8192 px a side"},
        {.what = "too tall (header only)",
         .bytes = png(1, 100000, 0, ""),
         .error = "1 x 100000 px is larger than 8192 px a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parse_png(c.bytes, error));
        EXPECT_THAT(error, HasSubstr(c.error));
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::string error;
    EXPECT_FALSE(read_png_file(source_dir() / "content" / "textures", error));
    EXPECT_EQ(error, "not a regular file");
}

} // namespace
} // namespace fieldops::testing
