#include "anim_fixture.hpp"

#include "host/core/transform.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fieldops::anim_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Rise drives level 0 -> 10 over 0.5 s and pings at its end; Fall drives it 100 -> 50.
std::string player_scene(bool play_on_start) {
    return std::string(R"({ "objects": [
      { "id": "Lift", "components": [ { "type": "ClipPlayer", "clips": ["anim:clip_rise", "anim:clip_fall"],
                                        "playOnStart": )") +
           (play_on_start ? "true" : "false") + R"( }, { "type": "Swatch", "level": -1 } ] } ] })";
}

using ClipPlayerTest = AnimTest;

TEST_F(ClipPlayerTest, PlaysTheFirstClipOnStartToItsEnd) {
    load(player_scene(true));
    t.step();
    auto& player = get<ClipPlayer>("Lift");
    const auto& swatch = get<Swatch>("Lift");
    EXPECT_THAT(player.clip_names(), ElementsAre("Rise", "Fall"));
    EXPECT_TRUE(player.is_playing("Rise"));
    EXPECT_FALSE(player.is_playing("Fall"));
    EXPECT_FLOAT_EQ(swatch.level, 0.0f); // the first frame of a run takes no time

    t.step(16);
    EXPECT_FLOAT_EQ(swatch.level, 5.0f);
    t.step(16);
    EXPECT_FLOAT_EQ(swatch.level, 10.0f);
    EXPECT_EQ(swatch.pings, 1);
    EXPECT_FALSE(player.is_playing("Rise")); // a clip that does not loop ends
    t.step(10);
    EXPECT_EQ(swatch.pings, 1);
    EXPECT_THAT(runtime_lines(), IsEmpty());
}

TEST_F(ClipPlayerTest, PlayStopsTheOthersAndStopHoldsTheFields) {
    load(player_scene(false));
    t.step(3);
    auto& player = get<ClipPlayer>("Lift");
    const auto& swatch = get<Swatch>("Lift");
    EXPECT_FALSE(player.is_playing());
    EXPECT_FLOAT_EQ(swatch.level, -1.0f);

    player.play("Rise");
    EXPECT_FLOAT_EQ(swatch.level, 0.0f); // at once, at its start
    t.step(8);
    player.play("Fall");
    EXPECT_FALSE(player.is_playing("Rise"));
    t.step(16);
    EXPECT_FLOAT_EQ(swatch.level, 75.0f);
    player.stop();
    t.step(40);
    EXPECT_FLOAT_EQ(swatch.level, 75.0f);
    EXPECT_FALSE(player.is_playing());
    EXPECT_EQ(swatch.pings, 0);

    player.play("Nope");
    player.cross_fade("Nope", 1.0f);
    EXPECT_THAT(runtime_lines(), ElementsAre("[runtime] ClipPlayer on Lift: no clip \"Nope\""));
}

TEST_F(ClipPlayerTest, CrossFadeSwitchesAtOnceAndHandsTheFieldsOverAtHalfWeight) {
    load(player_scene(true));
    t.step(9); // Rise at 8/32 after the first frame, which takes no time
    auto& player = get<ClipPlayer>("Lift");
    const auto& swatch = get<Swatch>("Lift");

    player.cross_fade("Fall", 0.25f); // 16 frames
    EXPECT_TRUE(player.is_playing("Fall"));
    EXPECT_FALSE(player.is_playing("Rise"));
    EXPECT_FLOAT_EQ(swatch.level, 2.5f); // Rise still drives

    t.step(7);
    EXPECT_FLOAT_EQ(swatch.level, 10.0f * 15 / 32);
    t.step(); // equal weights: the new clip takes over, 8 frames into it
    EXPECT_FLOAT_EQ(swatch.level, 87.5f);
    t.step(24);
    EXPECT_FLOAT_EQ(swatch.level, 50.0f);
    EXPECT_FALSE(player.is_playing());
    EXPECT_EQ(swatch.pings, 0); // Rise never reached its end
}

TEST_F(ClipPlayerTest, OperationsFromContent) {
    load(player_scene(false));
    t.step();
    SceneObject& lift = object("Lift");
    auto& player = get<ClipPlayer>("Lift");
    EXPECT_TRUE(t.world.send_message(lift, "Play", std::string("Rise"), true));
    EXPECT_TRUE(player.is_playing("Rise"));
    EXPECT_TRUE(t.world.send_message(lift, "CrossFade", std::string("Fall"), true));
    EXPECT_TRUE(player.is_playing("Fall"));
    t.step(9); // 0.3 s is 19.2 frames: Rise still drives before the middle
    EXPECT_LT(get<Swatch>("Lift").level, 10.0f);
    t.step(1);
    EXPECT_GT(get<Swatch>("Lift").level, 50.0f);
    EXPECT_TRUE(t.world.send_message(lift, "Stop", {}, true));
    EXPECT_FALSE(player.is_playing());
}

TEST_F(ClipPlayerTest, AnEventMayStopItsOwnPlayer) {
    load(R"({ "objects": [
      { "id": "Lift", "components": [ { "type": "ClipPlayer", "clips": ["anim:clip_halt", "anim:clip_rise"] },
                                      { "type": "Swatch" } ] } ] })");
    t.step(20);
    auto& player = get<ClipPlayer>("Lift");
    const auto& swatch = get<Swatch>("Lift");
    EXPECT_FALSE(player.is_playing());
    EXPECT_FLOAT_EQ(swatch.level, 10.0f * 15 / 32); // the stopping step drives nothing
    EXPECT_EQ(swatch.pings, 0);
    player.play("Rise");
    t.step(32);
    EXPECT_EQ(swatch.pings, 1);
}

class Counter final : public Component {
public:
    int ticks = 0;
    static void describe(ClassInfo<Counter>& c) { c.op("Tick", &Counter::Tick); }
    void Tick() { ++ticks; }
};

// A content folder of its own, removed when the test ends.
struct TempContent {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fieldops_clip_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempContent() { std::filesystem::create_directories(dir / "anims"); }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& relative, const std::string& text) const { std::ofstream(dir / relative) << text; }
};

