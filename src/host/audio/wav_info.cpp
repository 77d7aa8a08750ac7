#include "host/audio/wav_info.hpp"

#include "host/core/file_read.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <fstream>
#include <limits>
#include <utility>

namespace fieldops {
namespace {

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// A clip is held whole in memory for the whole run: longer music than this would want streaming.
constexpr std::uint64_t kMaxSampleBytes = std::uint64_t{256} << 20; // bytes

bool is_id(const unsigned char* p, const char* id) {
    for (int i = 0; i < 4; ++i)
        if (p[i] != static_cast<unsigned char>(id[i])) return false;
    return true;
}

} // namespace

std::optional<WavInfo> read_wav_info(const std::filesystem::path& file, std::string& error) {
    // Only the chunk headers are read, so a sound may be as long as it likes; but a FIFO would never open.
    if (std::string why = file_read_problem(file, std::numeric_limits<std::uintmax_t>::max()); !why.empty()) {
        error = std::move(why);
        return std::nullopt;
    }
    std::error_code ec;
    const std::uintmax_t file_size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        error = "cannot read";
        return std::nullopt;
    }
    auto read = [&](unsigned char* out, std::size_t n) {
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(in.gcount()) == n;
    };

    std::array<unsigned char, 12> riff{};
    if (!read(riff.data(), riff.size()) || !is_id(riff.data(), "RIFF") || !is_id(riff.data() + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }

    // The RIFF size is often wrong in files from careless writers, so chunks are bounded by the real file size.
    WavInfo info;
    bool have_fmt = false;
    std::uint64_t block_align = 0;
    std::uint64_t byte_rate = 0;
    std::optional<std::uint64_t> data_size;
    std::optional<std::uint64_t> fact_frames;
    std::uint64_t at = riff.size();
    auto pcm = [&info] { return info.format == 1 || info.format == 3 || info.format == 0xFFFE; };
    while (at + 8 <= file_size && !(have_fmt && data_size && (pcm() || fact_frames))) {
        std::array<unsigned char, 8> header{};
        in.seekg(static_cast<std::streamoff>(at));
        if (!read(header.data(), header.size())) break;
        const std::uint64_t size = le32(header.data() + 4);
        const std::uint64_t body = at + 8;
        if (body + size > file_size) {
            if (have_fmt && data_size) break; // trailing junk after the sound is harmless
            error = "chunk runs past the end of the file";
            return std::nullopt;
        }
        if (is_id(header.data(), "fmt ")) {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !read(fmt.data(), fmt.size())) {
                error = "format chunk too short";
                return std::nullopt;
            }
            info.format = le16(fmt.data());
            info.channels = le16(fmt.data() + 2);
            info.sample_rate = le32(fmt.data() + 4);
            byte_rate = le32(fmt.data() + 8);
            block_align = le16(fmt.data() + 12);
            info.bits_per_sample = le16(fmt.data() + 14);
            if (info.channels == 0 || info.sample_rate == 0 || block_align == 0 || byte_rate == 0) {
                error = "format chunk has a zero channel count, rate or block size";
                return std::nullopt;
            }
            have_fmt = true;
        } else if (is_id(header.data(), "fact") && size >= 4) {
            std::array<unsigned char, 4> n{};
            if (read(n.data(), n.size())) fact_frames = le32(n.data());
        } else if (is_id(header.data(), "data")) {
            data_size = size;
            info.data_offset = body;
        }
        at = body + size + (size & 1u); // chunks are padded to an even size
    }
    if (!have_fmt || !data_size) {
        error = have_fmt ? "no data chunk" : "no format chunk";
        return std::nullopt;
    }
    // Compressed formats state their frame count in a fact chunk; the average byte rate is the fallback.
    info.data_bytes = *data_size;
    if (pcm()) info.frames = *data_size / block_align;
    else if (fact_frames) info.frames = *fact_frames;
    else info.frames = static_cast<std::uint64_t>(static_cast<double>(*data_size) * info.sample_rate / byte_rate);
    return info;
}

std::optional<WavSamples> read_wav_samples(const std::filesystem::path& file, std::string& error) {
    std::optional<WavInfo> info = read_wav_info(file, error);
    if (!info) return std::nullopt;
    if (info->format != 1 || (info->bits_per_sample != 8 && info->bits_per_sample != 16) ||
        (info->channels != 1 && info->channels != 2)) {
        error = "only 8- or 16-bit integer PCM in mono or stereo plays, not format " + std::to_string(info->format) +
                " with " + std::to_string(info->channels) + " channels of " + std::to_string(info->bits_per_sample) +
                " bits";
        return std::nullopt;
    }
    // The headers' block size may disagree with the bits; the samples are laid out by the bits.
    const std::uint64_t frame_bytes = std::uint64_t{info->channels} * (info->bits_per_sample / 8u);
    // A data chunk cut short by the end of the file is played as far as it goes.
    std::error_code ec;
    const std::uintmax_t file_size = std::filesystem::file_size(file, ec);
    const std::uint64_t available = ec || file_size < info->data_offset ? 0 : file_size - info->data_offset;
    const std::uint64_t frames = std::min(info->data_bytes, available) / frame_bytes;
    if (frames == 0) {
        error = "no samples";
        return std::nullopt;
    }
    if (frames * frame_bytes > kMaxSampleBytes) {
        error = "samples larger than " + std::to_string(kMaxSampleBytes >> 20) + " MiB";
        return std::nullopt;
    }
    WavSamples out;
    out.bytes.resize(static_cast<std::size_t>(frames * frame_bytes));
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(info->data_offset));
    in.read(reinterpret_cast<char*>(out.bytes.data()), static_cast<std::streamsize>(out.bytes.size()));
    if (!in) {
        error = "cannot read the samples";
        return std::nullopt;
    }
    if constexpr (std::endian::native == std::endian::big) {
        if (info->bits_per_sample == 16)
            for (std::size_t i = 0; i + 1 < out.bytes.size(); i += 2) std::swap(out.bytes[i], out.bytes[i + 1]);
    }
    info->frames = frames;
    out.info = *info;
    return out;
}

} // namespace fieldops
