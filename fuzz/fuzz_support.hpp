#pragma once

#include "host/core/log.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fieldops::fuzz {

inline std::filesystem::path bundled_content() { return std::filesystem::path(FIELDOPS_SOURCE_DIR) / "content"; }

// A folder of this process's own: FIELDOPS_FUZZ_SCRATCH when set (fuzz/run.sh puts it in memory, since the
// store syncs every write), else one under the temporary folder.
inline const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        const char* set = std::getenv("FIELDOPS_FUZZ_SCRATCH");
        const std::filesystem::path base =
            set != nullptr && *set != '\0' ? std::filesystem::path(set) : std::filesystem::temp_directory_path();
        auto d = base / ("fieldops-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline std::string as_text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline void write_file(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A log that keeps its lines but prints none: the fuzzer's own output stays readable.
inline Log quiet_log() {
    Log log;
    log.set_sink([](std::string_view) {});
    return log;
}

} // namespace fieldops::fuzz
