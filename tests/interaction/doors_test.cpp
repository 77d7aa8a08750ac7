/*
 * Plays hinged, sliding and hangar doors in a headless game and checks their motion, sounds, locks
 * and messages. A test builds its scene text with door() or hangar(), play() boots a world around
 * it, use() triggers a door's operation or walk() moves a visitor into its trigger, and run() lets
 * game time pass. Results are read from transforms, the sound records and the active state of the
 * Locked object. Because play() boots the world anew, one test can run a table of cases, each
 * starting with no sounds recorded.
 */
#include "host/audio/recording_audio.hpp"
#include "host/core/reflection.hpp"
#include "host/core/transform.hpp"
#include "host/framework/player_status.hpp"
#include "interaction/doors.hpp"
#include "support/headless_test.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The step handed to boot_world(). The expected fractions rest on it: a rate of 2 covers 2/60 =
// 1/30 of the remaining way in a frame.
constexpr double k_dt = 1.0 / 60.0;

float degrees_between(Quat a, Quat b) {
    // The turn from a to b has the sine of half its angle as vector length and the cosine as w.
    // For 90 degrees both are 0.707, atan2 gives 45, and doubling restores 90. The absolute value
    // is needed because q and -q are the same rotation; atan2 also stays accurate near zero, where
    // the landing checks work.
    const Quat turn = glm::inverse(a) * b;
    return glm::degrees(2.0f * std::atan2(glm::length(Vec3(turn.x, turn.y, turn.z)), std::abs(turn.w)));
}

// A headless game over a content folder of its own: the fixture sounds ("beep" for doors, "pickup" for a
// locked door) and the hangar door's two clips, which lift its panel by 3 units and lower it again.
struct DoorsTest : HeadlessTest {
    DoorsTest() : HeadlessTest("doors") {
        // The content has to be on disk before play() boots the world from it. Each ofstream is a
        // temporary, so its file is flushed and closed at the end of its own statement.
        std::filesystem::create_directories(data_dir / "content" / "anims");
        std::filesystem::copy(fixtures_dir() / "sounds", data_dir / "content" / "sounds");
        std::ofstream(data_dir / "content" / "anims" / "hangar_open.json") << R"({ "name": "HangarDoor1Open",
            "length": 1, "tracks": [ { "field": "Panel/Transform.position.y", "keys": [[0, 0], [1, 3]] } ] })";
        std::ofstream(data_dir / "content" / "anims" / "hangar_close.json") << R"({ "name": "HangarDoor1Close",
            "length": 1, "tracks": [ { "field": "Panel/Transform.position.y", "keys": [[0, 3], [1, 0]] } ] })";
    }

    void play(const std::string& objects) {
        // The objects text is appended after the Eye entry and must therefore begin with a comma.
        // The one step at the end lets the scene start before a test acts on it.
        boot_world({"level0"}, data_dir / "content", k_dt, {}, data_dir / "data");
        const LoadResult r = t->load_text(R"({ "objects": [
            { "id": "Locked", "active": false },
            { "id": "Player", "tag": "Player", "components": [ { "type": "PlayerStatus", "enabled": false } ] },
            { "id": "Eye", "components": [ { "type": "Camera", "main": true },
                                           { "type": "CameraControl", "enabled": false, "playerObj": "@Player" } ] })" +
                                          objects + " ] }");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    // Rounds to whole frames: 0.98 s is 58.8 and runs 59 steps, 0.04 s is 2.4 and runs 2. Checks
    // close to a deadline have to allow for this.
    void run(double seconds) { t->step(static_cast<int>(std::lround(seconds / k_dt))); }
    // Calls an operation the way a scene binding or the use ray does.
    void use(const std::string& path, const std::string& type, const std::string& op) {
        // Looks up component and operation by name, as scene data does, so a renamed operation
        // fails here. A failed ASSERT leaves only this helper; the calling test goes on.
        Component* c = at(path).component_named(type);
        ASSERT_NE(c, nullptr) << type;
        const OpInfo* info = c->class_desc().op(op);
        ASSERT_NE(info, nullptr) << op;
        t->world.call(*c, *info, {});
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        // One "clip source" string per sound in the order played, so a test can check which sound
        // came from which object and in what order.
        for (const SoundRecord& s : dynamic_cast<RecordingAudio&>(*t->world.service<AudioService>()).records())
            out.push_back(s.clip + " " + s.source);
        return out;
    }
    // On the pose and resting there: the next frame leaves the transform alone, so its body is not posed again.
    void expect_landed(const Transform& door, Quat pose) {
        EXPECT_LT(degrees_between(door.local_rotation(), pose), 1e-4f);
        const std::uint32_t revision = door.revision();
        t->step();
        EXPECT_EQ(door.revision(), revision);
    }
    bool locked_text_shown() const { return at("Locked").active_self(); }
    std::vector<std::string> missing_lines() const {
        std::vector<std::string> out;
        for (const std::string& e : t->events())
            if (e.starts_with("missing")) out.push_back(e);
        return out;
    }
};

