/*
 * Exercises watches, which print a component field or class-wide value on the first poll and
 * afterwards only when it changes. Specs are parsed against a small world and polled together, so
 * the tests can compare all output lines and their order. A watch carries its last printed value
 * from poll to poll, which makes the sequence of polls and changes part of what is tested.
 * Malformed specs and unregistered types or fields fail at parsing, while an absent object or
 * state machine name parses and prints as missing.
 */
#include "app/watch.hpp"
#include "host/anim/anim_fixture.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fieldops {
namespace {

using ::testing::HasSubstr;

class Gauge final : public Component {
public:
    static inline std::int32_t total = 0;
    float level = 0.5f;
    std::string label = "idle";
    SceneObject* target = nullptr;
    // The strings given here are the names a spec uses. level is registered as a field and total
    // as a class value, which is why Gauge::level is refused further down.
    static void describe(ClassInfo<Gauge>& c) {
        c.field("level", &Gauge::level).field("label", &Gauge::label).field("target", &Gauge::target);
        c.class_value("total", &Gauge::total);
    }
};

const Registry& registry() { return testing::registry_of<Gauge>("Gauge"); }

} // namespace

// The lines the watches print after a frame, in their order.
std::vector<std::string> poll_all(std::vector<Watch>& watches, const World& world) {
    std::vector<std::string> lines;
    // Taken by reference so that what poll remembers stays in the caller's watch and the next call
    // can tell what changed.
    for (Watch& w : watches)
        if (auto line = w.poll(world)) lines.push_back(*line);
    return lines;
}

namespace {

TEST(Watch, PrintsTheFirstValueThenOnlyChanges) {
    testing::TestWorld t(registry());
    t.load_text(R"({"objects": [{"id": "hud", "children": [{"id": "meter", "components": [{"type": "Gauge"}]}]}]})");
    Gauge& g = *t.world.find("meter")->get_component<Gauge>();
    std::string error;
    std::vector<Watch> watches;
    for (const char* spec : {"hud/meter/Gauge.level", "hud/meter/Gauge.label", "hud/meter/Gauge.target", "Gauge::total",
                             "hud/meter/Transform.position", "hud/gone/Gauge.level"}) {
        auto w = Watch::parse(spec, t.world, error);
        ASSERT_TRUE(w) << error;
        watches.push_back(*w);
    }
    auto poll = [&] { return poll_all(watches, t.world); };
    // One line per kind of value: floats get three decimals, strings quotes, an empty reference
    // reads none, and a vector is joined by commas. The last spec parsed although no object has
    // that path.
    EXPECT_THAT(poll(),
                ::testing::ElementsAre("watch hud/meter/Gauge.level 0.500", "watch hud/meter/Gauge.label \"idle\"",
                                       "watch hud/meter/Gauge.target none", "watch Gauge::total 0",
                                       "watch hud/meter/Transform.position 0.000,0.000,0.000",
                                       "watch hud/gone/Gauge.level missing"));
    // Nothing changed in between, so even the missing line is not repeated.
    EXPECT_THAT(poll(), ::testing::IsEmpty());
    // Three of the six values change, and only those print. The reference now shows the id of its
    // object, hud.
    g.level = 0.25f;
    g.target = t.world.find("hud");
    Gauge::total = 3;
    EXPECT_THAT(poll(), ::testing::ElementsAre("watch hud/meter/Gauge.level 0.250", "watch hud/meter/Gauge.target hud",
                                               "watch Gauge::total 3"));
}

TEST(Watch, RefusesWhatItCannotName) {
    testing::TestWorld t(registry());
    // No scene is loaded here, so these refusals depend only on the spelling and the registered
    // classes: hud/Gauge.speed is reported for its field, not for the absent hud.
    const struct {
        const char* spec;
        const char* error;
    } cases[] = {
        {"Gauge", "expected PATH/Type.field"},
        {"hud/Gauge", "expected PATH/Type.field"},
        {"/Gauge.level", "expected PATH/Type.field"},
        {"hud/Gauge.", "expected PATH/Type.field"},
        {"hud/Dial.level", "no component class \"Dial\""},
        {"hud/Gauge.speed", "Gauge has no field \"speed\""},
        {"Gauge::level", "Gauge has no class-wide value \"level\""},
        {"Dial::total", "no component class \"Dial\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Watch::parse(c.spec, t.world, error)) << c.spec;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.spec;
    }
}

} // namespace
} // namespace fieldops

namespace fieldops::anim_test {
namespace {

// A state machine's parameters and current state are watched by name, though only its controller knows them;
// a name it lacks reads as missing and is not complained of at run time.
TEST_F(AnimTest, AStateMachineIsWatchedByParameterAndState) {
    load(R"({ "objects": [
  { "id": "Gate", "components": [ { "type": "StateMachine", "controller": "anim:gates" } ] } ] })");
    std::vector<Watch> watches;
    for (const char* spec :
         {"Gate/StateMachine.Speed", "Gate/StateMachine.Open", "Gate/StateMachine.state", "Gate/StateMachine.Nope"}) {
        std::string error;
        auto w = Watch::parse(spec, t.world, error);
        ASSERT_TRUE(w) << error;
        watches.push_back(*w);
    }
    auto poll = [&] { return poll_all(watches, t.world); };
    t.step();
    EXPECT_THAT(poll(), ::testing::ElementsAre("watch Gate/StateMachine.Speed 0", "watch Gate/StateMachine.Open false",
                                               "watch Gate/StateMachine.state \"Idle\"",
                                               "watch Gate/StateMachine.Nope missing"));
    // The parameter change moves the machine from Idle to Fast on the next step, so one call
    // yields two lines.
    get<StateMachine>("Gate").set_int("Speed", 7);
    t.step();
    EXPECT_THAT(poll(),
                ::testing::ElementsAre("watch Gate/StateMachine.Speed 7", "watch Gate/StateMachine.state \"Fast\""));
    EXPECT_THAT(runtime_lines(), ::testing::IsEmpty());
}

} // namespace
} // namespace fieldops::anim_test
