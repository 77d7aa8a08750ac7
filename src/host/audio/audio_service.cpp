/*
 * Forwards a positional sound to the world's audio service, or drops it without one.
 */
#include "host/audio/audio_service.hpp"

#include "host/core/world.hpp"

namespace fieldops {

void play_clip_at(World& world, const SoundRef& clip, Vec3 position, float volume) {
    if (auto* audio = world.service<AudioService>()) audio->play_clip_at(clip, position, volume);
}

} // namespace fieldops