// A door object carrying its sound source and one door component with these extra fields.
std::string door(const std::string& id, const std::string& type, const std::string& fields,
                 const std::string& extra = "") {
    // Both extra and fields are pasted in after an existing member, so each must be empty or begin
    // with a comma. extra lands in the object, for a rotation or children, and fields in the door
    // component.
    return R"(, { "id": ")" + id + R"(")" + extra + R"(, "components": [
        { "type": "SoundSource", "playOnStart": false, "spatialBlend": 1 },
        { "type": ")" +
           type + R"(", "myFx": "@)" + id + R"(/SoundSource", "lockedDoorSound": "sound:pickup",
          "lockedText": "@Locked")" +
           fields + " } ] }";
}

struct HingedCase {
    const char* type;
    const char* op;
    float pitch; // degrees, the pose's fixed part
};
constexpr HingedCase k_hinged[] = {
    {.type = "DoorScript", .op = "ChangeDoorState", .pitch = 0.0f},
    {.type = "DoorScriptDouble", .op = "ChangeDDoorState", .pitch = -90.0f},
};

TEST_F(DoorsTest, AHingedDoorCoversItsShareOfTheRemainingAngleEachFrameAndLandsExactly) {
    // Both hinged types go through the same checks. The second starts pitched by -90 degrees,
    // which shows that the swing changes only the third angle and keeps the pitch it was placed
    // with.
    for (const HingedCase& c : k_hinged) {
        SCOPED_TRACE(c.type);
        play(door("Door", c.type, R"(, "doorSound": "sound:beep", "doorOpenAngle": 90, "doorCloseAngle": 0)",
                  R"(, "rotation": [)" + std::to_string(c.pitch) + ", 0, 0]"));
        const Transform& pose = at("Door").transform();
        EXPECT_LT(degrees_between(pose.local_rotation(), euler(c.pitch, 0, 0)), 1e-3f) << "closed after a frame";

        use("Door", c.type, c.op);
        EXPECT_THAT(sounds(), ElementsAre("beep Door"));
        t->step();
        // smooth 2 at 60 frames a second: 1/30 of the remaining 90 degrees, then 1/30 of what is left.
        EXPECT_NEAR(degrees_between(pose.local_rotation(), euler(c.pitch, 0, 0)), 3.0f, 1e-3f);
        t->step();
        EXPECT_NEAR(degrees_between(pose.local_rotation(), euler(c.pitch, 0, 0)), 3.0f + 87.0f / 30.0f, 1e-3f);
        // Taking 1/30 of the rest for 300 more frames would still leave about 0.003 degrees, above
        // the 0.0001 that expect_landed() allows. The door must therefore end by being set on its
        // pose.
        run(5.0);
        expect_landed(pose, euler(c.pitch, 0, 90));

        // Used again mid-swing it turns back from where it stands.
        use("Door", c.type, c.op);
        // 15 frames of closing leave about 90 * (29/30)^15 = 54 degrees, so the wide bounds only
        // make sure the door is caught between its ends.
        run(0.25);
        const float midway = degrees_between(pose.local_rotation(), euler(c.pitch, 0, 0));
        EXPECT_GT(midway, 10.0f);
        EXPECT_LT(midway, 80.0f);
        // The third use reverses it again. The angle must grow from midway at the next step,
        // neither continuing to close nor jumping to an end.
        use("Door", c.type, c.op);
        t->step();
        EXPECT_GT(degrees_between(pose.local_rotation(), euler(c.pitch, 0, 0)), midway);
        run(5.0);
        expect_landed(pose, euler(c.pitch, 0, 90));
        EXPECT_EQ(sounds().size(), 3u);
        EXPECT_FALSE(locked_text_shown()) << "a successful use hides the message";
        EXPECT_THAT(missing_lines(), IsEmpty());
    }
}

