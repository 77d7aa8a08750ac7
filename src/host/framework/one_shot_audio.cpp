#include "host/framework/one_shot_audio.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/world.hpp"

namespace fieldops {

void OneShotAudio::PlayOneShotAt(const SoundRef& clip, Vec3 position, float clip_volume) {
    if (AudioService* audio = world().service<AudioService>())
        audio->play_clip_at(clip, position, volume * clip_volume);
}

} // namespace fieldops
