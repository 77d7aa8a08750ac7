#pragma once

#include "host/core/field_traits.hpp"

#include <filesystem>
#include <string>
#include <unordered_map>

namespace fieldops {

class Log;

// Clip lengths from the headers of <content>/sounds/NAME.wav, each file read once. A missing or damaged
// file has length 0 and is reported once.
class ClipLengths {
public:
    ClipLengths(std::filesystem::path sounds_dir, Log& log) : dir_(std::move(sounds_dir)), log_(&log) {}

    float length(const SoundRef& clip);

private:
    std::filesystem::path dir_;
    Log* log_;
    std::unordered_map<std::string, float> known_;
};

} // namespace fieldops
