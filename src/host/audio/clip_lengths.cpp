/*
 * Answers clip lengths in seconds from WAV headers and remembers them by clip name.
 */
#include "host/audio/clip_lengths.hpp"

#include "host/audio/wav_info.hpp"
#include "host/core/content.hpp"
#include "host/core/format.hpp"
#include "host/core/log.hpp"

namespace fieldops {

float ClipLengths::length(const SoundRef& clip) {
    if (clip.empty()) return 0.0f;
    if (const auto it = known_.find(clip.name); it != known_.end()) return it->second;
    float seconds = 0.0f;
    // The name becomes part of a file path, so it is checked before one is built.
    if (!Content::safe_name(clip.name)) {
        log_->runtime("sound " + quoted_text(clip.name) + ": not a clip name");
    } else {
        const std::filesystem::path file = dir_ / (clip.name + ".wav");
        std::string error;
        if (const auto info = read_wav_info(file, error)) seconds = static_cast<float>(info->seconds());
        else log_->runtime(file.string() + ": " + error + "; the clip plays as silence");
    }
    // Failures are stored as 0 too, so they are neither retried nor logged again.
    known_.emplace(clip.name, seconds);
    return seconds;
}

} // namespace fieldops
