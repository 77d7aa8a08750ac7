/*
 * Gives cameras their motion, each component writing straight to a transform as it updates. The
 * look camera and the shake carry state between updates, a pitch and a rest position, while the
 * follower works from the current positions alone.
 */
#include "view/aux_cameras.hpp"

#include "host/core/random.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/input/key.hpp"
#include "host/physics/collider.hpp"

#include <algorithm>

namespace fieldops {

namespace {
constexpr int k_secondary_mouse_button = 1;
} // namespace

void LookCamera::describe(ClassInfo<LookCamera>& c) {
    c.field("speedNormal", &LookCamera::speedNormal)
        .field("speedFast", &LookCamera::speedFast)
        .field("mouseSensitivityX", &LookCamera::mouseSensitivityX)
        .field("mouseSensitivityY", &LookCamera::mouseSensitivityY);
}

void LookCamera::on_start() {
    // Physics must not turn the camera.
    if (Body* body = owner().get_component<Body>()) body->freezeRotation = true;
}

void LookCamera::update() {
    const InputLayer& input = need(world().service<InputLayer>());
    Transform& t = transform();
    if (input.mouse_held(k_secondary_mouse_button)) {
        // Yaw is read back from the transform, but pitch is kept in rotY so that the clamp sees a
        // signed value: from 88, a movement of 1 at sensitivity 5 gives 93, held at 89.5 and
        // applied as -89.5 about x.
        const float yaw = t.local_euler_angles().y + input.axis(axes::kMouseX) * mouseSensitivityX;
        rotY = std::clamp(rotY + input.axis(axes::kMouseY) * mouseSensitivityY, -k_pitch_limit, k_pitch_limit);
        t.set_local_euler_angles(Vec3(-rotY, yaw, 0.0f));
    }
    if (input.key_held(Key::U)) t.set_local_position(k_overview_position);
}

void CameraFollow::describe(ClassInfo<CameraFollow>& c) { c.field("Target", &CameraFollow::Target); }

void CameraFollow::late_update() {
    const Vec3 target = need(Target).position();
    Transform& t = transform();
    t.set_position(Vec3(target.x, t.position().y, target.z));
}

void CameraShake::describe(ClassInfo<CameraShake>& c) {
    c.field("camTransform", &CameraShake::camTransform)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor);
}

void CameraShake::on_create() {
    if (camTransform == nullptr) camTransform = &transform();
}

void CameraShake::on_activate() { restPosition = need(camTransform).local_position(); }

void CameraShake::update() {
    // Each offset starts from the rest position, not from the last jittered one, so offsets do not
    // add up; a local position set by other code is overwritten here.
    need(camTransform).set_local_position(restPosition + world().random().inside_unit_sphere() * shakeAmount);
}

} // namespace fieldops
