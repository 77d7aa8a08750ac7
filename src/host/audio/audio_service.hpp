#pragma once

#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"

#include <cstdint>
#include <string_view>

namespace fieldops {

class World;

enum class Rolloff { Linear, Logarithmic };

// How one voice sounds: a source's settings at the moment it started.
struct VoiceSettings {
    float volume = 1.0f;         // 0 to 1
    float pitch = 1.0f;          // playback rate; 1 is the recorded speed
    float spatial_blend = 0.0f;  // 0 flat (2D) to 1 fully positional (3D)
    float min_distance = 1.0f;   // m: full volume inside it
    float max_distance = 500.0f; // m: attenuation stops there
    Rolloff rolloff = Rolloff::Logarithmic;
    float doppler_level = 1.0f; // 0 none
    bool loop = false;
    bool bypass_effects = false;
    bool bypass_listener_effects = false;
    bool bypass_reverb_zones = false;
};

// A playing sound, as the backend knows it; 0 is none.
using VoiceId = std::uint32_t;

// The sound device as game code sees it. Reached with world().service<AudioService>(); a run without one is
// silent and nothing else changes.
class AudioService {
public:
    virtual ~AudioService() = default;

    // The listener's gain over everything, 0 to 1; process-wide, it survives scene loads.
    virtual float listener_volume() const = 0;
    virtual void set_listener_volume(float volume) = 0;

    // Plays from a temporary source of its own at a world position: it outlives whoever asked.
    virtual void play_clip_at(const SoundRef& clip, Vec3 position, float volume) = 0;

    // Seconds, from the clip's file; 0 when the clip is unknown or its file is damaged.
    virtual float clip_length(const SoundRef& clip) = 0;

    // Voices of the sources on scene objects. The emitter's path and position are read when the voice starts;
    // a source that moves tells the backend with move_voice.
    virtual VoiceId start_voice(const SoundRef& clip, std::string_view emitter_path, Vec3 position,
                                const VoiceSettings& settings) = 0;
    virtual void stop_voice(VoiceId voice) = 0;
    virtual bool voice_playing(VoiceId voice) const = 0;
    virtual void move_voice(VoiceId voice, Vec3 position) = 0;
};

// play_clip_at through the world's audio service; nothing without one.
void play_clip_at(World& world, const SoundRef& clip, Vec3 position, float volume = 1.0f);

} // namespace fieldops
