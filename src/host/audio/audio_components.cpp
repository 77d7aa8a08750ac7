/*
 * Registers SoundSource under the name that content uses for it.
 */
#include "host/audio/audio_components.hpp"

#include "host/audio/sound_source.hpp"

namespace fieldops {

void register_audio_components(Registry& registry) { registry.add<SoundSource>("SoundSource"); }

} // namespace fieldops
