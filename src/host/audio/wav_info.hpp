#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fieldops {

// What a RIFF/WAVE file's headers say about its sound; the samples themselves are not read.
struct WavInfo {
    std::uint16_t format = 0;      // 1 integer PCM, 3 float, 0xFFFE extensible, others compressed
    std::uint16_t channels = 0;    // 1 and up
    std::uint32_t sample_rate = 0; // frames per second
    std::uint16_t bits_per_sample = 0;
    std::uint64_t frames = 0; // sample frames in the data chunk

    double seconds() const { return sample_rate == 0 ? 0.0 : static_cast<double>(frames) / sample_rate; }
};

// Reads only the headers; a file that is not a well-formed WAVE gives nothing and a reason in error.
std::optional<WavInfo> read_wav_info(const std::filesystem::path& file, std::string& error);

} // namespace fieldops
