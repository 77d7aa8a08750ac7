/*
 * Reads the navmesh block of a scene's settings into a NavMeshSettings, and separately reports
 * what is wrong with such a block. Both functions look keys up in one table tying each JSON key to
 * a struct member and a range. The reader is lenient: it starts from the defaults, skips what it
 * can't use and applies no ranges. The checker judges each value alone first, then compares pairs
 * once every written value has passed.
 */
#include "host/core/navmesh_settings.hpp"

#include "host/core/format.hpp"

#include <array>
#include <string>

namespace fieldops {

namespace {

constexpr float k_max_agent_size = 100.0f; // m: past it a size is a typing slip
constexpr float k_max_slope = 89.0f;       // degrees: a wall is never walked
constexpr float k_min_cell = 0.01f;        // m: finer grids cost memory for nothing
constexpr float k_max_cell = 10.0f;        // m

// Ties a JSON key to the float it sets; the pointer to member lets one loop write whichever
// setting was named.
struct SettingKey {
    const char* name;
    float NavMeshSettings::*member;
    ValueRange range;
};

// Both error texts in check_navmesh_settings spell these names out by hand, so a key added here
// has to be added there too.
const std::array<SettingKey, 5> k_keys{{
    {.name = "agentRadius",
     .member = &NavMeshSettings::agentRadius,
     .range = {.min = 0.0f, .max = k_max_agent_size, .low = ValueRange::Low::Above}},
    {.name = "agentHeight",
     .member = &NavMeshSettings::agentHeight,
     .range = {.min = 0.0f, .max = k_max_agent_size, .low = ValueRange::Low::Above}},
    {.name = "agentClimb", .member = &NavMeshSettings::agentClimb, .range = {.min = 0.0f, .max = k_max_agent_size}},
    {.name = "agentMaxSlope", .member = &NavMeshSettings::agentMaxSlope, .range = {.min = 0.0f, .max = k_max_slope}},
    {.name = "cellSize", .member = &NavMeshSettings::cellSize, .range = {.min = k_min_cell, .max = k_max_cell}},
}};

// Returns null for an unknown name; otherwise the pointer is into the constant table and stays
// valid.
const SettingKey* find_key(const std::string& name) {
    for (const SettingKey& k : k_keys)
        if (name == k.name) return &k;
    return nullptr;
}

} // namespace

NavMeshSettings navmesh_settings(const Json& scene_settings) {
    NavMeshSettings out;
    if (!scene_settings.is_object()) return out;
    const auto block = scene_settings.find("navmesh");
    if (block == scene_settings.end() || !block->is_object()) return out;
    for (const auto& [key, value] : block->items()) {
        const SettingKey* k = find_key(key);
        // Unknown keys and values that aren't numbers leave the default in place, while an
        // out-of-range number is stored as it is.
        if (k != nullptr && value.is_number()) out.*(k->member) = value.get<float>();
    }
    return out;
}

void check_navmesh_settings(const JsonAt& at, LoadContext& ctx) {
    if (!at.value.is_object()) {
        ctx.problem(at, "expected an object { agentRadius, agentHeight, agentClimb, agentMaxSlope, cellSize }, got " +
                            describe_json(at.value));
        return;
    }
    // Starts from the defaults, so a written value is later compared with the default of a partner
    // left out.
    NavMeshSettings s;
    bool all_good = true;
    for (const auto& [key, value] : at.value.items()) {
        const JsonAt member = at.child(key);
        const SettingKey* k = find_key(key);
        if (k == nullptr) {
            ctx.problem(member, "navmesh has no setting \"" + key +
                                    "\" (expected agentRadius, agentHeight, agentClimb, agentMaxSlope, cellSize)");
            all_good = false;
            continue;
        }
        float v = 0.0f;
        if (!detail::read_number(member, ctx, v)) {
            all_good = false;
            continue;
        }
        // With Low::Above the minimum itself is refused: an agentRadius of 0 fails, while an
        // agentClimb of 0 passes. A NaN fails either comparison.
        const bool low_ok = k->range.low == ValueRange::Low::Above ? v > k->range.min : v >= k->range.min;
        if (!low_ok || v > k->range.max) {
            detail::check_floats(k->range, &v, 1, member, ctx);
            all_good = false;
            continue;
        }
        s.*(k->member) = v;
    }
    if (!all_good) return; // a pair is judged on values that are themselves fine
    // Each pair's problem sits on the value written that makes it one.
    auto where = [&](const char* first, const char* second) {
        // With only agentHeight 0.3 written, the default climb of 0.4 is too high, and the problem
        // lands on agentHeight, the one key present.
        return at.value.contains(first) ? at.child(first) : at.value.contains(second) ? at.child(second) : at;
    };
    if (s.agentClimb > s.agentHeight)
        ctx.problem(where("agentClimb", "agentHeight"), "navmesh agentClimb " + format_float3(s.agentClimb) +
                                                            " is higher than its agentHeight " +
                                                            format_float3(s.agentHeight));
    // Equal values pass. A lone cellSize of 0.5 fails against the default radius of 0.4.
    if (s.cellSize > s.agentRadius)
        ctx.problem(where("cellSize", "agentRadius"), "navmesh cellSize " + format_float3(s.cellSize) +
                                                          " is larger than its agentRadius " +
                                                          format_float3(s.agentRadius));
}

} // namespace fieldops
