/*
 * Answers reads of buttons and axes from held keys, names held directly and axis values set from
 * outside. A name that is a key goes to the key bits, so the named set holds only names that are
 * no key.
 */
#include "host/input/held_controls.hpp"

#include <algorithm>

namespace fieldops {

void HeldControls::set_held(std::string_view name, bool down) {
    if (const std::optional<Key> key = key_from_name(name)) {
        set_key(*key, down);
    } else if (down) {
        // Releasing a name that was not held changes nothing.
        named_held_.emplace(name);
    } else if (const auto it = named_held_.find(name); it != named_held_.end()) {
        named_held_.erase(it);
    }
}

void HeldControls::set_axis(std::string_view name, float value) {
    if (const auto it = axes_.find(name); it != axes_.end()) {
        it->second = value;
    } else {
        axes_.emplace(std::string(name), value);
    }
}

bool HeldControls::held(std::string_view name, const Keys& keys, const Names& named) const {
    if (named.contains(name)) return true;
    if (const std::vector<Key>* bound = bindings_.button(name))
        for (Key k : *bound)
            if (keys.test(index(k))) return true;
    return false;
}

float HeldControls::axis(std::string_view name) const {
    const auto it = axes_.find(name);
    const float set = it == axes_.end() ? 0.0f : it->second;
    const AxisKeys* bound = bindings_.axis(name);
    if (bound == nullptr) return set;
    auto any = [&](const std::vector<Key>& ks) {
        return std::any_of(ks.begin(), ks.end(), [&](Key k) { return held_.test(index(k)); });
    };
    // Several keys on one side count once, and keys on both sides cancel to 0.
    const float keys = (any(bound->positive) ? 1.0f : 0.0f) - (any(bound->negative) ? 1.0f : 0.0f);
    // With 0.5 set and a positive key held, the sum 1.5 becomes 1.
    return std::clamp(set + keys, -1.0f, 1.0f);
}

} // namespace fieldops
