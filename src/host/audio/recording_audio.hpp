#pragma once

#include "host/audio/audio_service.hpp"
#include "host/audio/clip_lengths.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace fieldops {

// One sound that started, as headless runs and tests see it.
struct SoundRecord {
    std::string clip;
    std::string source; // path of the emitting object; empty for a sound played at a position
    Vec3 position{0.0f};
    float volume = 1.0f;
    float pitch = 1.0f;
    float spatial_blend = 0.0f;
    bool loop = false;
    double time = 0.0; // game time it started
};

// The audio backend without a device: it records what played where and how loud, writes "sound" trace
// lines, and lets each voice "play" for its clip's length in game time.
class RecordingAudio final : public AudioService {
public:
    explicit RecordingAudio(World& world);
    RecordingAudio(const RecordingAudio&) = delete;
    RecordingAudio& operator=(const RecordingAudio&) = delete;

    float listener_volume() const override { return listener_volume_; }
    void set_listener_volume(float volume) override;
    void play_clip_at(const SoundRef& clip, Vec3 position, float volume) override;
    float clip_length(const SoundRef& clip) override { return lengths_.length(clip); }

    VoiceId start_voice(const SoundRef& clip, std::string_view emitter_path, Vec3 position,
                        const VoiceSettings& settings) override;
    void stop_voice(VoiceId voice) override { voices_.erase(voice); }
    bool voice_playing(VoiceId voice) const override;
    void move_voice(VoiceId /*voice*/, Vec3 /*position*/) override {}

    const std::vector<SoundRecord>& records() const { return records_; }
    // Voices still sounding now, temporary ones included.
    std::size_t voices_playing() const;

private:
    VoiceId start(const SoundRef& clip, SoundRecord record, const VoiceSettings& settings);

    World* world_;
    ClipLengths lengths_;
    float listener_volume_ = 1.0f;
    std::vector<SoundRecord> records_;
    // Game time each voice ends; a looping voice never does.
    std::unordered_map<VoiceId, double> voices_;
    VoiceId next_voice_ = 1;
};

} // namespace fieldops
