#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"

#include <string>

namespace fieldops {

class Lamp;
class Model;

// Switches the Lamp on theLight off and on, the bulb (the Model on this object) glowing with it: in a steady
// rhythm, or at random as a failing tube flickers. The lamp starts lit; the bulb is left alone until the
// first switch.
class FlashingLight final : public Component {
public:
    SceneObject* theLight = nullptr;
    float flashingSpeed = 1.0f; // s lit between flashes
    float flashLength = 0.2f;   // s dark
    bool flashing = true;       // false: random flicker
    Color lightColor;

    // The longest a flicker holds the lamp on or off.
    static constexpr float k_max_flicker_seconds = 0.3f; // s

    static void describe(ClassInfo<FlashingLight>& c);

protected:
    void on_start() override;

private:
    Routine Flashing();
    Routine Flickering();
    void switch_off();
    void switch_on();

    std::string flashingType; // carried for the content
    Color lightBulbColor;     // carried for the content
};

// A beacon: the bulb turns about its own vertical axis by speed degrees every frame (not every second, so it
// spins faster where frames come faster), lamp and bulb in lightColor.
class RotatingLight final : public Component {
public:
    float speed = 5.0f; // degrees per frame
    SceneObject* theLight = nullptr;
    SceneObject* theLightBulb = nullptr;
    Color lightColor;

    static void describe(ClassInfo<RotatingLight>& c);

protected:
    void on_start() override;
    void update() override;
};

// The Lamp on object; ends the operation when it has none.
Lamp& lamp_on(SceneObject& object);
// The Model (the renderer, whose material this is) on object; ends the operation when it has none.
Model& model_on(SceneObject& object);

} // namespace fieldops
