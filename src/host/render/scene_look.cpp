/*
 * Turns a scene's settings JSON into a SceneLook, starting from the defaults and replacing only
 * what reads as valid. The two helpers write their output only on success, so a missing or
 * malformed value leaves the default standing. Nothing is reported to the caller.
 */
#include "host/render/scene_look.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace fieldops {

namespace {

constexpr std::string_view kTexturePrefix = "texture:";

bool read_vec3(const Json& parent, const char* key, Vec3& out) {
    const auto it = parent.find(key);
    if (it == parent.end() || !it->is_array() || it->size() != 3) return false;
    Vec3 v{0.0f};
    for (int i = 0; i < 3; ++i) {
        const Json& n = (*it)[static_cast<std::size_t>(i)];
        if (!n.is_number()) return false;
        v[i] = n.get<float>();
        // Checked after the narrowing: 1e39 is finite as a double but not as a float.
        if (!std::isfinite(v[i])) return false;
    }
    out = v;
    return true;
}

bool read_float(const Json& parent, const char* key, float& out) {
    const auto it = parent.find(key);
    if (it == parent.end() || !it->is_number()) return false;
    const float v = it->get<float>();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

} // namespace

SceneLook SceneLook::from_settings(const Json& settings) {
    SceneLook look;
    if (!settings.is_object()) return look;
    if (const auto sky = settings.find("sky"); sky != settings.end() && sky->is_string()) {
        const std::string& text = sky->get_ref<const std::string&>();
        // "texture:dusk" gives "dusk"; a string without the prefix changes nothing, and sky keeps
        // its default colour either way.
        if (text.starts_with(kTexturePrefix)) look.sky_texture = text.substr(kTexturePrefix.size());
    } else {
        read_vec3(settings, "sky", look.sky);
    }
    read_vec3(settings, "ambient", look.ambient);
    if (const auto sun = settings.find("sun"); sun != settings.end() && sun->is_object()) {
        Vec3 direction{0.0f};
        // A zero vector has no direction and would normalize to NaN.
        if (read_vec3(*sun, "direction", direction) && glm::length(direction) > 0.0f)
            look.sun.direction = glm::normalize(direction);
        read_vec3(*sun, "color", look.sun.color);
        float intensity = 0.0f;
        if (read_float(*sun, "intensity", intensity) && intensity >= 0.0f) look.sun.intensity = intensity;
    }
    if (const auto fog = settings.find("fog"); fog != settings.end() && fog->is_object()) {
        // An empty fog object is enough to turn fog on, from 30 to 200 m.
        look.fog.on = true;
        read_vec3(*fog, "color", look.fog.color);
        // One end given alone moves the other default out of its way.
        float start = look.fog.start;
        float end = look.fog.end;
        const bool has_start = read_float(*fog, "start", start);
        const bool has_end = read_float(*fog, "end", end);
        // A start of 300 alone gives 300 to 300; an end of 10 alone gives 10 to 10.
        if (has_start && !has_end) end = std::max(end, start);
        if (has_end && !has_start) start = std::min(start, end);
        // Both ends are taken or neither: 50 with 20 is refused and 30 to 200 stays.
        if (start >= 0.0f && start <= end) {
            look.fog.start = start;
            look.fog.end = end;
        }
    }
    return look;
}

} // namespace fieldops
