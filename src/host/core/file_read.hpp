#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fieldops {

inline constexpr std::uintmax_t kBytesPerMiB = std::uintmax_t{1024} * 1024;
// The most any content or settings file may hold, in bytes. The bundled levels are about 10 KiB each and a
// generated scene of 200,000 objects with a collider each is 22 MiB, so this leaves room for the largest level
// a tool exports, while a link to a device or a runaway file is refused before it is read.
inline constexpr std::uintmax_t kMaxReadFileBytes = 64 * kBytesPerMiB;

// Why file cannot be read when it may hold at most max_bytes: "cannot open the file", "not a regular file" (a
// folder, a FIFO, a device) or "larger than N MiB"; empty when it can.
std::string file_read_problem(const std::filesystem::path& file, std::uintmax_t max_bytes = kMaxReadFileBytes);

// The whole of a regular file of at most max_bytes; otherwise nothing, and problem says why.
std::optional<std::string> read_whole_file(const std::filesystem::path& file, std::string& problem,
                                           std::uintmax_t max_bytes = kMaxReadFileBytes);

} // namespace fieldops
