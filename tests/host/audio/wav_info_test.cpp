#include "host/audio/wav_info.hpp"

#include "support/test_world.hpp"
#include "wav_writer.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <optional>
#include <string>

namespace fieldops {
namespace {

using testing::WavBytes;

struct WavCase {
    const char* what;
    std::string bytes;
    std::optional<double> seconds; // none: refused
};

TEST(WavInfo, LengthsComeFromTheHeadersAndDamagedFilesAreRefused) {
    const testing::ScratchContent content;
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
        content.sound("clip", c.bytes);
        std::string error;
        const auto info = read_wav_info(content.dir() / "sounds" / "clip.wav", error);
        if (c.seconds) {
            ASSERT_TRUE(info.has_value()) << error;
            EXPECT_DOUBLE_EQ(info->seconds(), *c.seconds);
        } else {
            EXPECT_FALSE(info.has_value());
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
    EXPECT_DOUBLE_EQ(info->seconds(), 0.25);
}

TEST(WavInfo, TheBundledFixturesAreValid) {
    for (const char* name : {"beep", "pickup"}) {
        std::string error;
        const auto info = read_wav_info(testing::fixtures_dir() / "sounds" / (std::string(name) + ".wav"), error);
        ASSERT_TRUE(info.has_value()) << name << ": " << error;
        EXPECT_GT(info->seconds(), 0.0) << name;
    }
}

} // namespace
} // namespace fieldops
