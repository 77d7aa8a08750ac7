#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class Slider;
class SoundSource;

// The music volume slider's keeper: shows the stored "MusicVolume" and stores what the player sets.
class SetVolume final : public Component {
public:
    SceneObject* mixer = nullptr; // carried for the content
    Slider* slider = nullptr;

    void SetLevel(float sliderValue);
    static void describe(ClassInfo<SetVolume>& c);

    static constexpr float k_default_volume = 0.75f;

protected:
    // Setting the slider raises its value-changed event when the value differs, which applies the stored
    // volume as the scene starts.
    void on_start() override;
};

// Sets the listener volume without storing it.
class VolumeValueChange final : public Component {
public:
    SoundSource* audioSrc = nullptr; // carried for the content
    float musicVolume = 1.0f;

    void SetVolume(float volume);
    static void describe(ClassInfo<VolumeValueChange>& c);
};

} // namespace fieldops
