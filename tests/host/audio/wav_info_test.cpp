/*
 * Builds WAV files byte by byte, writes them to a scratch folder and reads them back through
 * read_wav_info and read_wav_samples. The first yields a length from the headers, the second also
 * yields the sample bytes for a narrower set of formats. Both return an empty optional and fill in
 * an error text when they refuse a file, and the tables check both halves of that contract.
 */
#include "host/audio/wav_info.hpp"

#include "support/test_world.hpp"
#include "wav_writer.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using testing::WavBytes;

// One row of the length table: the file's bytes and the length they should give.
struct WavCase {
    const char* what;
    std::string bytes;
    std::optional<double> seconds; // none: refused
};

TEST(WavInfo, LengthsComeFromTheHeadersAndDamagedFilesAreRefused) {
    const testing::ScratchContent content;
    // Uncompressed lengths are data bytes over frame size over rate: 1000 bytes of 4-byte floats
    // are 250 frames, or 0.25 s at 1000 Hz. The odd LIST chunk has 3 bytes plus a pad byte, and a
    // reader that forgets the pad would miss the fmt id after it. Junk with an impossible size is
    // tolerated once fmt and data are known, while a data chunk that claims 4000 absent bytes is
    // refused.
    const WavCase cases[] = {
        {"8-bit mono", WavBytes::pcm8(8000, 4000), 0.5},
        {"16-bit stereo", WavBytes{}.riff().fmt(1, 2, 44100, 16).chunk("data", 44100 * 4).bytes, 1.0},
        {"32-bit float", WavBytes{}.riff().fmt(3, 1, 1000, 32).chunk("data", 1000).bytes, 0.25},
        {"odd-sized chunk before fmt", WavBytes{}.riff().chunk("LIST", 3).fmt(1, 1, 100, 8).chunk("data", 50).bytes,
         0.5},
        {"data before fmt", WavBytes{}.riff().chunk("data", 100).fmt(1, 1, 100, 8).bytes, 1.0},
        {"compressed without a fact chunk: by byte rate",
         WavBytes{}.riff().fmt(2, 1, 8000, 4).chunk("data", 4000).bytes, 0.5},
        {"cut-off junk after the data", WavBytes::pcm8(100, 50) + "JUNK\xff\xff\xff\x7f", 0.5},
        {"empty file", "", std::nullopt},
        {"not RIFF", "RIFX" + WavBytes::pcm8(8000, 10).substr(4), std::nullopt},
        {"RIFF but not WAVE", std::string("RIFF\0\0\0\0AVI ", 12) + WavBytes::pcm8(8000, 10).substr(12), std::nullopt},
        {"cut inside the headers", WavBytes::pcm8(8000, 10).substr(0, 30), std::nullopt},
        {"data runs past the end", WavBytes{}.riff().fmt(1, 1, 8000, 8).id("data").u32(4000).bytes, std::nullopt},
        {"no data chunk", WavBytes{}.riff().fmt(1, 1, 8000, 8).bytes, std::nullopt},
        {"data without fmt", WavBytes{}.riff().chunk("data", 8).bytes, std::nullopt},
        {"fmt too short", WavBytes{}.riff().id("fmt ").u32(8).u32(0).u32(0).chunk("data", 8).bytes, std::nullopt},
        {"zero channels", WavBytes{}.riff().fmt(1, 0, 8000, 8).chunk("data", 8).bytes, std::nullopt},
        {"zero rate", WavBytes{}.riff().fmt(1, 1, 0, 8).chunk("data", 8).bytes, std::nullopt},
    };
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one file name, so this overwrites the previous row's file and the read
        // must follow directly.
        content.sound("clip", c.bytes);
        std::string error;
        const auto info = read_wav_info(content.dir() / "sounds" / "clip.wav", error);
        if (c.seconds) {
            ASSERT_TRUE(info.has_value()) << error;
            EXPECT_DOUBLE_EQ(info->seconds(), *c.seconds);
        } else {
            EXPECT_FALSE(info.has_value());
            // A refusal has to say why, since the error text is what a caller can report.
            EXPECT_FALSE(error.empty());
        }
    }
}

// A FIFO named like a sound once waited forever for a writer.
TEST(WavInfo, OnlyRegularFilesAreOpened) {
    const testing::ScratchContent content;
    const std::filesystem::path fifo = content.dir() / "sounds" / "pipe.wav";
    std::filesystem::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reading /dev/zero would find no end, and the last entry is a directory. The exact error text
    // shows that the file's type was the reason, not a failed header check.
    for (const std::filesystem::path& file : {fifo, std::filesystem::path("/dev/zero"), fifo.parent_path()}) {
        SCOPED_TRACE(file.string());
        std::string error;
        EXPECT_FALSE(read_wav_info(file, error));
        EXPECT_EQ(error, "not a regular file");
    }
}

