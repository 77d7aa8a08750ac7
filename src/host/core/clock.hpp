#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fieldops {

// The game's clocks, read once per frame so that every hook and routine of a frame sees the same "now".
class Clock {
public:
    static constexpr float kMaxFrameStep = 1.0f / 3.0f; // s: a long stall counts as a third of a second
    static constexpr float kPhysicsStep = 0.02f;        // s: fixed physics step
    static constexpr float kMaxTimeScale = 100.0f;      // beyond it a frame would owe thousands of physics steps

    // Advances by one frame that took real_dt seconds of real time.
    void tick(double real_dt);
    void scene_loaded() { since_load_ = 0.0; }

    float now() const { return static_cast<float>(game_time_); }
    double game_time() const { return game_time_; }
    float frame_time() const { return frame_time_; }
    float unscaled_frame_time() const { return unscaled_frame_time_; }
    float smoothed_frame_time() const { return smoothed_frame_time_; }
    float time_since_load() const { return static_cast<float>(since_load_); }
    double real_time() const { return real_time_; }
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
    double game_time_ = 0.0;
    double since_load_ = 0.0;
    double real_time_ = 0.0;
    double physics_accumulator_ = 0.0;
    float frame_time_ = 0.0f;
    float unscaled_frame_time_ = 0.0f;
    float smoothed_frame_time_ = 0.0f;
    float time_scale_ = 1.0f;
    std::uint64_t frame_ = 0; // index of the current frame
    std::uint64_t ticks_ = 0;
};

} // namespace fieldops
