/*
 * Drives lamps and the glow of their bulbs. At start each component colours its lamp; after that
 * FlashingLight runs one endless routine that alternates switch_off and switch_on, while
 * RotatingLight turns its bulb in update. Lamps and models are looked up afresh at each use
 * through lamp_on and model_on, which throw when the component is absent, so no pointer to them is
 * kept between frames.
 */
#include "ambient/light_effects.hpp"

#include "ambient/ambient_components.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/render/model.hpp"

namespace fieldops {

namespace {
constexpr Color k_unlit_emission{0, 0, 0, 1};
} // namespace

Lamp& lamp_on(SceneObject& object) {
    Lamp* lamp = object.get_component<Lamp>();
    if (lamp == nullptr) throw MissingReference(object.path() + "/Lamp");
    return *lamp;
}

Model& model_on(SceneObject& object) {
    Model* model = object.get_component<Model>();
    if (model == nullptr) throw MissingReference(object.path() + "/Model");
    return *model;
}

// ---------------------------------------------------------------------------------------------------------
// FlashingLight

void FlashingLight::describe(ClassInfo<FlashingLight>& c) {
    c.field("theLight", &FlashingLight::theLight)
        .field("flashingSpeed", &FlashingLight::flashingSpeed)
        .field("flashLength", &FlashingLight::flashLength)
        .read_only("flashingType", &FlashingLight::flashingType)
        .read_only("lightBulbColor", &FlashingLight::lightBulbColor)
        .field("flashing", &FlashingLight::flashing)
        .field("lightColor", &FlashingLight::lightColor);
}

void FlashingLight::on_start() {
    lamp_on(need(theLight)).color = lightColor;
    // The mode is chosen once, here: changing flashing later does not swap the running routine.
    if (flashing) start_routine("Flashing", Flashing());
    else start_routine("Flickering", Flickering());
}

Routine FlashingLight::Flashing() {
    // With the default 1 s and 0.2 s the lamp goes dark at about 1.0 s, lights at 1.2 s and goes
    // dark again at 2.2 s. The fields are read at each wait, so a new value counts from the next
    // one.
    co_await wait(flashingSpeed);
    for (;;) {
        switch_off();
        co_await wait(flashLength);
        switch_on();
        co_await wait(flashingSpeed);
    }
}

Routine FlashingLight::Flickering() {
    Random& random = world().random();
    // A random first wait keeps lamps that start together from flickering in step.
    co_await wait(random.range(0.0f, k_max_flicker_seconds));
    for (;;) {
        switch_off();
        co_await wait(random.range(0.0f, k_max_flicker_seconds));
        switch_on();
        co_await wait(random.range(0.0f, k_max_flicker_seconds));
    }
}

void FlashingLight::switch_off() {
    lamp_on(need(theLight)).set_enabled(false);
    model_on(owner()).emission = k_unlit_emission;
}

void FlashingLight::switch_on() {
    lamp_on(need(theLight)).set_enabled(true);
    model_on(owner()).emission = lightColor;
}

// ---------------------------------------------------------------------------------------------------------
// RotatingLight

void RotatingLight::describe(ClassInfo<RotatingLight>& c) {
    c.field("speed", &RotatingLight::speed)
        .field("theLight", &RotatingLight::theLight)
        .field("theLightBulb", &RotatingLight::theLightBulb)
        .field("lightColor", &RotatingLight::lightColor);
}

void RotatingLight::on_start() {
    lamp_on(need(theLight)).color = lightColor;
    model_on(need(theLightBulb)).emission = lightColor;
}

void RotatingLight::update() {
    Transform& bulb = need(theLightBulb).transform();
    // Multiplying on the right turns the bulb in its own axes; at the default 5 degrees a full
    // turn takes 72 frames.
    bulb.set_local_rotation(bulb.local_rotation() * glm::angleAxis(glm::radians(speed), k_up));
}

void register_light_effects(Registry& registry) {
    registry.add<FlashingLight>("FlashingLight");
    registry.add<RotatingLight>("RotatingLight");
}

} // namespace fieldops
