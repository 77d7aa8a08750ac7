/*
 * Reads a file of scripted input into a list of events, and works out the last frame such a list
 * reaches. The reader checks every event, collects problems with their place in the file and
 * returns a script only if it added none. Each event of a returned script has a frame or a time,
 * and exactly one action with its name, its values or both. Names of buttons and axes are checked
 * against the bindings only when the caller passes some.
 */
#include "host/input/input_script.hpp"

#include "host/core/format.hpp"
#include "host/core/json_source.hpp"
#include "host/input/input_bindings.hpp"
#include "host/input/input_layer.hpp"
#include "host/input/key.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace fieldops {

// The largest frame over all events, whatever their order, and 0 for an empty script. dt is in
// seconds per frame and must be above zero.
long long InputScript::last_frame(double dt) const {
    long long last = 0;
    for (const InputEvent& e : events) {
        // A time between two frames counts as the later one: 0.05 s at a dt of 0.02 s is 2.5
        // frames, which gives 3. Reading the time without a test relies on the reader having set
        // one of the two.
        const long long f = e.frame ? *e.frame : static_cast<long long>(std::ceil(*e.time / dt));
        last = std::max(last, f);
    }
    return last;
}

namespace {

bool usable_value(const Json& v) {
    if (!v.is_number()) return false;
    // Taken as a double, so the limit is tested before the value is narrowed to float.
    const double d = v.get<double>();
    return std::isfinite(d) && std::abs(d) <= kMaxScriptValue;
}

// An object path as the scene root sees it: names joined by single slashes, none of them empty.
bool well_formed_path(const std::string& path) {
    // "Canvas/Box" passes; "/Canvas", "Canvas/" and "Canvas//Box" do not.
    return !path.empty() && !path.starts_with('/') && !path.ends_with('/') && path.find("//") == std::string::npos;
}

bool known_button(const InputBindings& b, const std::string& name) {
    // A key name needs no binding, in line with HeldControls::set_held, which also tries the name
    // as a key first.
    return key_from_name(name) || b.button(name) != nullptr;
}

bool known_axis(const InputBindings& b, const std::string& name) {
    static constexpr std::array kRuntimeAxes = {axes::kMouseX, axes::kMouseY,  axes::kMouseScrollWheel, axes::kMoveX,
                                                axes::kMoveZ,  axes::kLookYaw, axes::kLookPitch};
    // The runtime's own axes count even when no key is bound to them, so "Mouse X" is accepted
    // with an empty table.
    return b.axis(name) != nullptr || std::find(kRuntimeAxes.begin(), kRuntimeAxes.end(), name) != kRuntimeAxes.end();
}

} // namespace

