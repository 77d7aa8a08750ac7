/*
 * Builds a stamped text line for an event and hands it to the sink; the fight events go through
 * event() too.
 */
#include "host/core/trace.hpp"

#include "host/core/clock.hpp"
#include "host/core/format.hpp"
#include "host/core/scene_object.hpp"

namespace fieldops {

std::string Trace::stamp() const {
    return "f=" + std::to_string(clock_->frame()) + " t=" + format_float3(clock_->game_time());
}

void Trace::event(std::string_view what, std::string_view details) {
    if (!sink_) return;
    std::string line = stamp();
    line += ' ';
    line += what;
    if (!details.empty()) {
        line += ' ';
        line += details;
    }
    sink_(line);
}

void Trace::shot(const SceneObject& weapon) {
    // Checked before event() does so itself, because path() would already have built its string by
    // then.
    if (enabled()) event("shot", weapon.path());
}

void Trace::hit(const SceneObject& character, float amount) {
    if (enabled()) event("hit", character.path() + " " + format_float3(amount));
}

void Trace::death(const SceneObject& character) {
    if (enabled()) event("death", character.path());
}

} // namespace fieldops
