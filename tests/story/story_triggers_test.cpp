#include "story_test_world.hpp"

#include "story/story_triggers.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

enum class When { Enter, StayWithUse };

struct Visitor {
    const char* id;
    const char* tag;
};
constexpr Visitor k_visitors[] = {
    {.id = "Player", .tag = "Player"},
    {.id = "Npc", .tag = "Enemy"},
    {.id = "Friend", .tag = "GoodGuy"},
    {.id = "Crate", .tag = ""},
};

// The trigger component with these object fields (each pointing at the object of the field's name), and the
// objects themselves in the given states.
std::string trigger_level(const std::string& type, const std::vector<std::pair<std::string, bool>>& refs,
                          const std::string& extra = "") {
    std::string fields, objects;
    for (const auto& [field, on] : refs) {
        fields += R"(, ")" + field + R"(": "@)" + field + R"(")";
        objects += std::string(objects.empty() ? "" : ", ") + R"({ "id": ")" + field + R"(", "active": )" +
                   (on ? "true" : "false") + " }";
    }
    return StoryTest::level(R"({ "type": ")" + type + '"' + fields + extra + " }", objects);
}

// EndObjectiveTrigger's objects, each in the state opposite to the first one the trigger gives it.
const std::vector<std::pair<std::string, bool>> k_end_objective_refs{
    {"textObject", true}, {"DoorLocked", true}, {"DoorUnlocked", false}, {"SwitchOff", true},
    {"SwitchOn", false},  {"SoundObj", false},  {"textObject1", true}};

// The first switch of each member's list, and who sets it off.
TEST_F(StoryTest, EachMemberFiresOnlyOnItsOwnConditionForItsOwnColliders) {
    struct Case {
        const char* type;
        const char* first; // the field the condition's first step switches
        bool shows;        // whether that step activates it
        When when;
        const char* tag; // empty: any collider
    };
    const Case cases[] = {
        {"EndObjectiveTrigger", "textObject", true, When::StayWithUse, "Player"},
        {"TextTriggerNew1", "textObject", true, When::Enter, "Player"},
        {"TextTriggerNew1A", "textObject", true, When::Enter, "Player"},
        {"TextTriggerNew2", "textObject", true, When::StayWithUse, "Player"},
        {"TextTriggerNew3", "textObject", true, When::StayWithUse, "Player"},
        {"TextTriggerNew3a", "textObject", true, When::Enter, ""},
        {"NewTriggerPhoto", "ObjTrigger1", false, When::StayWithUse, "Player"},
        {"NewTriggerPhotoEnd", "PhotoTrigger", false, When::StayWithUse, "Player"},
        {"NoTimeTextTrigger", "textObject", true, When::Enter, "Player"},
        {"CallToEndTrigger", "ObjTrigger", true, When::StayWithUse, "Player"},
        {"NewTrigger", "ObjTrigger", true, When::Enter, "Player"},
        {"NewTrigger2", "ObjTrigger", false, When::StayWithUse, "Player"},
        {"NewTrigger2a", "ObjTrigger", true, When::StayWithUse, ""},
        {"NewTrigger3", "ObjTrigger", true, When::Enter, ""},
        {"New2TriggerSoldier", "ObjTrigger", false, When::Enter, ""},
        {"NewTriggerColonel", "OTT", true, When::Enter, "GoodGuy"},
        {"NewTriggerExp", "ObjTrigger", false, When::StayWithUse, ""},
        {"NewTriggerFinal", "ObjTrigger", false, When::StayWithUse, ""},
        {"NewTriggerKey1", "ObjTrigger", true, When::StayWithUse, ""},
        {"NewTriggerSoldier", "ObjTrigger", false, When::StayWithUse, ""},
    };
    for (const Case& c : cases) {
        for (const Visitor& v : k_visitors) {
            for (const bool use : {false, true}) {
                SCOPED_TRACE(std::string(c.type) + " visited by " + v.id + (use ? " holding Use" : ""));
                boot(use ? std::vector<InputEvent>{press(1, "Use")} : std::vector<InputEvent>{});
                play(trigger_level(c.type, {{c.first, !c.shows}}));
                walk_in(v.id);
                run_for(0.2);
                const bool wanted = (c.when == When::Enter || use) && (*c.tag == '\0' || std::string(c.tag) == v.tag);
                const std::string first_switch = std::string("active ") + c.first + (c.shows ? " true" : " false");
                EXPECT_EQ(frame_of(first_switch) >= 0, wanted);
            }
        }
    }
}

