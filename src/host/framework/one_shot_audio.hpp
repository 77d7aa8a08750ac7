#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// Plays a clip once at a world position.
class OneShotAudio final : public Component {
public:
    float volume = 1.0f;

    void PlayOneShotAt(const SoundRef& clip, Vec3 position, float clip_volume = 1.0f);

    static void describe(ClassInfo<OneShotAudio>& c) { c.field("volume", &OneShotAudio::volume); }
};

} // namespace fieldops
