#pragma once

#include "host/audio/audio_service.hpp"
#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class SoundSource;

// A radio the use ray switches: every use plays its sound on its own source (positional, where it stands).
class Radio final : public Component {
public:
    SoundSource* myFx = nullptr;
    SoundRef radioSound;
    bool play = false; // flipped on every use

    void ChangeRadioState();

    static void describe(ClassInfo<Radio>& c);
};

} // namespace fieldops
