#pragma once

#include "host/input/input_bindings.hpp"
#include "host/input/key.hpp"

#include <bitset>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace fieldops {

// What every input backend keeps between its frames: the keys and mouse buttons held now and in the frame
// before, buttons held by name, axis values set from outside, and the bindings that turn keys into named
// buttons and axes. A backend decides what is held; the reads here answer the InputLayer's questions.
class HeldControls {
public:
    using Keys = std::bitset<static_cast<std::size_t>(Key::Count)>;

    explicit HeldControls(InputBindings bindings) : bindings_(std::move(bindings)) {}

    // The start of a frame: what is held now becomes what was held before.
    void next_frame() {
        was_held_ = held_;
        named_was_held_ = named_held_;
    }
    void set_key(Key key, bool down) { held_.set(index(key), down); }
    void set_keys(const Keys& keys) { held_ = keys; }
    // A key or mouse button by its name ("E", "Mouse0"), else a named button ("Use") held directly.
    void set_held(std::string_view name, bool down);
    // Stays until set again; nothing is allocated once a name has been set.
    void set_axis(std::string_view name, float value);

    bool key_held(Key key) const { return held_.test(index(key)); }
    bool key_down(Key key) const { return held_.test(index(key)) && !was_held_.test(index(key)); }
    // 0 primary, 1 secondary, 2 middle; false for a button the keys do not name.
    bool mouse_held(int button) const {
        const std::optional<Key> k = mouse_key(button);
        return k && key_held(*k);
    }
    bool mouse_down(int button) const {
        const std::optional<Key> k = mouse_key(button);
        return k && key_down(*k);
    }
    bool button_held(std::string_view name) const { return held(name, held_, named_held_); }
    bool button_down(std::string_view name) const {
        return held(name, held_, named_held_) && !held(name, was_held_, named_was_held_);
    }
    bool button_was_held(std::string_view name) const { return held(name, was_held_, named_was_held_); }
    // The value set plus the bound keys (+1 positive, -1 negative), within [-1, 1] for a key-bound axis;
    // an axis without keys gives its value as set.
    float axis(std::string_view name) const;

    const InputBindings& bindings() const { return bindings_; }

private:
    using Names = std::set<std::string, std::less<>>;

    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    bool held(std::string_view name, const Keys& keys, const Names& named) const;

    InputBindings bindings_;
    Keys held_;
    Keys was_held_; // in the previous frame
    Names named_held_;
    Names named_was_held_;
    std::map<std::string, float, std::less<>> axes_;
};

} // namespace fieldops