TEST_F(DoorsTest, ARateOfAFrameOrMoreSwingsTheWholeWayInOneFrame) {
    // 60 / 60 makes the share of one frame the whole remaining angle, so a single step has to land
    // on -45 exactly and not swing past it.
    play(door("Door", "DoorScript", R"(, "smooth": 60, "doorOpenAngle": -45, "doorSound": "sound:beep")"));
    use("Door", "DoorScript", "ChangeDoorState");
    t->step();
    expect_landed(at("Door").transform(), euler(0, 0, -45));
}

// A refused door: the locked sound, the message for 2 s, no motion. Whatever keys the player holds, a locked
// hinged door stays shut; a sliding one opens only for the key it names.
struct RefusedCase {
    const char* name;
    const char* type;
    const char* op;
    std::vector<std::string> keys;
};

TEST_F(DoorsTest, ARefusedUseSoundsShowsTheMessageForItsTimeAndMovesNothing) {
    const std::string locked = R"(, "isLocked": true, "doorName": "RedKey", "doorSound": "sound:beep")";
    const std::string slide = R"(, "isLocked": true, "doorName": "RedKey", "doorUpSound": "sound:beep",
                                  "doorBody": "@Panel")";
    // The key sets cover different refusals: a locked hinged door ignores even the key with its
    // own name, and a sliding one compares names with case, so "redkey" does not pass for
    // "RedKey".
    for (const RefusedCase& c : {
             RefusedCase{.name = "empty ring", .type = "DoorScript", .op = "ChangeDoorState", .keys = {}},
             RefusedCase{
                 .name = "its name on the ring", .type = "DoorScript", .op = "ChangeDoorState", .keys = {"RedKey"}},
             RefusedCase{.name = "empty ring", .type = "DoorUpScript", .op = "ChangeDoorUpState", .keys = {}},
             RefusedCase{.name = "the wrong key",
             .type = "DoorUpScript",
             .op = "ChangeDoorUpState",
             .keys = {"BlueKey", "redkey"}},
         }) {
        SCOPED_TRACE(std::string(c.type) + ", " + c.name);
        play(door("Gate", c.type, std::string(c.type) == "DoorScript" ? locked : slide,
                  R"(, "children": [ { "id": "Panel" } ])"));
        for (const std::string& key : c.keys) get<PlayerStatus>("Player").GiveKey(key);
        use("Gate", c.type, c.op);
        EXPECT_THAT(sounds(), ElementsAre("pickup Gate"));
        EXPECT_TRUE(locked_text_shown());
        run(1.0);
        use("Gate", c.type, c.op); // a second try starts a second message routine
        EXPECT_EQ(sounds().size(), 2u);
        // 60 steps have run before the second try and 59 run here, 119 in all or 1.98 s, just
        // inside the 2 s of the first message. The next two steps reach 2.02 s and pass its end.
        run(0.98);
        EXPECT_TRUE(locked_text_shown());
        run(0.04);
        EXPECT_FALSE(locked_text_shown()) << "the first routine to end hides it, 2 s after the first try";
        // Runs beyond 3 s, where the second try's routine ends as well, to show that it does not
        // bring the message back.
        run(1.5);
        EXPECT_FALSE(locked_text_shown());
        // Compared exactly: a refused door must not have moved at all, neither the hinge nor the
        // sliding panel.
        EXPECT_EQ(at("Gate").transform().local_rotation(), Quat(1, 0, 0, 0));
        EXPECT_EQ(at("Gate/Panel").transform().local_position(), Vec3(0));
    }
}

