// The trace is a contract with tools outside the game: these tests pin its stamps and its change-only events.
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fieldops {
namespace {

using ::testing::ElementsAre;

// Does one scripted thing per frame, as the test sets it up.
class Director final : public Component {
public:
    std::int32_t loadAtFrame = -1;
    std::string nextLevel;
    SceneObject* target = nullptr;
    std::function<void(Director&)> each_frame;

    static void describe(ClassInfo<Director>& c) {
        c.field("loadAtFrame", &Director::loadAtFrame)
            .field("nextLevel", &Director::nextLevel)
            .field("target", &Director::target);
    }
    void set_target_active(bool on) { need(target).set_active(on); }

private:
    void update() override {
        if (static_cast<std::int32_t>(world().frame()) == loadAtFrame) world().load_scene(nextLevel);
        if (each_frame) each_frame(*this);
    }
};

const Registry& registry() { return testing::registry_of<Director>("Director"); }

TEST(Trace, SceneLinesCarryTheFrameAndGameTimeTheLoadTakesEffectIn) {
    testing::TestWorld t(registry(), {"trace_menu", "trace_back"}, testing::fixtures_dir(), 0.02);
    t.world.load_scene("trace_menu");
    t.step(8);
    // Requested in frame 4, in effect from frame 5; game time starts counting with frame 1.
    EXPECT_THAT(t.trace, ElementsAre("f=0 t=0.000 scene trace_menu 0", "f=5 t=0.100 scene trace_back 1"));
}

TEST(Trace, ValueEventsPrintOnlyWhenTheValueChanges) {
    testing::TestWorld t(registry(), {"trace_menu", "trace_back"});
    t.world.load_scene("trace_menu");
    t.step();
    Director& d = *t.world.find("menu")->get_component<Director>();
    d.loadAtFrame = -1;
    SceneObject& close = *t.world.find_path("Panel/Close");
    int frame = 0;
    d.each_frame = [&](Director& self) {
        switch (frame++) {
        case 0: self.world().set_time_scale(1.0f); break; // unchanged: no line
        case 1: self.world().set_time_scale(0.0f); break;
        case 2: self.world().set_time_scale(0.0f); break;
        case 3: close.set_active(true); break; // already active: no line
        case 4: close.set_active(false); break;
        case 5: self.set_target_active(true); break; // target unset: the frame hook ends there
        case 6: self.world().destroy(close.parent()); break;
        case 7: self.world().log().write("hello"); break;
        default: break;
        }
    };
    t.trace.clear();
    t.step(9);
    EXPECT_THAT(t.events(), ElementsAre("timescale 0.000", "active Panel/Close false", "missing menu/Director.target",
                                        "destroy Panel"));
    EXPECT_EQ(t.log().back(), "hello"); // log lines go to the log sink, which the runner prints
}

} // namespace
} // namespace fieldops
