#pragma once

#include "host/audio/audio_service.hpp"
#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"

namespace fieldops {

struct ViewObjectiveNames {
    const char* type;
    const char* tag;   // what the view takes
    const char* sound; // field: the clip played when it takes one
};

namespace objective_ray {
// What the view falls on within reach: the object of the nearest collider hit, or its body's object when the
// collider moves with one; null when nothing is hit.
SceneObject* target(const Component& viewer, float reach);
} // namespace objective_ray

// Looks along the view each frame: shows the hand icon while an item of its tag is within reach, and takes
// it while "Use" is held. One ray a frame, so a sweep across several items takes at most one a frame.
template <const ViewObjectiveNames& N> class ViewObjectiveOf final : public Component {
public:
    static constexpr const ViewObjectiveNames& names = N;
    static constexpr float k_reach = 5.0f; // world units

    SceneEvent onDie;
    SoundRef objSound;
    SceneObject* handIconObject = nullptr;

    static void describe(ClassInfo<ViewObjectiveOf>& c) {
        c.field("onDie", &ViewObjectiveOf::onDie)
            .field(N.sound, &ViewObjectiveOf::objSound)
            .field("handIconObject", &ViewObjectiveOf::handIconObject);
    }

protected:
    void update() override {
        SceneObject* target = objective_ray::target(*this, k_reach);
        if (target == nullptr || !target->compare_tag(N.tag)) {
            deactivate(handIconObject);
            looking = false;
            return;
        }
        activate(handIconObject);
        looking = true;
        if (!button_held(world(), "Use")) return;
        // From the viewer, not the item: the sound is the player's. A temporary source of its own outlives the item.
        play_clip_at(world(), objSound, transform().position(), 1.0f);
        world().destroy(target);
        deactivate(handIconObject);
        onDie.fire();
    }

private:
    bool looking = false; // recomputed each frame; nothing reads it
};

inline constexpr ViewObjectiveNames k_objective_script{
    .type = "ObjectiveScript", .tag = "Objective", .sound = "objSound"};
inline constexpr ViewObjectiveNames k_fuse_raycast{.type = "FuseRaycast", .tag = "Fuse", .sound = "fuseSound"};

using ObjectiveScript = ViewObjectiveOf<k_objective_script>;
using FuseRaycast = ViewObjectiveOf<k_fuse_raycast>;

// An item taken by the use ray: the ray calls ObjectGone when "Use" goes down while it points here.
class MissionRaycast final : public Component {
public:
    SceneEvent onDie{SceneEvent::FiredBy{"ObjectGone"}};
    SoundRef objSound;

    void ObjectGone();

    static void describe(ClassInfo<MissionRaycast>& c);
};

} // namespace fieldops