TEST(WavInfo, CompressedFormatsTakeTheirFrameCountFromTheFactChunk) {
    const testing::ScratchContent content;
    // 100 bytes of 4-bit ADPCM say nothing exact about frames; the fact chunk after the data says 2000.
    content.sound("adpcm", WavBytes{}.riff().fmt(2, 1, 8000, 4).chunk("data", 100).id("fact").u32(4).u32(2000).bytes);
    std::string error;
    const auto info = read_wav_info(content.dir() / "sounds" / "adpcm.wav", error);
    ASSERT_TRUE(info.has_value()) << error;
    // 2000 frames at 8000 Hz are 0.25 s. The byte rate would give 100 / 8000 = 0.0125 s, so this
    // also proves that the reader goes on past the data chunk to find the fact chunk.
    EXPECT_DOUBLE_EQ(info->seconds(), 0.25);
}

TEST(WavInfo, TheBundledFixturesAreValid) {
    // The names go into the failure messages because the loop sets no trace scope.
    for (const char* name : {"beep", "pickup"}) {
        std::string error;
        const auto info = read_wav_info(testing::fixtures_dir() / "sounds" / (std::string(name) + ".wav"), error);
        ASSERT_TRUE(info.has_value()) << name << ": " << error;
        EXPECT_GT(info->seconds(), 0.0) << name;
    }
}

TEST(WavSamples, PlayablePcmComesOutAsFramesAndTheRestIsRefused) {
    const testing::ScratchContent content;
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::vector<std::uint8_t>> samples; // none: refused
        // Stays 0 in refused rows, where it is not compared.
        std::uint16_t channels = 0;
    };
    using Bytes = std::vector<std::uint8_t>;
    // Two stereo frames in 8 bytes: 1 and -1, then 32767 and -32768, so both byte order and sign
    // extremes are covered.
    const auto pcm16_stereo =
        WavBytes{}.riff().fmt(1, 2, 8000, 16).id("data").u32(8).u16(1).u16(0xFFFF).u16(0x7FFF).u16(0x8000);
    // For odd sizes, id() supplies the last sample byte, the pad byte and any filler. In the
    // half-frame row the 3 data bytes are 34 12 56, and 56 is dropped because a 16-bit mono frame
    // needs two. The 24-bit and three-channel rows hold whole frames, so they are refused for
    // their format and not for their size.
    const Case cases[] = {
        {"8-bit mono, unsigned as stored",
         WavBytes{}.riff().fmt(1, 1, 8000, 8).id("data").u32(3).id("\x80\x00\xff\x00").bytes, Bytes{0x80, 0x00, 0xFF},
         1},
        {"16-bit stereo, little-endian in the file", pcm16_stereo.bytes,
         Bytes{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}, 2},
        {"a half frame at the end is dropped",
         WavBytes{}.riff().fmt(1, 1, 8000, 16).id("data").u32(3).u16(0x1234).id("\x56\x00\x00\x00").bytes,
         Bytes{0x34, 0x12}, 1},
        {"data before fmt", WavBytes{}.riff().id("data").u32(2).u16(0x0201).fmt(1, 1, 8000, 8).bytes, Bytes{0x01, 0x02},
         1},
        {"32-bit float", WavBytes{}.riff().fmt(3, 1, 1000, 32).chunk("data", 8).bytes, std::nullopt},
        {"24-bit", WavBytes{}.riff().fmt(1, 1, 1000, 24).chunk("data", 6).bytes, std::nullopt},
        {"three channels", WavBytes{}.riff().fmt(1, 3, 1000, 8).chunk("data", 6).bytes, std::nullopt},
        {"compressed", WavBytes{}.riff().fmt(2, 1, 8000, 4).chunk("data", 100).bytes, std::nullopt},
        {"no samples", WavBytes{}.riff().fmt(1, 1, 8000, 16).chunk("data", 0).bytes, std::nullopt},
        {"damaged headers", WavBytes::pcm8(8000, 10).substr(0, 30), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content.sound("clip", c.bytes);
        std::string error;
        const auto s = read_wav_samples(content.dir() / "sounds" / "clip.wav", error);
        if (c.samples) {
            ASSERT_TRUE(s.has_value()) << error;
            EXPECT_EQ(s->bytes, *c.samples);
            EXPECT_EQ(s->info.channels, c.channels);
            // The frame count must match the bytes handed out, not the size in the file: the
            // half-frame row declares 3 bytes but gives 1 frame of 2.
            EXPECT_EQ(s->info.frames * c.channels * (s->info.bits_per_sample / 8u), c.samples->size());
        } else {
            EXPECT_FALSE(s.has_value());
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace
} // namespace fieldops
