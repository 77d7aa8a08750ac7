#pragma once

namespace fieldops {

class Registry;

// Every component class of the audio service the content can name.
void register_audio_components(Registry& registry);

} // namespace fieldops
