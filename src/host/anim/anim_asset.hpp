#pragma once

#include "host/core/json_source.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fieldops {

// Where a track writes: "PATH/Type.field[.part]", PATH relative to the animated object ("" or "." for itself).
struct TrackTarget {
    std::vector<std::string> path; // child names, one per level
    std::string type;              // registered component class
    std::string field;
    char part = 0;     // 0 for a float field, 'x', 'y', 'z', 'a', ... for a part
    std::string text;  // as written, for messages
    std::string where; // "file:line:col" of the text, for problems found when the track is bound
};

// Type "Transform" names the object's own transform rather than a component: movers (doors, lifts) drive a part
// of its local position, "Transform.position.x", ".y" or ".z". The part's index, or -1 when the target is not
// one of these three.
inline constexpr const char* k_transform_track_type = "Transform";
inline constexpr const char* k_transform_track_parts = "Transform drives position.x, .y or .z only";
int transform_track_axis(const TrackTarget& target);

// A float over normalized time, linear between keys and held beyond the first and last.
struct AnimTrack {
    TrackTarget target;
    std::vector<std::pair<float, float>> keys; // (normalized time, value), time never decreasing
    float sample(float t) const;
};

struct AnimEvent {
    float at = 0.0f;  // normalized time, 0 to 1
    std::string call; // a registered operation with no argument
};

// What a state and a clip share: a length and the tracks and events laid over it.
struct Motion {
    std::string name;
    float length = 1.0f; // s, above 0
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

enum class ParamKind { Int, Bool, Trigger };
const char* param_kind_name(ParamKind kind);

struct AnimParam {
    std::string name;
    ParamKind kind;
};

enum class Compare { IsSet, Equal, NotEqual, Less, Greater };

struct AnimCondition {
    std::size_t param = 0;
    Compare op = Compare::IsSet;
    std::int32_t value = 0; // bools as 0 and 1
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimCondition> when;
};

struct AnimLayer {
    std::vector<Motion> states; // the first is the entry state
    std::vector<AnimTransition> transitions;
};

struct AnimController {
    std::vector<AnimParam> params;
    std::vector<AnimLayer> layers;
    int param_index(std::string_view name) const; // -1 when there is none
};

// Reading and checking a parsed asset file; every problem is reported as file:line:col and any problem
// rejects the whole asset.
std::optional<AnimController> read_controller(const JsonSource& source, std::vector<SourceProblem>& problems);
std::optional<Motion> read_clip(const JsonSource& source, std::vector<SourceProblem>& problems);

} // namespace fieldops
