/*
 * Turns keys into names and back through one table indexed by the enum value, and mouse button
 * numbers into keys by their distance from Mouse0.
 */
#include "host/input/key.hpp"

#include <array>
#include <cstddef>

namespace fieldops {

namespace {

// One name too many fails to compile, but one too few leaves an empty entry at the end, so enum
// and table must change together.
constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

// In the order of the enum.
// clang-format off
constexpr std::array<std::string_view, kKeys> kNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Escape", "Tab", "Return", "Space", "Backspace", "Delete",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Up", "Down", "Left", "Right",
    "Mouse0", "Mouse1", "Mouse2",
};
// clang-format on

} // namespace

// The match is exact and case-sensitive: "0" sits at index 26 and gives Digit0, while "a" gives
// nothing.
std::optional<Key> key_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kKeys; ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view key_name(Key key) {
    const auto i = static_cast<std::size_t>(key);
    // Count, like a value beyond it, reads as "?".
    return i < kKeys ? kNames[i] : std::string_view("?");
}

std::optional<Key> mouse_key(int button) {
    if (button < 0 || button >= kMouseButtons) return std::nullopt;
    return static_cast<Key>(static_cast<int>(Key::Mouse0) + button);
}

} // namespace fieldops