TEST_F(DoorsTest, TheNamedKeyOnTheRingOpensALockedSlidingDoorOnEveryUse) {
    play(door("Gate", "DoorUpScript", R"(, "isLocked": true, "doorName": "RedKey", "doorUpSound": "sound:beep",
                                         "doorBody": "@Panel")",
              R"(, "children": [ { "id": "Panel", "position": [0, 1, 0] } ])"));
    use("Gate", "DoorUpScript", "ChangeDoorUpState");
    // Half a second without the key: the panel must not start, and the message of this refused try
    // is still up when the key arrives.
    run(0.5);
    EXPECT_EQ(at("Gate/Panel").transform().local_position(), Vec3(0, 1, 0));

    get<PlayerStatus>("Player").GiveKey("RedKey");
    use("Gate", "DoorUpScript", "ChangeDoorUpState");
    EXPECT_FALSE(locked_text_shown()) << "hidden at once, though its routine still counts";
    run(10.0);
    // Up 3 units from its placed height of 1, so the travel counts from where the body was placed
    // and not from zero. The next use brings it back to 1.
    EXPECT_EQ(at("Gate/Panel").transform().local_position(), Vec3(0, 4, 0));
    EXPECT_TRUE(get<DoorUpScript>("Gate").isLocked) << "the key is tested again on every use";
    use("Gate", "DoorUpScript", "ChangeDoorUpState");
    run(10.0);
    EXPECT_EQ(at("Gate/Panel").transform().local_position(), Vec3(0, 1, 0));
    EXPECT_THAT(sounds(), ElementsAre("pickup Gate", "beep Gate", "beep Gate"));
}

struct SlideCase {
    const char* direction;
    int cast;  // set after load, for values the scene cannot name; -1 keeps the scene's
    Vec3 open; // where the body lands from its start at (1, 2, 3)
};

TEST_F(DoorsTest, TheBodySlidesAlongItsAxisAtItsRateAndBackAndAnAxisOutOfRangeMovesNothing) {
    for (const SlideCase& c : {
             SlideCase{.direction = "x", .cast = -1, .open = {4, 2, 3}},
             SlideCase{.direction = "y", .cast = -1, .open = {1, 5, 3}},
             SlideCase{.direction = "z", .cast = -1, .open = {1, 2, 6}},
             SlideCase{.direction = "y", .cast = 3, .open = {1, 2, 3}},
             SlideCase{.direction = "y", .cast = -2, .open = {1, 2, 3}},
         }) {
        SCOPED_TRACE(std::string(c.direction) + " " + std::to_string(c.cast));
        play(door("Gate", "DoorUpScript",
                  R"(, "doorUpSound": "sound:beep", "doorBody": "@Panel", "direction": ")" + std::string(c.direction) +
                      R"(")",
                  R"(, "children": [ { "id": "Panel", "position": [1, 2, 3] } ])"));
        auto& gate = get<DoorUpScript>("Gate");
        // -1 already means that the scene's direction is kept, so the table tests a value below
        // the range with -2.
        if (c.cast != -1) gate.direction = static_cast<OpenDirection>(c.cast);
        const Transform& body = at("Gate/Panel").transform();
        // The body's start position, remembered by the door, is what closing returns to.
        EXPECT_EQ(gate.default_door_position(), Vec3(1, 2, 3));

        use("Gate", "DoorUpScript", "ChangeDoorUpState");
        t->step();
        // openSpeed 2 at 60 frames a second: 1/30 of the remaining 3 units.
        EXPECT_NEAR(glm::length(body.local_position() - Vec3(1, 2, 3)), c.open == Vec3(1, 2, 3) ? 0.0f : 0.1f, 1e-5f);
        run(10.0);
        EXPECT_EQ(body.local_position(), c.open);
        // An unchanged revision over a further step shows that the door stops writing the
        // transform once it has arrived, not merely that it writes the same value.
        const std::uint32_t revision = body.revision();
        t->step();
        EXPECT_EQ(body.revision(), revision) << "at rest";
        use("Gate", "DoorUpScript", "ChangeDoorUpState");
        run(10.0);
        EXPECT_EQ(body.local_position(), Vec3(1, 2, 3));
        // Two uses give two sounds even for an axis out of range: only the motion is dropped, not
        // the change of state.
        EXPECT_EQ(sounds().size(), 2u);
    }
}

