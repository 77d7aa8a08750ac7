#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fieldops {

// What a RIFF/WAVE file's headers say about its sound; the samples themselves are not read.
struct WavInfo {
    std::uint16_t format = 0;      // 1 integer PCM, 3 float, 0xFFFE extensible, others compressed
    std::uint16_t channels = 0;    // 1 and up
    std::uint32_t sample_rate = 0; // frames per second
    std::uint16_t bits_per_sample = 0;
    std::uint64_t frames = 0;      // sample frames in the data chunk
    std::uint64_t data_offset = 0; // bytes from the start of the file to the first sample
    std::uint64_t data_bytes = 0;  // the data chunk's size as the file states it

    double seconds() const { return sample_rate == 0 ? 0.0 : static_cast<double>(frames) / sample_rate; }
};

// Reads only the headers; a file that is not a well-formed WAVE gives nothing and a reason in error.
std::optional<WavInfo> read_wav_info(const std::filesystem::path& file, std::string& error);

// A clip as a sound device takes it: interleaved frames, 8-bit unsigned or 16-bit signed in the machine's own
// byte order.
struct WavSamples {
    WavInfo info;
    std::vector<std::uint8_t> bytes; // whole frames only
};

// Reads a clip that can be played as it is: integer PCM of 8 or 16 bits, mono or stereo. Anything else, or a
// damaged file, gives nothing and a reason in error.
std::optional<WavSamples> read_wav_samples(const std::filesystem::path& file, std::string& error);

} // namespace fieldops
