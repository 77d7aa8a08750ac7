#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fieldops {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// x right, y up, z forward. Positive yaw turns forward toward right, positive pitch turns it down,
// positive roll turns up toward left.
constexpr Vec3 k_right{1, 0, 0};
constexpr Vec3 k_up{0, 1, 0};
constexpr Vec3 k_forward{0, 0, 1};

// Degrees. Rolls by z about forward, then pitches by x about right, then yaws by y about up.
Quat euler(float x, float y, float z);
Quat euler(Vec3 degrees);

// Inverse of euler(), each angle in [0, 360). Pitch comes back within [-90, 90] (folded, so -30 reads
// 330). Straight up or down the yaw and roll are one rotation; all of it is reported as yaw.
Vec3 euler_angles(Quat q);

// t is clamped to [0, 1]; always turns the shorter way.
Quat slerp_clamped(Quat a, Quat b, float t);

// The rotation whose forward axis points along direction, with up as close to the given up as it can be.
Quat look_rotation(Vec3 direction, Vec3 up = k_up);

float clamp01(float t);
float ease_toward(float a, float b, float t);
Vec3 ease_toward(Vec3 a, Vec3 b, float t);

// Critically damped step toward target that never passes it; velocity carries over between calls.
float smooth(float current, float target, float& velocity, float smooth_time, float dt);
Vec3 smooth(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt);

// Steps at most max_delta toward target without passing it; a negative max_delta steps away.
float move_toward(float current, float target, float max_delta);

// Shortest signed turn from a to b in degrees, in (-180, 180].
float delta_angle(float a, float b);

} // namespace fieldops
