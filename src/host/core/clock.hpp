#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fieldops {

// A time kept as a run of equal steps since the step last changed: start + count x step, in double. A fixed
// step never sums its rounding errors however long the run, so a wait of whole steps ends on its frame after
// two hours as at the start. A pause or a slow motion starts a new run from where the time stands; a step
// that changes every frame (a real clock) is a plain double sum.
class SteppedTime {
public:
    void advance(double step) {
        if (step != step_) {
            start_ = seconds();
            step_ = step;
            count_ = 0;
        }
        ++count_;
    }
    double seconds() const { return start_ + static_cast<double>(count_) * step_; }

private:
    double start_ = 0.0;
    double step_ = 0.0;
    std::uint64_t count_ = 0;
};

// The game's clocks, read once per frame so that every hook and routine of a frame sees the same "now".
class Clock {
public:
    static constexpr double kMaxFrameStep = 1.0 / 3.0; // s: a long stall counts as a third of a second
    static constexpr double kPhysicsStep = 0.02;       // s: fixed physics step
    static constexpr float kMaxTimeScale = 100.0f;     // beyond it a frame would owe thousands of physics steps

    // Advances by one frame that took real_dt seconds of real time.
    void tick(double real_dt);
    void scene_loaded() { load_time_ = game_time(); }

    float now() const { return static_cast<float>(game_time()); }
    double game_time() const { return game_time_.seconds(); }
    float frame_time() const { return frame_time_; }
    float unscaled_frame_time() const { return unscaled_frame_time_; }
    float smoothed_frame_time() const { return smoothed_frame_time_; }
    float time_since_load() const { return static_cast<float>(game_time() - load_time_); }
    double real_time() const { return real_time_.seconds(); }
    float time_scale() const { return time_scale_; }
    // Clamped to [0, kMaxTimeScale]; a value that is not a number leaves the scale as it was.
    void set_time_scale(float scale) {
        if (!std::isnan(scale)) time_scale_ = std::clamp(scale, 0.0f, kMaxTimeScale);
    }
    std::uint64_t frame() const { return frame_; }
    bool first_frame() const { return ticks_ <= 1; }

    // Whole physics steps due this frame; the rest carries over.
    int take_physics_steps();

private:
    SteppedTime game_time_;
    SteppedTime real_time_;
    double load_time_ = 0.0;          // s of game time when the scene loaded
    std::uint64_t physics_steps_ = 0; // taken since the start
    float frame_time_ = 0.0f;
    float unscaled_frame_time_ = 0.0f;
    float smoothed_frame_time_ = 0.0f;
    float time_scale_ = 1.0f;
    std::uint64_t frame_ = 0; // index of the current frame
    std::uint64_t ticks_ = 0;
};

} // namespace fieldops
