#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"

namespace fieldops {

// A value on a track between minValue and maxValue (either order). onValueChanged gets the new value, and
// is raised only when the value changes.
class Slider final : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    SceneEvent onValueChanged{SceneEvent::FiredBy{"SetValue"}};

    static void describe(ClassInfo<Slider>& c);

    // Clamped to the range; a number that is none is ignored.
    void set_value(float v);
    // The value is clamped again to the new range, raising the event if that moves it.
    void set_min_value(float v);
    void set_max_value(float v);
    // A player's drag: honoured only when the slider is active in the hierarchy and enabled.
    bool drag_to(float v);

    void SetValue(float v) { set_value(v); }

protected:
    // A scene may place the value off the track; it is put back on quietly, as nobody moved it.
    void on_activate() override { value = clamped(value); }

private:
    float clamped(float v) const;
};

} // namespace fieldops