TEST_F(DoorsTest, ASlidingDoorWithoutBodyStillFlipsAndSounds) {
    play(door("Gate", "DoorUpScript", R"(, "doorUpSound": "sound:beep")"));
    use("Gate", "DoorUpScript", "ChangeDoorUpState");
    // With no body to look at, is_open() is the only sign that the state flipped. The empty
    // runtime lines at the end show that a missing body is not reported.
    EXPECT_TRUE(get<DoorUpScript>("Gate").is_open());
    use("Gate", "DoorUpScript", "ChangeDoorUpState");
    EXPECT_FALSE(get<DoorUpScript>("Gate").is_open());
    EXPECT_THAT(sounds(), ElementsAre("beep Gate", "beep Gate"));
    EXPECT_THAT(t->runtime_lines(), IsEmpty());
}

// The hangar door and a visitor 20 units off, who walks in when the test moves it.
std::string hangar(bool locked, const std::string& visitor_tag) {
    // The two door sounds differ so that the records tell opening from closing. Panel must be a
    // child of Hangar under that name, since the clips address it by path. Visitor begins well
    // outside the 4-unit trigger and enters only when moved.
    return R"(, { "id": "Hangar", "components": [
        { "type": "Collider", "size": [4, 4, 4], "trigger": true },
        { "type": "ClipPlayer", "clips": ["anim:hangar_open", "anim:hangar_close"], "playOnStart": false },
        { "type": "SoundSource", "playOnStart": false, "spatialBlend": 1 },
        { "type": "HangarDoor", "isLocked": )" +
           std::string(locked ? "true" : "false") + R"(, "myFx": "@Hangar/SoundSource",
          "doorSoundOpen": "sound:beep", "doorSoundClosed": "sound:pickup" } ],
        "children": [ { "id": "Panel" } ] },
      { "id": "Visitor", "tag": ")" +
           visitor_tag + R"(", "position": [0, 0, 20], "components": [
        { "type": "Collider", "size": [1, 1, 1] }, { "type": "Body", "kinematic": true } ] })";
}

struct HangarTest : DoorsTest {
    void walk(Vec3 to) {
        at("Visitor").transform().set_position(to);
        t->step(2); // a physics step sees it there
    }
    float panel_height() const { return at("Hangar/Panel").transform().local_position().y; }
};

struct VisitorCase {
    bool locked;
    const char* tag;
    bool opens;
};

