#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>

namespace fieldops::testing {

// Little-endian bytes of a WAV file, built chunk by chunk so a test can break any part of it.
struct WavBytes {
    std::string bytes;

    WavBytes& u16(std::uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
        return *this;
    }
    WavBytes& u32(std::uint32_t v) {
        return u16(static_cast<std::uint16_t>(v & 0xFFFF)).u16(static_cast<std::uint16_t>(v >> 16));
    }
    WavBytes& id(const char* four) { return bytes.append(four, 4), *this; }
    WavBytes& riff() { return id("RIFF").u32(0).id("WAVE"); } // a wrong RIFF size, as careless writers leave it
    WavBytes& fmt(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
        const std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
        return id("fmt ").u32(16).u16(format).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
    }
    WavBytes& chunk(const char* four, std::uint32_t size) {
        id(four).u32(size);
        bytes.append(size + (size & 1u), '\0');
        return *this;
    }

    // A PCM file of the given length, 8-bit mono.
    static std::string pcm8(std::uint32_t rate, std::uint32_t frames) {
        return WavBytes{}.riff().fmt(1, 1, rate, 8).chunk("data", frames).bytes;
    }
    // A PCM sine tone of 8 or 16 bits at half of full scale, 440 Hz, the same in every channel.
    static std::string tone(std::uint32_t rate, std::uint32_t frames, std::uint16_t channels = 1,
                            std::uint16_t bits = 16) {
        constexpr double kHz = 440.0;
        const std::uint32_t bytes = bits / 8u;
        WavBytes w;
        w.riff().fmt(1, channels, rate, bits).id("data").u32(frames * channels * bytes);
        for (std::uint32_t f = 0; f < frames; ++f) {
            const double s = 0.5 * std::sin(2.0 * std::numbers::pi * kHz * f / rate); // -0.5 to 0.5
            for (std::uint16_t c = 0; c < channels; ++c) {
                if (bits == 8) w.bytes += static_cast<char>(static_cast<std::uint8_t>(128.0 + 127.0 * s));
                else w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(32767.0 * s)));
            }
        }
        if ((frames * channels * bytes) & 1u) w.bytes += '\0';
        return w.bytes;
    }
};

// A content folder of its own for one test, removed afterwards.
class ScratchContent {
public:
    ScratchContent() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("fieldops_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "sounds");
    }
    ~ScratchContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    void write(const std::filesystem::path& relative, const std::string& bytes) const {
        std::filesystem::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << bytes;
    }
    void sound(const std::string& name, const std::string& bytes) const { write("sounds/" + name + ".wav", bytes); }

private:
    std::filesystem::path dir_;
};

} // namespace fieldops::testing
