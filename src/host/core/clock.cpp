#include "host/core/clock.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

// How far the smoothed frame time moves toward each new frame time.
constexpr float kSmoothing = 0.2f;
// Of a physics step: the game time is exact to a few ulps, so n x 0.02 s may read as a hair under n steps.
constexpr double kStepSlack = 1e-6;

} // namespace

void Clock::tick(double real_dt) {
    if (ticks_ > 0) ++frame_;
    // Game time starts counting with the second frame: the first has no previous frame to measure.
    const double step = ticks_ == 0 || !(real_dt > 0.0) ? 0.0 : real_dt; // a step that is not a number counts 0
    ++ticks_;
    real_time_.advance(step);
    const double unscaled = std::min(step, kMaxFrameStep);
    const double scaled = unscaled * static_cast<double>(time_scale_);
    game_time_.advance(scaled);
    unscaled_frame_time_ = static_cast<float>(unscaled);
    frame_time_ = static_cast<float>(scaled);
    if (smoothed_frame_time_ <= 0.0f) {
        smoothed_frame_time_ = frame_time_;
    } else {
        smoothed_frame_time_ += (frame_time_ - smoothed_frame_time_) * kSmoothing;
    }
}

int Clock::take_physics_steps() {
    // Counted from the game time, never summed, so the count after a long run is exactly its length in steps.
    const auto due = static_cast<std::uint64_t>(std::floor(game_time() / kPhysicsStep + kStepSlack));
    if (due <= physics_steps_) return 0;
    const auto steps = static_cast<int>(due - physics_steps_);
    physics_steps_ = due;
    return steps;
}

} // namespace fieldops
