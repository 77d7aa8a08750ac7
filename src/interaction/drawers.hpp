#pragma once

#include "host/audio/audio_service.hpp"
#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

class SoundSource;
class StateMachine;

// A drawer sliding in and out along its own forward axis, moved each physics step. The use ray toggles it;
// opening moves it against its forward axis, so a drawer faces the player with its front.
class Drawer final : public Component {
public:
    static constexpr float k_arrived = 0.01f; // world units: closer than this to its end, it stays put

    bool isOpen = false;       // also the pose it was placed in
    float openDistance = 0.0f; // world units between closed and open
    float openSpeed = 0.0f;    // world units per second

    void changeState() { isOpen = !isOpen; }
    void openDrawer() { isOpen = true; }
    void closeDrawer() { isOpen = false; }

    static void describe(ClassInfo<Drawer>& c);

protected:
    void on_start() override;
    void physics_step() override;

private:
    Vec3 positionClosed{0.0f};
    Vec3 positionOpen{0.0f};
    Vec3 openDirection{0.0f};
};

// A drawer whose motion is its state machine's: the bool "isOpen" follows `open` every frame. Operated
// through scene bindings.
class DrawerScript final : public Component {
public:
    bool open = false;
    SoundSource* myFx = nullptr;
    SoundRef doorSound; // played on every change

    void ChangeDrawerState();

    static void describe(ClassInfo<DrawerScript>& c);

protected:
    void on_start() override;
    void update() override;

private:
    StateMachine* drawerStateMachine = nullptr;
};

} // namespace fieldops
