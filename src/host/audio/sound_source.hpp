#pragma once

#include "host/audio/audio_service.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

#include <vector>

namespace fieldops {

// A sound emitter on a scene object: one clip that play() restarts, plus one-shots laid over it. Without an
// audio service it stays silent and answers as if nothing plays.
class SoundSource final : public Component {
public:
    SoundRef clip;
    float volume = 1.0f;        // 0 to 1
    float pitch = 1.0f;         // playback rate
    float spatialBlend = 0.0f;  // 0 flat to 1 positional
    float maxDistance = 500.0f; // m
    bool loop = false;
    bool playOnStart = true;

    // Set by code (an NPC builds its own sources), not by scenes.
    float doppler_level = 1.0f;
    bool bypass_effects = false;
    bool bypass_listener_effects = false;
    bool bypass_reverb_zones = false;
    Rolloff rolloff = Rolloff::Logarithmic;
    float min_distance = 1.0f; // m

    static void describe(ClassInfo<SoundSource>& c);

    // Starts the clip from its beginning, cutting off the previous play of it.
    void play();
    // Plays a clip once over whatever plays, at volume x volume_scale.
    void play_one_shot(const SoundRef& one_shot, float volume_scale = 1.0f);
    // Silences the clip and every one-shot.
    void stop();
    // Whether the clip or a one-shot still sounds.
    bool is_playing() const;
    void set_clip(const SoundRef& new_clip) { clip = new_clip; }

protected:
    void on_activate() override;
    void late_update() override;
    void on_deactivate() override { stop(); }

private:
    AudioService* audio() const;
    VoiceSettings settings() const;

    VoiceId voice_ = 0;
    std::vector<VoiceId> one_shots_;
};

} // namespace fieldops