TEST_F(HangarTest, WhoOpensTheDoorAndWhoLetsItClose) {
    for (const VisitorCase& c : {
             VisitorCase{.locked = false, .tag = "Player", .opens = true},
             VisitorCase{.locked = true, .tag = "Player", .opens = false},
             VisitorCase{.locked = true, .tag = "Enemy", .opens = true},
             VisitorCase{.locked = false, .tag = "GoodGuy", .opens = true},
             VisitorCase{.locked = false, .tag = "Untagged", .opens = false},
         }) {
        // The lock holds back only the player: an Enemy opens a locked door, while an Untagged
        // visitor does not open even an unlocked one.
        SCOPED_TRACE(std::string(c.tag) + (c.locked ? " at a locked door" : ""));
        play(hangar(c.locked, c.tag));
        walk(Vec3(0));
        EXPECT_EQ(sounds(), c.opens ? std::vector<std::string>{"beep Hangar"} : std::vector<std::string>{});
        // The opening clip lasts 1 s, so 1.5 s leaves the panel resting at its last key, 3.
        run(1.5);
        EXPECT_FLOAT_EQ(panel_height(), c.opens ? 3.0f : 0.0f);
        walk(Vec3(0, 0, 20));
        run(3.0);
        // Only the player leaving an unlocked door lets it close; an NPC leaves it open.
        const bool closes = c.opens && !c.locked && std::string(c.tag) == "Player";
        EXPECT_FLOAT_EQ(panel_height(), c.opens && !closes ? 3.0f : 0.0f);
        // The door can open again if it never opened or has closed completely. It stays false for
        // a door left open by an NPC.
        EXPECT_EQ(get<HangarDoor>("Hangar").door_can_open(), !c.opens || closes);
        EXPECT_EQ(sounds().size(), (c.opens ? 1u : 0u) + (closes ? 1u : 0u));
    }
}

TEST_F(HangarTest, APlayerWhoLeftAtOnceSeesItCloseOneSecondAfterItOpened) {
    play(hangar(false, "Player"));
    walk(Vec3(0));
    walk(Vec3(0, 0, 20));
    EXPECT_TRUE(get<HangarDoor>("Hangar").door_can_close());
    // A reference to the live list, so it can be taken before the run and read afterwards, when
    // the closing sound has been added.
    const auto& records = dynamic_cast<RecordingAudio&>(*t->world.service<AudioService>()).records();
    run(2.5);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].clip, "pickup");
    // The delay counts from the opening, not from the visitor's exit two steps later. Half a frame
    // of tolerance allows for rounding but not for a close one frame early or late.
    EXPECT_NEAR(records[1].time - records[0].time, 1.0, k_dt / 2);
    EXPECT_FLOAT_EQ(panel_height(), 0.0f);
    EXPECT_FALSE(get<HangarDoor>("Hangar").door_can_close());
    EXPECT_TRUE(get<HangarDoor>("Hangar").door_can_open());
}

TEST_F(HangarTest, AnEntryWhileOpenWaitsAndOpensTheDoorAgainOnceItHasClosed) {
    play(hangar(false, "Player"));
    walk(Vec3(0));
    walk(Vec3(0, 0, 20));
    walk(Vec3(0)); // back in while it is open: a second routine waits for the door to close
    walk(Vec3(0, 0, 20));
    // The visits and this run end about 2.6 s after the first entry. The door starts closing at 1
    // s and reopens at 2 s, and a further close would come only near 3 s, so exactly three sounds
    // are expected and the panel is on its way up.
    run(2.5);
    EXPECT_THAT(sounds(), ElementsAre("beep Hangar", "pickup Hangar", "beep Hangar"));
    const auto& records = dynamic_cast<RecordingAudio&>(*t->world.service<AudioService>()).records();
    ASSERT_EQ(records.size(), 3u);
    // One second open plus the one-second closing clip make 2 s between the two opening sounds.
    EXPECT_NEAR(records[2].time - records[0].time, 2.0, 1.5 * k_dt) << "reopens as the close ends";
    EXPECT_GT(panel_height(), 0.0f);
}

} // namespace
} // namespace fieldops::testing
