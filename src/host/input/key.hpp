#pragma once

#include <optional>
#include <string_view>

namespace fieldops {

// A physical control: a keyboard key or a mouse button. Written by name in bindings and input scripts
// ("Escape", "A", "0", "F1", "LeftShift", "Mouse1").
enum class Key {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Tab, Return, Space, Backspace, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Up, Down, Left, Right,
    Mouse0, Mouse1, Mouse2, // primary, secondary, middle
    // clang-format on
    Count
};

constexpr int kMouseButtons = 3;

std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key key);
// Mouse button 0 (primary), 1 (secondary) or 2 (middle); nothing for any other number.
std::optional<Key> mouse_key(int button);

} // namespace fieldops
