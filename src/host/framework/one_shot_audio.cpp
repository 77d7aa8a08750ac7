/*
 * Plays a clip at a point, its volume multiplied by the component's own, through the audio
 * service's simple call or a voice with explicit settings. Without an audio service nothing plays.
 */
#include "host/framework/one_shot_audio.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/world.hpp"

namespace fieldops {

void OneShotAudio::PlayOneShotAt(const SoundRef& clip, Vec3 position, float clip_volume, float blend, float pitch,
                                 float min_distance, float max_distance) {
    AudioService* audio = world().service<AudioService>();
    if (audio == nullptr) return;
    const VoiceSettings plain;
    // Exact comparison is enough: a near miss only takes the general path below.
    if (blend == 1.0f && pitch == plain.pitch && min_distance == plain.min_distance &&
        max_distance == plain.max_distance) {
        audio->play_clip_at(clip, position, volume * clip_volume);
        return;
    }
    VoiceSettings settings;
    settings.volume = volume * clip_volume;
    settings.spatial_blend = blend;
    settings.pitch = pitch;
    settings.min_distance = min_distance;
    settings.max_distance = max_distance;
    audio->start_voice(clip, "", position, settings);
}

} // namespace fieldops
