#pragma once

#include "host/audio/sound_source.hpp"
#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"

#include <cstdint>
#include <string>

namespace fieldops {

class ClipPlayer;
class PlayerStatus;

// How long a refused door shows its locked message.
inline constexpr float k_locked_text_seconds = 2.0f; // s

// A door that swings about the forward axis of its parent's space toward its open or closed angle, easing in:
// fast at first, slower as it nears the angle. The two hinged classes differ only in the pitch of the pose and
// in the name of their use operation, which each supplies.
class HingedDoor : public Component {
public:
    bool open = false;
    float doorOpenAngle = 90.0f; // degrees
    float doorCloseAngle = 0.0f; // degrees
    float smooth = 2.0f;         // share of the remaining angle per second
    SoundSource* myFx = nullptr;
    SoundRef doorSound;
    SoundRef lockedDoorSound;
    bool isLocked = false;
    std::string doorName; // carried for the content
    SceneObject* lockedText = nullptr;

protected:
    explicit HingedDoor(float pitch) : pitch_(pitch) {}

    // The use operation: a locked door refuses, any other one flips.
    void change_state();

    void update() override;

    template <class T> static ClassInfo<T>& describe_fields(ClassInfo<T>& c) {
        return c.field("open", &HingedDoor::open)
            .field("doorOpenAngle", &HingedDoor::doorOpenAngle)
            .field("doorCloseAngle", &HingedDoor::doorCloseAngle)
            .field("smooth", &HingedDoor::smooth)
            .field("myFx", &HingedDoor::myFx)
            .field("doorSound", &HingedDoor::doorSound)
            .field("lockedDoorSound", &HingedDoor::lockedDoorSound)
            .field("isLocked", &HingedDoor::isLocked)
            .field("doorName", &HingedDoor::doorName)
            .field("lockedText", &HingedDoor::lockedText);
    }

private:
    float pitch_; // degrees about x, the pose's fixed part
};

// The hinged door the use ray opens.
class DoorScript final : public HingedDoor {
public:
    static constexpr float k_pitch = 0.0f; // degrees
    DoorScript() : HingedDoor(k_pitch) {}

    void ChangeDoorState() { change_state(); }

    static void describe(ClassInfo<DoorScript>& c) {
        describe_fields(c).op("ChangeDoorState", &DoorScript::ChangeDoorState);
    }
};

// The hinged door of a model lying on its back, pitched up; only scene bindings operate it.
class DoorScriptDouble final : public HingedDoor {
public:
    static constexpr float k_pitch = -90.0f; // degrees
    DoorScriptDouble() : HingedDoor(k_pitch) {}

    void ChangeDDoorState() { change_state(); }

    static void describe(ClassInfo<DoorScriptDouble>& c) {
        describe_fields(c).op("ChangeDDoorState", &DoorScriptDouble::ChangeDDoorState);
    }
};

// The local axis a sliding door travels along; any other value moves nothing.
enum class OpenDirection : std::int32_t { x = 0, y = 1, z = 2 };

// A door whose body slides along one local axis, easing in; a locked one opens only while the player's key
// ring holds the key named doorName, tested again on every use.
class DoorUpScript final : public Component {
public:
    SoundSource* myFx = nullptr;
    SoundRef doorUpSound;
    SoundRef lockedDoorSound;
    bool isLocked = false;
    std::string doorName; // the key that opens it
    SceneObject* lockedText = nullptr;
    OpenDirection direction = OpenDirection::y;
    float openDistance = 3.0f; // local units along direction
    float openSpeed = 2.0f;    // share of the remaining travel per second
    Transform* doorBody = nullptr;

    void ChangeDoorUpState();

    bool is_open() const { return open_; }
    Vec3 default_door_position() const { return defaultDoorPosition_; }

    static void describe(ClassInfo<DoorUpScript>& c);

protected:
    void on_start() override;
    void update() override;

private:
    bool open_ = false;
    Vec3 defaultDoorPosition_{0.0f}; // doorBody's local position at start: closed
    PlayerStatus* playerStatus_ = nullptr;
};

// An automatic door: the player or an NPC walking into its trigger volume opens it by clip, and it closes
// again once the player has left. NPCs open a locked one; the player neither opens it nor lets it close.
class HangarDoor final : public Component {
public:
    static constexpr const char* k_open_clip = "HangarDoor1Open";
    static constexpr const char* k_close_clip = "HangarDoor1Close";
    static constexpr float k_motion_seconds = 1.0f; // s the door takes to open or close

    bool isLocked = false;
    SoundSource* myFx = nullptr;
    SoundRef doorSoundOpen;
    SoundRef doorSoundClosed;

    bool door_can_open() const { return doorCanOpen_; }
    bool door_can_close() const { return doorCanClose_; }

    static void describe(ClassInfo<HangarDoor>& c);

protected:
    void on_trigger_enter(Component& other) override;
    void on_trigger_exit(Component& other) override;

private:
    Routine OpenDoor();
    Routine CloseDoor();
    ClipPlayer& clips() const; // the clip animation beside the door

    bool doorCanClose_ = false; // the player has left; a waiting close may run
    bool doorCanOpen_ = true;   // closed, and may open
};

} // namespace fieldops