// Every switch of a member in its order, and the second set waitTime seconds later. Each object starts in the
// state opposite to the first one the member gives it, so that every switch shows in the trace.
TEST_F(StoryTest, EachMemberSwitchesInItsOrderAndAgainAfterItsWait) {
    struct Case {
        const char* type;
        std::vector<std::pair<std::string, bool>> refs; // field, starting state
        bool timed;                                     // has waitTime (set to 1 s)
        std::vector<std::string> at_start;
        std::vector<std::string> on_condition;
        std::vector<std::string> after_wait;
        const char* visitor = "Player";
    };
    const std::vector<Case> cases{
        {"EndObjectiveTrigger",
         k_end_objective_refs,
         true,
         {"active textObject false"},
         {"active textObject true", "active textObject1 false", "active SoundObj true"},
         {"active textObject false", "active DoorLocked false", "active DoorUnlocked true", "active SwitchOff false",
          "active SwitchOn true", "destroy Trigger"}},
        {"TextTriggerNew1",
         {{"textObject", true}},
         true,
         {"active textObject false"},
         {"active textObject true"},
         {"destroy textObject", "destroy Trigger"}},
        {"TextTriggerNew1A",
         {{"textObject", true}},
         true,
         {"active textObject false"},
         {"active textObject true"},
         {"active textObject false"}},
        {"TextTriggerNew2",
         {{"textObject", true}},
         true,
         {"active textObject false"},
         {"active textObject true"},
         {"active textObject false"}},
        {"TextTriggerNew3",
         {{"textObject", false}},
         true,
         {},
         {"active textObject true"},
         {"active textObject false", "destroy textObject", "destroy Trigger"}},
        {"TextTriggerNew3a",
         {{"textObject", true}},
         true,
         {"active textObject false"},
         {"active textObject true"},
         {"destroy textObject", "destroy Trigger"},
         "Crate"},
        {"NewTriggerPhoto",
         {{"ObjTrigger1", true}, {"ObjTrigger2", false}, {"ObjTrigger3", false}, {"ObjTrigger4", false}},
         true,
         {},
         {"active ObjTrigger1 false", "active ObjTrigger2 true", "active ObjTrigger3 true", "active ObjTrigger4 true"},
         {"destroy Trigger"}},
        {"NewTriggerPhotoEnd",
         {{"PhotoTrigger", true}, {"EndTrigger", false}, {"TextObj", false}},
         true,
         {},
         {"active PhotoTrigger false", "active EndTrigger true", "active TextObj true"},
         {"active TextObj false", "destroy Trigger"}},
        {"NoTimeTextTrigger",
         {{"textObject", true}},
         false,
         {"active textObject false"},
         {"active textObject true"},
         {}},
        {"CallToEndTrigger", {{"ObjTrigger", false}}, false, {}, {"active ObjTrigger true"}, {}},
        {"NewTrigger",
         {{"ObjTrigger", false}, {"ObjTrigger2", true}},
         false,
         {},
         {"active ObjTrigger true", "active ObjTrigger2 false", "destroy Trigger"},
         {}},
        {"NewTrigger2", {{"ObjTrigger", true}}, false, {}, {"active ObjTrigger false"}, {}},
        {"NewTrigger2a",
         {{"ObjTrigger", false}, {"ObjTrigger2", true}},
         false,
         {},
         {"active ObjTrigger true", "active ObjTrigger2 false"},
         {}},
        {"NewTrigger3",
         {{"ObjTrigger", false}, {"ObjTrigger2", false}, {"ObjTrigger3", false}},
         false,
         {},
         {"active ObjTrigger true", "active ObjTrigger2 true", "active ObjTrigger3 true"},
         {},
         "Npc"},
        {"New2TriggerSoldier",
         {{"ObjTrigger", true}, {"ObjTrigger2", false}, {"ObjTrigger3", false}},
         false,
         {},
         {"active ObjTrigger false", "active ObjTrigger2 true", "active ObjTrigger3 true", "destroy Trigger"},
         {}},
        {"NewTriggerColonel",
         {{"OTT", false}, {"OTF", true}},
         false,
         {},
         {"active OTT true", "active OTF false"},
         {},
         "Friend"},
        {"NewTriggerExp",
         {{"ObjTrigger", true},
          {"ObjTrigger1", false},
          {"ObjTrigger2", false},
          {"ObjTrigger3", false},
          {"ObjTrigger4", false}},
         false,
         {},
         {"active ObjTrigger false", "active ObjTrigger1 true", "active ObjTrigger2 true", "active ObjTrigger3 true",
          "active ObjTrigger4 true"},
         {}},
        {"NewTriggerFinal",
         {{"ObjTrigger", true}, {"ObjTrigger1", false}, {"ObjTrigger2", false}},
         false,
         {},
         {"active ObjTrigger false", "active ObjTrigger1 true", "active ObjTrigger2 true"},
         {}},
        {"NewTriggerKey1",
         {{"ObjTrigger", false}, {"ObjTrigger1", false}},
         false,
         {},
         {"active ObjTrigger true", "active ObjTrigger1 true"},
         {}},
        {"NewTriggerSoldier",
         {{"ObjTrigger", true}, {"ObjTrigger2", false}},
         false,
         {},
         {"active ObjTrigger false", "active ObjTrigger2 true"},
         {}},
        {"NewMFTextTrigger", {}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Use held for a few steps only, so that a text hidden after the wait is not shown again.
        boot({press(3, "Use"), release(12, "Use")});
        play(trigger_level(c.type, c.refs, c.timed ? R"(, "waitTime": 1)" : ""));
        EXPECT_THAT(new_events(), ElementsAreArray(c.at_start));
        walk_in(c.visitor);
        run_for(0.3);
        EXPECT_THAT(new_events(), ElementsAreArray(c.on_condition));
        run_for(0.6);
        EXPECT_THAT(new_events(), IsEmpty()) << "during the wait";
        run_for(0.6);
        EXPECT_THAT(new_events(), ElementsAreArray(c.after_wait));
        const bool gone =
            std::find(c.on_condition.begin(), c.on_condition.end(), "destroy Trigger") != c.on_condition.end() ||
            std::find(c.after_wait.begin(), c.after_wait.end(), "destroy Trigger") != c.after_wait.end();
        EXPECT_EQ(find("Trigger") == nullptr, gone);
    }
}

// Each held step shows the text and starts a wait; each wait that ends hides it, until Use is let go.
TEST_F(StoryTest, AHeldUseKeepsShowingATextThatEachEndingWaitHides) {
    boot({press(1, "Use"), release(181, "Use")});
    play(trigger_level("TextTriggerNew2", {{"textObject", false}}, R"(, "waitTime": 2)"));
    walk_in("Player");
    run_for(1.9);
    EXPECT_THAT(new_events(), ElementsAreArray({"active textObject true"}));
    run_for(1.0); // 2.9 s: the waits of the first steps have ended, and held steps come between them
    const std::vector<std::string> flicker = new_events();
    ASSERT_GE(flicker.size(), 2u);
    EXPECT_EQ(flicker.front(), "active textObject false");
    EXPECT_EQ(flicker[1], "active textObject true");
    run_for(0.3);
    EXPECT_FALSE(active("textObject"));
    new_events();
    run_for(2.5); // past the wait of the last held step
    EXPECT_THAT(new_events(), ::testing::Not(::testing::Contains("active textObject true")));
    EXPECT_FALSE(active("textObject"));
    EXPECT_NE(find("Trigger"), nullptr) << "it stays";
}

// The first routine to end removes the trigger, and the waits started after it end with it.
TEST_F(StoryTest, TheRoutineThatRemovesItsTriggerEndsTheOthers) {
    // Use held for 1.5 s of steps: the doors change once, a second after the first step.
    boot({press(1, "Use"), release(90, "Use")});
    play(trigger_level("EndObjectiveTrigger", k_end_objective_refs, R"(, "waitTime": 1)"));
    walk_in("Player");
    run_for(1.1);
    EXPECT_EQ(find("Trigger"), nullptr);
    EXPECT_TRUE(active("DoorUnlocked"));
    const long long first_show = frame_of("active textObject true");
    EXPECT_NEAR(static_cast<double>(frame_of("active DoorUnlocked true") - first_show), 60.0, 2.0);
    at("DoorUnlocked").set_active(false);
    run_for(1.0);
    EXPECT_FALSE(active("DoorUnlocked")) << "a later wait still ran";

    // A second entry before the wait ends starts a second routine, which goes with the trigger: had it run, it
    // would find its text already destroyed and report the hole.
    boot();
    play(trigger_level("TextTriggerNew1", {{"textObject", true}}, R"(, "waitTime": 2)"));
    walk_in("Player");
    run_for(0.5);
    walk_out("Player");
    run_for(0.5);
    walk_in("Player");
    run_for(1.1);
    EXPECT_EQ(find("Trigger"), nullptr);
    EXPECT_EQ(find("textObject"), nullptr) << "destroyed, not merely hidden";
    run_for(1.5);
    EXPECT_THAT(new_events({"missing "}), IsEmpty());
}

TEST_F(StoryTest, AWaitOfZeroSwitchesOnTheNextFrame) {
    boot();
    play(trigger_level("TextTriggerNew1A", {{"textObject", false}}, R"(, "waitTime": 0)"));
    walk_in("Player");
    run_for(0.2);
    const long long shown = frame_of("active textObject true");
    ASSERT_GT(shown, 0);
    EXPECT_EQ(frame_of("active textObject false"), shown + 1);

    // The trigger stays and fires again on the next entry.
    walk_out("Player");
    run_for(0.1);
    new_events();
    walk_in("Player");
    run_for(0.1);
    EXPECT_THAT(new_events(), ElementsAreArray({"active textObject true", "active textObject false"}));
}

// A hole ends the list where it is used: the switches before it stay done, the later ones and the wait do not
// happen, and a trace run names the field.
TEST_F(StoryTest, AnUnsetReferenceStopsTheSwitchesAfterIt) {
    struct Case {
        const char* type;
        std::vector<std::pair<std::string, bool>> refs;
        std::vector<std::string> events; // in 1.5 s after the condition first holds
    };
    const std::vector<Case> cases{
        {"NewTriggerExp",
         {{"ObjTrigger", true}, {"ObjTrigger1", false}, {"ObjTrigger3", false}, {"ObjTrigger4", false}},
         {"active ObjTrigger false", "active ObjTrigger1 true", "missing Trigger/NewTriggerExp.ObjTrigger2"}},
        // The routine is never started: nothing changes after the wait.
        {"EndObjectiveTrigger",
         {{"textObject", false}, {"textObject1", true}, {"DoorLocked", true}, {"DoorUnlocked", false}},
         {"active textObject true", "active textObject1 false", "missing Trigger/EndObjectiveTrigger.SoundObj"}},
        // Inside the routine: the door is unlocked, the switch is not turned, the trigger stays.
        {"EndObjectiveTrigger",
         {{"textObject", false},
          {"textObject1", true},
          {"DoorLocked", true},
          {"DoorUnlocked", false},
          {"SwitchOn", false},
          {"SoundObj", false}},
         {"active textObject true", "active textObject1 false", "active SoundObj true", "active textObject false",
          "active DoorLocked false", "active DoorUnlocked true", "missing Trigger/EndObjectiveTrigger.SwitchOff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        boot({press(3, "Use"), release(5, "Use")});
        play(trigger_level(c.type, c.refs, std::string(c.type) == "NewTriggerExp" ? "" : R"(, "waitTime": 1)"));
        walk_in("Player");
        run_for(1.5);
        std::vector<std::string> events = new_events();
        // Each held step reports the hole again.
        events.erase(std::unique(events.begin(), events.end()), events.end());
        EXPECT_THAT(events, ElementsAreArray(c.events));
        EXPECT_NE(find("Trigger"), nullptr);
    }
}

TEST_F(StoryTest, NothingFiresOrWaitsWhileTimeStandsStill) {
    boot();
    play(trigger_level("TextTriggerNew1A", {{"textObject", false}}, R"(, "waitTime": 1)"));
    t->world.set_time_scale(0.0f);
    walk_in("Player");
    run_for(1.0);
    EXPECT_THAT(new_events(), IsEmpty());

    t->world.set_time_scale(1.0f);
    run_for(0.1);
    EXPECT_THAT(new_events(), ElementsAreArray({"active textObject true"}));
    t->world.set_time_scale(0.0f);
    run_for(3.0);
    EXPECT_TRUE(active("textObject"));
    t->world.set_time_scale(1.0f);
    run_for(1.0);
    EXPECT_FALSE(active("textObject"));
}

} // namespace
} // namespace fieldops::testing
