#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace fieldops {

class Clock;
class SceneObject;

// One line per observable event, "f=FRAME t=GAMETIME EVENT DETAILS", for headless runs and tests. Services
// emit their own events (store, sound, ad, open) through the same sink.
class Trace {
public:
    using Sink = std::function<void(std::string_view line)>;

    explicit Trace(const Clock& clock) : clock_(&clock) {}

    bool enabled() const { return static_cast<bool>(sink_); }
    void set_sink(Sink sink) { sink_ = std::move(sink); }
    void event(std::string_view what, std::string_view details);
    // The fights' events, by the object's path; nothing is built while the trace is off. A weapon fired
    // ("shot PATH"), a character took damage ("hit PATH AMOUNT") or died ("death PATH").
    void shot(const SceneObject& weapon);
    void hit(const SceneObject& character, float amount);
    void death(const SceneObject& character);
    // The stamp every line starts with: "f=3 t=0.040".
    std::string stamp() const;

private:
    const Clock* clock_;
    Sink sink_;
};

} // namespace fieldops
