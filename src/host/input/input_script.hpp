#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fieldops {

struct SourceProblem;
class InputBindings;

// Largest axis, slider, move or look value a script may give: far past any stick, mouse or slider, and
// small enough that a sum of them over a long run stays finite in float.
inline constexpr double kMaxScriptValue = 1e6;

// One timed input of a headless run: at a frame (or a real time), one action.
struct InputEvent {
    std::optional<long long> frame;
    std::optional<double> time; // real seconds since the start
    std::string action;         // press, release, tap, axis, click, slider, move, look, pick, gui
    std::string name;           // button, key, axis, widget or object path
    std::vector<float> values;  // axis/slider/gui value, move [x, z], look [yaw, pitch]
};

struct InputScript {
    std::vector<InputEvent> events;
    // The last frame an event is due in, for a run without a frame count.
    long long last_frame(double dt) const;
};

// Reads `{ "events": [ ... ] }`; every problem is reported as file:line:col: message. With `bindings`, a
// pressed name that is neither a key nor a bound button, and an axis neither bound nor fed by the runtime,
// are problems too.
std::optional<InputScript> read_input_script(const std::string& file, std::vector<SourceProblem>& problems,
                                             const InputBindings* bindings = nullptr);

} // namespace fieldops
