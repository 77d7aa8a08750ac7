#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// Plays a clip once at a world position, on a voice of its own that outlives the caller (a pick-up that
// removes itself as it plays its sound).
class OneShotAudio final : public Component {
public:
    float volume = 1.0f; // scales every clip it plays, 0..1

    // blend: 0 flat to 1 fully positional; distances in m. The defaults are a plain positional sound.
    void PlayOneShotAt(const SoundRef& clip, Vec3 position, float clip_volume = 1.0f, float blend = 1.0f,
                       float pitch = 1.0f, float min_distance = 1.0f, float max_distance = 500.0f);

    static void describe(ClassInfo<OneShotAudio>& c) { c.field("volume", &OneShotAudio::volume); }
};

} // namespace fieldops
