#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/core/transform.hpp"

#include <cstdint>
#include <vector>

namespace fieldops {

class CapsuleController;

// Bobs its object one unit above and below the height it started at. The bob always runs at
// k_forced_speed, whatever maxSpeed the level gives.
class UpDown final : public Component {
public:
    std::int32_t maxSpeed = k_forced_speed; // rad/s, the bob's angular frequency

    static constexpr std::int32_t k_forced_speed = 3; // rad/s: a period of 2 pi / 3 s

    static void describe(ClassInfo<UpDown>& c);

protected:
    void on_start() override;
    void update() override;

private:
    Vec3 startPosition{0.0f};
};

// Turns its object slowly on the spot about its own vertical axis.
class RotateModel final : public Component {
public:
    static constexpr float k_turn_rate = 60.0f; // degrees per second

    static void describe(ClassInfo<RotateModel>&) {}

protected:
    void update() override;
};

// Walks the character (its CapsuleController) from waypoint to waypoint on a level plane, turning toward each,
// pausing pauseDuration at each, and starting over after the last when it loops.
class WPWalk final : public Component {
public:
    std::vector<Transform*> waypoint;
    float patrolSpeed = 3.0f;   // m/s
    bool loop = true;           // start over at the first point after the last
    float dampingLook = 6.0f;   // turning rate factor, per second
    float pauseDuration = 0.0f; // s at each point

    static constexpr float k_arrival_distance = 0.5f; // m, on the level plane
    static constexpr float k_no_direction = 1e-5f;    // m: closer than this there is no way to face

    static void describe(ClassInfo<WPWalk>& c);

protected:
    void on_start() override;
    void update() override;

private:
    void walk_step();

    float curTime = 0.0f; // game time the current pause began; 0 while not pausing
    std::int32_t currentWaypoint = 0;
    CapsuleController* character = nullptr;
};

} // namespace fieldops
