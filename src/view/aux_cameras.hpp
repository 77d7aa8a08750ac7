#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// A free look camera: turned by the mouse while the right button is held; U lifts it to the overview height.
class LookCamera final : public Component {
public:
    static constexpr float k_pitch_limit = 89.5f;                   // degrees either way
    static constexpr Vec3 k_overview_position{0.0f, 3500.0f, 0.0f}; // local

    float speedNormal = 10.0f;      // carried for the content
    float speedFast = 50.0f;        // carried for the content
    float mouseSensitivityX = 5.0f; // degrees of yaw per unit of "Mouse X"
    float mouseSensitivityY = 5.0f; // degrees of pitch per unit of "Mouse Y"

    static void describe(ClassInfo<LookCamera>& c);

protected:
    void on_start() override;
    void update() override;

private:
    float rotY = 0.0f; // accumulated pitch, degrees
};

// Keeps its object at its own height while following the target across the ground plane.
class CameraFollow final : public Component {
public:
    Transform* Target = nullptr;

    static void describe(ClassInfo<CameraFollow>& c);

protected:
    void late_update() override;
};

// Jitters a transform around the local position it had when the shake was switched on.
class CameraShake final : public Component {
public:
    Transform* camTransform = nullptr; // the own transform when left empty
    float shakeAmount = 0.7f;          // jitter radius, local units
    float decreaseFactor = 1.0f;       // carried for the content

    static void describe(ClassInfo<CameraShake>& c);

protected:
    void on_create() override;
    void on_activate() override;
    void update() override;

private:
    Vec3 restPosition{0.0f};
};

} // namespace fieldops
