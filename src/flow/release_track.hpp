#pragma once

#include <string_view>

namespace fieldops {

class Component;

// A campaign track: the stored key of the highest level released on it, and the value a class-wide copy
// starts from when the program starts.
struct Track {
    std::string_view key;
    int initial;
};

namespace tracks {
inline constexpr Track level{.key = "Level", .initial = 1};
inline constexpr Track level_new{.key = "LevelNew", .initial = 16};
inline constexpr Track level_new2{.key = "LevelNew2", .initial = 21};
} // namespace tracks

// The refresh on creation: the copy takes the stored value when the key exists, and keeps its own otherwise
// (so a value raised earlier in the run outlives a wiped store).
void refresh_copy(const Component& c, const Track& track, int& copy);

// The max-only rule: a level not below the copy raises the copy and is stored, an equal one again. The store
// is not read here; a stale copy can lower the stored value.
void release_level(const Component& c, const Track& track, int& copy, int level);

} // namespace fieldops