const Registry& counter_registry() {
    static const Registry registry = [] {
        Registry r;
        register_anim_components(r);
        r.add<Counter>("Counter");
        return r;
    }();
    return registry;
}

// A looping clip whose length is above zero but far below a frame must not spin a frame away: each
// frame stays bounded however many loops the step covers.
TEST(ClipPlayer, LoopingClipOfTinyLengthKeepsFramesBounded) {
    const TempContent content;
    content.write("anims/blink.json", R"({ "name": "Blink", "length": 1e-30, "loop": true,
                                           "events": [ { "at": 0.5, "call": "Tick" } ] })");
    AnimLibrary library{content.dir};
    testing::TestWorld t{counter_registry(), {"level0"}, content.dir};
    const ServiceHandle installed = t.world.install<AnimLibrary>(library);
    const LoadResult r = t.load_text(R"({ "objects": [
      { "id": "Lamp", "components": [ { "type": "ClipPlayer", "clips": ["anim:blink"], "playOnStart": true },
                                      { "type": "Counter" } ] } ] })");
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    t.step(3);
    SceneObject* lamp = t.world.find_path("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->get_component<ClipPlayer>()->is_playing());
    EXPECT_GT(lamp->get_component<Counter>()->ticks, 0);
}

// A mover's clip drives one part of a child's local position; the other parts stay where the scene put them,
// and a Transform target other than a position part is reported, not driven.
TEST(ClipPlayer, ATransformTrackDrivesOnePartOfTheLocalPosition) {
    const TempContent content;
    content.write("anims/lift.json", R"({ "name": "Lift", "length": 1,
        "tracks": [ { "field": "Panel/Transform.position.y", "keys": [[0, 0], [1, 4]] },
                    { "field": "Panel/Transform.scale.y", "keys": [[0, 1], [1, 2]] },
                    { "field": "Panel/Transform.position", "keys": [[0, 1], [1, 2]] } ] })");
    AnimLibrary library{content.dir};
    testing::TestWorld t{counter_registry(), {"level0"}, content.dir, 1.0 / 64.0};
    const ServiceHandle installed = t.world.install<AnimLibrary>(library);
    const LoadResult r = t.load_text(R"({ "objects": [
      { "id": "Door", "components": [ { "type": "ClipPlayer", "clips": ["anim:lift"] } ],
        "children": [ { "id": "Panel", "position": [2, 1, 3] } ] } ] })");
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
    t.step(33); // the first frame takes no time: half the clip
    const Transform& panel = t.world.find_path("Door/Panel")->transform();
    EXPECT_EQ(panel.local_position(), Vec3(2, 2, 3));
    t.step(40);
    EXPECT_EQ(panel.local_position(), Vec3(2, 4, 3));
    EXPECT_EQ(panel.local_scale(), Vec3(1));
    EXPECT_THAT(t.runtime_lines(),
                ElementsAre(::testing::HasSubstr("Panel/Transform.scale.y: Transform drives position.x, .y or .z only"),
                            ::testing::HasSubstr("Panel/Transform.position: Transform drives position.x")));
}

} // namespace
} // namespace fieldops::anim_test
