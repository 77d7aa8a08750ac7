#pragma once

namespace fieldops {

// A service that needs its moments in the frame (input, rendering, audio). All hooks default to nothing.
// World::install enrols it; installed services run their moments in install order.
class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void begin_frame() {}   // before the frame's hooks: input is sampled here
    virtual void after_updates() {} // after the after-update hooks
    virtual void render() {}        // drawing, before the immediate-mode UI hooks
    virtual void end_frame() {}     // after destruction
    virtual void scene_changed() {} // a new scene has just been set up
};

} // namespace fieldops
