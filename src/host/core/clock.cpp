#include "host/core/clock.hpp"

#include <algorithm>

namespace fieldops {

void Clock::tick(double real_dt) {
    if (ticks_ > 0) ++frame_;
    // Game time starts counting with the second frame: the first has no previous frame to measure.
    const double step = ticks_ == 0 || !(real_dt > 0.0) ? 0.0 : real_dt; // a step that is not a number counts 0
    ++ticks_;
    real_time_ += step;
    unscaled_frame_time_ = static_cast<float>(std::min(step, static_cast<double>(kMaxFrameStep)));
    frame_time_ = unscaled_frame_time_ * time_scale_;
    game_time_ += frame_time_;
    since_load_ += frame_time_;
    physics_accumulator_ += frame_time_;
    if (smoothed_frame_time_ <= 0.0f) {
        smoothed_frame_time_ = frame_time_;
    } else {
        smoothed_frame_time_ += (frame_time_ - smoothed_frame_time_) * 0.2f;
    }
}

int Clock::take_physics_steps() {
    int steps = 0;
    // A small epsilon keeps 0.02 + 0.02 from missing its second step by rounding.
    while (physics_accumulator_ + 1e-9 >= kPhysicsStep) {
        physics_accumulator_ -= kPhysicsStep;
        ++steps;
    }
    return steps;
}

} // namespace fieldops
