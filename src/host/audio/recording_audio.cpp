/*
 * Stands in for a sound device by bookkeeping alone. Both ways of playing a clip go through
 * start(), which appends a record and, for a clip that has a length, stores the game time at which
 * its voice ends. Whether a voice plays is then a comparison of that time with the world's clock,
 * so voices end without a callback. Records are never removed, while ended voices linger until the
 * next start.
 */
#include "host/audio/recording_audio.hpp"

#include "host/core/format.hpp"
#include "host/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fieldops {

RecordingAudio::RecordingAudio(World& world)
    : world_(&world), lengths_(world.content().dir() / "sounds", world.log()) {}

void RecordingAudio::set_listener_volume(float volume) {
    // NaN would pass through the clamp and, as it equals nothing, defeat the unchanged test below.
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping: asking for 1.5 while at 1 writes no trace line.
    if (volume == listener_volume_) return;
    listener_volume_ = volume;
    world_->trace().event("volume", format_float3(volume));
}

void RecordingAudio::play_clip_at(const SoundRef& clip, Vec3 position, float volume) {
    if (clip.empty()) return;
    VoiceSettings settings;
    settings.volume = volume;
    settings.spatial_blend = 1.0f;
    SoundRecord record;
    record.position = position;
    start(clip, std::move(record), settings);
    // Tested first so that the text is not built when tracing is off.
    if (world_->trace().enabled())
        world_->trace().event("sound", clip.name + " " + format_float3(position.x) + "," + format_float3(position.y) +
                                           "," + format_float3(position.z));
}

VoiceId RecordingAudio::start_voice(const SoundRef& clip, std::string_view emitter_path, Vec3 position,
                                    const VoiceSettings& settings) {
    if (clip.empty()) return 0;
    SoundRecord record;
    record.source = emitter_path;
    record.position = position;
    const VoiceId voice = start(clip, std::move(record), settings);
    // Written even when start() gave 0, since a clip without a length still counts as played.
    world_->trace().event("sound", clip.name + " " + std::string(emitter_path));
    return voice;
}

VoiceId RecordingAudio::start(const SoundRef& clip, SoundRecord record, const VoiceSettings& settings) {
    const double now = world_->clock().game_time();
    // Finished voices are dropped here rather than each frame: nothing watches them end.
    std::erase_if(voices_, [now](const auto& v) { return v.second <= now; });

    record.clip = clip.name;
    record.volume = std::clamp(settings.volume, 0.0f, 1.0f);
    record.pitch = settings.pitch;
    record.spatial_blend = settings.spatial_blend;
    record.loop = settings.loop;
    record.time = now;
    records_.push_back(std::move(record));

    const float length = lengths_.length(clip);
    if (length <= 0.0f) return 0; // silence: nothing to wait for
    // A faster rate ends sooner; a rate near zero would never end, so it is held to a hundredth.
    const double rate = std::max(std::abs(static_cast<double>(settings.pitch)), 0.01);
    // A 3 s clip started at 10 with pitch 1.5 ends at 12; with pitch 0 it lasts 300 s.
    const double end = settings.loop ? std::numeric_limits<double>::infinity() : now + length / rate;
    const VoiceId voice = next_voice_++;
    voices_.emplace(voice, end);
    return voice;
}

bool RecordingAudio::voice_playing(VoiceId voice) const {
    const auto it = voices_.find(voice);
    // Strict, to match the <= in start(): at its exact end time a voice is over. Ids count from 1,
    // so 0 is never found.
    return it != voices_.end() && world_->clock().game_time() < it->second;
}

std::size_t RecordingAudio::voices_playing() const {
    const double now = world_->clock().game_time();
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [now](const auto& v) { return now < v.second; }));
}

} // namespace fieldops
