// Chains of calls that come back to where they began: lists, UI callbacks and messages.
#include "host/core/scene_event.hpp"
#include "host/core/world.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::SizeIs;
using testing::TestWorld;

// Rings its list; a list that rings the bell again is a loop.
class Bell final : public Component {
public:
    SceneEvent onRing{SceneEvent::FiredBy{"Ring"}};
    void Ring() { onRing.fire(); }
    static void describe(ClassInfo<Bell>& c) { c.field("onRing", &Bell::onRing).op("Ring", &Bell::Ring); }
};

// Hears a message and passes it on to its partner.
class Echo final : public Component {
public:
    SceneObject* partner = nullptr;
    void Hear() { world().send_message(*partner, "Hear"); }
    static void describe(ClassInfo<Echo>& c) { c.field("partner", &Echo::partner).op("Hear", &Echo::Hear); }
};

// Shows the game going on: its frames, and a call of its own.
class Ticker final : public Component {
public:
    int frames = 0;
    int counted = 0;
    void Count() { ++counted; }
    static void describe(ClassInfo<Ticker>& c) { c.op("Count", &Ticker::Count); }

protected:
    void update() override { ++frames; }
};

const Registry& registry() {
    return testing::registry_of<Slider, PushButton, Bell, Echo, Ticker>("Slider", "PushButton", "Bell", "Echo",
                                                                        "Ticker");
}

const OpInfo& op_of(const Component& c, const char* name) { return *c.class_desc().op(name); }

template <class T> T& get(TestWorld& w, std::string_view path) { return *w.world.find_path(path)->get_component<T>(); }

// A direct loop is refused by the loader, so the cases that need one wire it in code.
void self_slider(TestWorld& w) {
    Slider& a = get<Slider>(w, "A");
    a.onValueChanged.add(a, op_of(a, "SetValue"), Arg{0.2f}, true);
    a.onValueChanged.add(a, op_of(a, "SetValue"), Arg{0.8f}, true);
}

void self_bell(TestWorld& w) {
    Bell& bell = get<Bell>(w, "Bell");
    bell.onRing.add(bell, op_of(bell, "Ring"));
}

TEST(Reentry, ALoopIsCutWithOneLineAndTheGameGoesOn) {
    const struct {
        const char* what;
        const char* objects;
        std::function<void(TestWorld&)> wire;
        std::function<void(TestWorld&)> start;
        const char* line; // the one log line, as a regular expression
    } cases[] = {
        {"a slider setting itself", R"({"id": "A", "components": [{"type": "Slider"}]})", self_slider,
         [](TestWorld& w) { get<Slider>(w, "A").drag_to(0.5f); }, "A/Slider.SetValue"},
        {"two sliders setting each other",
         R"({"id": "A", "components": [{"type": "Slider", "onValueChanged": [
               {"call": "@B/Slider", "method": "SetValue", "arg": 0.2}, {"call": "@B/Slider", "method": "SetValue", "arg": 0.8}]}]},
            {"id": "B", "components": [{"type": "Slider", "onValueChanged": [
               {"call": "@A/Slider", "method": "SetValue", "arg": 0.2}, {"call": "@A/Slider", "method": "SetValue", "arg": 0.8}]}]})",
         nullptr, [](TestWorld& w) { get<Slider>(w, "A").drag_to(0.5f); }, "(A|B)/Slider.SetValue"},
        {"a button whose bell rings itself",
         R"({"id": "Button", "components": [{"type": "PushButton", "onClick": [{"call": "@Bell/Bell", "method": "Ring"}]}]},
            {"id": "Bell", "components": [{"type": "Bell"}]})",
         self_bell, [](TestWorld& w) { get<PushButton>(w, "Button").click(); }, "Bell/Bell.Ring"},
        {"two objects passing a message back and forth",
         R"({"id": "A", "components": [{"type": "Echo", "partner": "@B"}]},
            {"id": "B", "components": [{"type": "Echo", "partner": "@A"}]})",
         nullptr, [](TestWorld& w) { w.world.send_message(*w.world.find_path("A"), "Hear"); }, "(A|B)/Echo.Hear"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(registry());
        const LoadResult r = w.load_text(
            std::string(R"({"objects": [{"id": "T", "components": [{"type": "Ticker"}]},)") + c.objects + "]}");
        ASSERT_TRUE(r.problems.empty());
        if (c.wire) c.wire(w);
        w.step();

        c.start(w);
        const std::string expected =
            std::string(R"(\[runtime\] )") + c.line + ": a loop of calls nested 32 deep, cut here";
        ASSERT_THAT(w.log(), ElementsAre(MatchesRegex(expected)));

        // The cut leaves nothing behind: the next frames run, a call runs, and the same loop is cut alike.
        Ticker& ticker = get<Ticker>(w, "T");
        w.step(3);
        EXPECT_EQ(ticker.frames, 4);
        EXPECT_TRUE(w.world.call(ticker, op_of(ticker, "Count"), {}));
        EXPECT_EQ(ticker.counted, 1);
        c.start(w);
        EXPECT_THAT(w.log(), SizeIs(2));
        w.step();
        EXPECT_EQ(ticker.frames, 5);
    }
}

// A chain as deep as the limit is no loop: every slider down a line of them takes the value. One call deeper
// is cut at its last slider.
TEST(Reentry, AChainIsCutOnlyPastTheLimit) {
    for (const int nested : {World::kMaxNestedCalls, World::kMaxNestedCalls + 1}) {
        SCOPED_TRACE(nested);
        // Slider i sets slider i + 1: dragging the first makes one call per slider after it.
        std::string objects;
        for (int i = 0; i <= nested; ++i) {
            objects += (i == 0 ? "" : ",\n") + std::string(R"({"id": "S)") + std::to_string(i) +
                       R"(", "components": [{"type": "Slider", "onValueChanged": [)";
            if (i < nested) objects += R"({"call": "@S)" + std::to_string(i + 1) + R"(/Slider", "method": "SetValue"})";
            objects += "]}]}";
        }
        TestWorld w(registry());
        ASSERT_TRUE(w.load_text(R"({"objects": [)" + objects + "]}").problems.empty());
        w.step();
        get<Slider>(w, "S0").drag_to(0.5f);
        const std::string last = "S" + std::to_string(nested);
        if (nested == World::kMaxNestedCalls) {
            EXPECT_TRUE(w.log().empty());
            EXPECT_FLOAT_EQ(get<Slider>(w, last).value, 0.5f);
        } else {
            const std::string line = "[runtime] " + last + "/Slider.SetValue: a loop of calls nested 32 deep, cut here";
            EXPECT_THAT(w.log(), ElementsAre(line));
            EXPECT_FLOAT_EQ(get<Slider>(w, last).value, 0.0f);
        }
    }
}

} // namespace
} // namespace fieldops
