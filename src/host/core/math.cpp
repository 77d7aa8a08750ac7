#include "host/core/math.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

constexpr double k_deg = 180.0 / 3.14159265358979323846;

// Fold into [0, 360). A tiny negative input must not come back as 360, which rounding to float can
// also produce from just below 360.
float wrap360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    const float f = float(r);
    return f >= 360.0f ? 0.0f : f;
}

} // namespace

Quat euler(float x, float y, float z) {
    const Quat qx = glm::angleAxis(glm::radians(x), k_right);
    const Quat qy = glm::angleAxis(glm::radians(y), k_up);
    const Quat qz = glm::angleAxis(glm::radians(z), k_forward);
    return qy * qx * qz;
}

Quat euler(Vec3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }

Vec3 euler_angles(Quat q) {
    // Double precision: near straight up/down the yaw comes from a tiny horizontal component.
    const glm::dquat d = glm::normalize(glm::dquat(q.w, q.x, q.y, q.z));
    const glm::dmat3 m = glm::mat3_cast(d);
    const glm::dvec3 right = m[0];
    const glm::dvec3 fwd = m[2];

    // forward = (cos p sin y, -sin p, cos p cos y)
    const double horizontal = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    if (horizontal < 1e-5) {
        // With roll 0, right = (cos y, 0, -sin y).
        const double pitch = fwd.y < 0 ? 90.0 : -90.0;
        const double yaw = std::atan2(-right.z, right.x) * k_deg;
        return Vec3(wrap360(pitch), wrap360(yaw), 0.0f);
    }
    const double pitch = std::atan2(-fwd.y, horizontal);
    const double yaw = std::atan2(fwd.x, fwd.z);

    // Read roll from what remains after undoing yaw and pitch, so that any error in yaw is absorbed
    // here and the angles still rebuild the same rotation.
    const glm::dquat rest = glm::angleAxis(-pitch, glm::dvec3(1, 0, 0)) * glm::angleAxis(-yaw, glm::dvec3(0, 1, 0)) * d;
    const glm::dvec3 rolled_right = rest * glm::dvec3(1, 0, 0);
    const double roll = std::atan2(rolled_right.y, rolled_right.x);

    return Vec3(wrap360(pitch * k_deg), wrap360(yaw * k_deg), wrap360(roll * k_deg));
}

Quat slerp_clamped(Quat a, Quat b, float t) {
    t = clamp01(t);
    float cos_theta = glm::dot(a, b);
    if (cos_theta < 0) {
        b = -b;
        cos_theta = -cos_theta;
    }
    if (cos_theta > 0.9995f) {
        // Nearly equal: the sine below would vanish; a straight blend is exact enough.
        return glm::normalize(a * (1 - t) + b * t);
    }
    const float theta = std::acos(cos_theta);
    const float s = std::sin(theta);
    return glm::normalize(a * (std::sin((1 - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

float ease_toward(float a, float b, float t) { return a + (b - a) * clamp01(t); }

Vec3 ease_toward(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

namespace {

float overshoot_dot(float a, float b) { return a * b; }
float overshoot_dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }

// The critically damped step for floats and vectors alike; a vector's overshoot is judged along its motion.
template <class V> V smooth_step(V current, V target, V& velocity, float smooth_time, float dt) {
    // No time has passed, so nothing moves (the general step would round current by way of target).
    if (dt == 0) return current;
    smooth_time = std::max(0.0001f, smooth_time);
    const float omega = 2 / smooth_time;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const V c = current - target;
    const V t = (velocity + omega * c) * dt;
    velocity = (velocity - omega * t) * e;
    V result = target + (c + t) * e;
    if (overshoot_dot(target - current, result - target) > 0) {
        result = target;
        velocity = V(0);
    }
    return result;
}

} // namespace

float smooth(float current, float target, float& velocity, float smooth_time, float dt) {
    return smooth_step(current, target, velocity, smooth_time, dt);
}

Vec3 smooth(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt) {
    return smooth_step(current, target, velocity, smooth_time, dt);
}

float move_toward(float current, float target, float max_delta) {
    const float diff = target - current;
    if (std::abs(diff) <= max_delta) return target;
    return current + (diff > 0 ? max_delta : -max_delta);
}

float delta_angle(float a, float b) {
    const float d = wrap360(double(b) - double(a));
    return d > 180.0f ? d - 360.0f : d;
}

Quat look_rotation(Vec3 direction, Vec3 up) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    const Vec3 f = direction / len;
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-10f) r = glm::cross(std::fabs(f.y) < 0.99f ? k_up : k_right, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    // Columns are where the local axes go: x right, y up, z forward.
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

} // namespace fieldops
