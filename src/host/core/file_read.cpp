#include "host/core/file_read.hpp"

#include <algorithm>
#include <array>
#include <fstream>

namespace fieldops {

namespace {

constexpr std::size_t kReadChunkBytes = std::size_t{64} * 1024; // bytes per read

std::string size_in_mib(std::uintmax_t bytes) {
    if (bytes % kBytesPerMiB == 0) return std::to_string(bytes / kBytesPerMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::string file_read_problem(const std::filesystem::path& file, std::uintmax_t max_bytes) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec); // through links
    if (ec || !std::filesystem::exists(status)) return "cannot open the file";
    // Opening a FIFO would wait for a writer, and a device may never end.
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return "cannot open the file";
    if (size > max_bytes) return "larger than " + size_in_mib(max_bytes);
    return {};
}

std::optional<std::string> read_whole_file(const std::filesystem::path& file, std::string& problem,
                                           std::uintmax_t max_bytes) {
    problem = file_read_problem(file, max_bytes);
    if (!problem.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot open the file";
        return std::nullopt;
    }
    // Read on until one byte past the limit, so a file that grows (or is swapped) after the check is still caught.
    std::string text;
    std::error_code ec;
    text.reserve(static_cast<std::size_t>(std::min(std::filesystem::file_size(file, ec), max_bytes)));
    std::array<char, kReadChunkBytes> chunk{};
    while (in && text.size() <= max_bytes) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > max_bytes) {
        problem = "larger than " + size_in_mib(max_bytes);
        return std::nullopt;
    }
    return text;
}

} // namespace fieldops