std::optional<InputScript> read_input_script(const std::string& file, std::vector<SourceProblem>& problems,
                                             const InputBindings* bindings) {
    std::optional<JsonSource> src = JsonSource::read_file(file, problems);
    if (!src) return std::nullopt;
    // Problems the caller's list held before this point do not reject the script.
    const std::size_t before = problems.size();
    auto problem = [&](const std::string& pointer, const std::string& message) {
        problems.push_back({src->where(pointer) + ": " + message});
    };
    // For a key that is itself wrong, where the plain helper reports on the value.
    auto key_problem = [&](const std::string& pointer, const std::string& message) {
        problems.push_back({src->where_key(pointer) + ": " + message});
    };
    const Json& root = src->root();
    if (!root.is_object() || !root.contains("events") || !root["events"].is_array()) {
        problem("", "expected { \"events\": [ ... ] }");
        return std::nullopt;
    }
    InputScript script;
    const Json& events = root["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string at = "/events/" + std::to_string(i);
        const Json& e = events[i];
        if (!e.is_object()) {
            problem(at, "expected an event object, got " + describe_json(e));
            // Goes on to the next event, so one read reports the problems of all of them.
            continue;
        }
        InputEvent ev;
        // Bounded like the run lengths of the command line, so a frame count never overflows.
        if (e.contains("frame") && e["frame"].is_number_integer() && e["frame"].get<long long>() >= 0 &&
            e["frame"].get<long long>() <= 1000000000000LL) {
            // A usable frame wins over a time given beside it.
            ev.frame = e["frame"].get<long long>();
        } else if (e.contains("time") && e["time"].is_number() && e["time"].get<double>() >= 0 &&
                   e["time"].get<double>() <= 1e8) {
            ev.time = e["time"].get<double>();
        } else {
            // No early exit here: the event's input is still checked, so both mistakes show up in
            // one read.
            problem(at, "an event needs \"frame\" (a frame number, up to 1e12) or \"time\" (seconds, up to 1e8)");
        }
        int actions = 0;
        for (const auto& [key, value] : e.items()) {
            const std::string kp = at + "/" + JsonSource::escape_pointer_token(key);
            // These belong to the action and are not actions themselves, so they stay out of the
            // count.
            if (key == "frame" || key == "time" || key == "value") continue;
            // Counted before the checks below, so a malformed action is not reported a second time
            // as a missing one.
            ++actions;
            ev.action = key;
            if (key == "pick" || key == "gui") {
                // Only the form of the path is checked, not whether such an object exists.
                if (!value.is_string() || !well_formed_path(value.get<std::string>())) {
                    problem(kp, quoted_text(key) +
                                    " names an object by its path from the scene root (\"Canvas/Box\"), got " +
                                    describe_json(value));
                    continue;
                }
                ev.name = value.get<std::string>();
                if (key == "gui") {
                    if (!e.contains("value") || !usable_value(e["value"])) {
                        // Points at the value when there is one, else at the action that lacks it.
                        problem(e.contains("value") ? at + "/value" : kp,
                                "\"gui\" needs a numeric \"value\" (-1e6 to 1e6), the slider's new value");
                        continue;
                    }
                    ev.values = {e["value"].get<float>()};
                }
            } else if (key == "press" || key == "release" || key == "tap" || key == "click" || key == "axis" ||
                       key == "slider") {
                if (!value.is_string() || value.get<std::string>().empty()) {
                    problem(kp, quoted_text(key) + " names a button, key, axis or widget, got " + describe_json(value));
                    continue;
                }
                ev.name = value.get<std::string>();
                // Without bindings any non-empty name passes. Names for "click" and "slider" are
                // widgets, so the table has no say in them.
                if (bindings != nullptr) {
                    const bool pressed = key == "press" || key == "release" || key == "tap";
                    if (pressed && !known_button(*bindings, ev.name)) {
                        problem(kp, "no button or key named " + quoted_text(ev.name));
                        continue;
                    }
                    if (key == "axis" && !known_axis(*bindings, ev.name)) {
                        problem(kp, "no axis named " + quoted_text(ev.name));
                        continue;
                    }
                }
                if (key == "axis" || key == "slider") {
                    if (!e.contains("value") || !usable_value(e["value"])) {
                        problem(e.contains("value") ? at + "/value" : kp,
                                quoted_text(key) + " needs a numeric \"value\" (-1e6 to 1e6)");
                        continue;
                    }
                    ev.values = {e["value"].get<float>()};
                }
            } else if (key == "move" || key == "look") {
                // The size is tested before the elements, since indexing a constant array past its
                // end is undefined.
                if (!value.is_array() || value.size() != 2 || !usable_value(value[0]) || !usable_value(value[1])) {
                    problem(kp, quoted_text(key) + " needs two numbers (-1e6 to 1e6), got " + describe_json(value));
                    continue;
                }
                ev.values = {value[0].get<float>(), value[1].get<float>()};
            } else {
                key_problem(kp, "unknown input " + quoted_text(key) +
                                    " (expected press, release, tap, axis, click, slider, move, look, pick or gui)");
            }
        }
        // An event with only a frame has 0 inputs, and one with both "press" and "tap" has 2. With
        // two, the later would have overwritten the action of the first, so the event is refused.
        if (actions != 1) problem(at, "an event has exactly one input, it has " + std::to_string(actions));
        // Added even if it has a problem, which is harmless: the test after the loop then drops
        // the whole script.
        script.events.push_back(std::move(ev));
    }
    if (problems.size() != before) return std::nullopt;
    return script;
}

} // namespace fieldops
