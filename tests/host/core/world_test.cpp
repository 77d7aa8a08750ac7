/*
 * Exercises the World through small scenes written as JSON: lookups, activation, destruction,
 * copies, messages, scene events and transforms. The fixture's load builds a fresh world from the
 * text, and the tests then act on it directly or through behaviour hung on a Holder component.
 * Lifecycle hooks and called operations write into one global journal, which take() hands over and
 * empties, so an assertion sees only what happened since the last take. Several changes finish
 * only when a frame runs, so a step between the action and the check is often part of what is
 * tested.
 */
#include "host/core/scene_event.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Lifecycle hooks and operation calls, "Object.what".
std::vector<std::string> journal;

// Records its lifecycle, so tests can see which copies and destructions ran hooks.
class Journaled : public Component {
protected:
    // The line carries the object's name, not its identity, and a copy keeps the name of its
    // original. Tests on copies therefore empty the journal first, or the two could not be told
    // apart.
    void note(const std::string& what) const { journal.push_back(owner().name() + "." + what); }
    void on_create() override { note("create"); }
    void on_activate() override { note("activate"); }
    void on_start() override { note("start"); }
    void on_deactivate() override { note("deactivate"); }
    void on_destroy() override { note("destroy"); }
};

// The operations data may call, one per argument kind.
class Receiver final : public Journaled {
public:
    // Registered as a field but left out of the scenes here, so it stays null and gives Fail
    // something unset to trip over.
    SceneObject* missing = nullptr;
    // Starts at -1, as count does, so that a call with the default argument, which stores 0, can
    // be told from no call at all.
    float value = -1.0f;
    std::int32_t count = -1;
    std::string text;
    SceneObject* tracked = nullptr;

    static void describe(ClassInfo<Receiver>& c) {
        c.field("missing", &Receiver::missing)
            .op("Ping", &Receiver::Ping)
            .op("SetValue", &Receiver::SetValue)
            .op("SetCount", &Receiver::SetCount)
            .op("SetText", &Receiver::SetText)
            .op("Track", &Receiver::Track)
            .op("Fail", &Receiver::Fail);
    }
    void Ping() { note("Ping"); }
    void SetValue(float v) {
        value = v;
        note("SetValue");
    }
    void SetCount(std::int32_t n) {
        count = n;
        note("SetCount");
    }
    void SetText(std::string s) {
        text = std::move(s);
        note("SetText");
    }
    // Writes no journal line, so a Track call shows only in the tracked pointer and is absent from
    // the expected journals.
    void Track(SceneObject* o) { tracked = o; }
    void Fail() {
        note("Fail");
        // With missing unset, need() does not return and the rest of the method is skipped. The
        // line after it would reach the journal only if that stopped holding.
        need(missing).set_name("unreachable");
        note("Fail went on");
    }
};

// Has a method of a message's name, but never registered it: data cannot reach it.
class Deaf final : public Journaled {
public:
    // Registers nothing on purpose: the component can be placed by scene data, but its Ping stays
    // out of reach of messages.
    static void describe(ClassInfo<Deaf>&) {}
    void Ping() { note("unregistered Ping"); }
};

// Holds one reference of every kind the runtime keeps track of.
class Holder final : public Journaled {
public:
    SceneObject* object = nullptr;
    Transform* place = nullptr;
    Receiver* receiver = nullptr;
    std::vector<SceneObject*> objects;
    SceneEvent onFire;
    std::int32_t amount = 0;
    // These are not described as fields, so scene data cannot set them and each test assigns its
    // own. A lambda that captures a test's locals by reference must not be run by a step after
    // those locals are gone.
    std::function<void(Holder&)> at_update, at_late; // a test's own behaviour within a frame

    static void describe(ClassInfo<Holder>& c) {
        c.field("object", &Holder::object)
            .field("place", &Holder::place)
            .field("receiver", &Holder::receiver)
            .field("objects", &Holder::objects)
            .field("onFire", &Holder::onFire)
            .field("amount", &Holder::amount);
    }

private:
    void update() override {
        if (at_update) at_update(*this);
    }
    // Comes after the updates of the same frame, so an at_late hook can look at what another
    // object's at_update has just done.
    void late_update() override {
        if (at_late) at_late(*this);
    }
};

// The strings are the names that "type" uses in the scene text, paired with the classes by
// position.
const Registry& registry() { return testing::registry_of<Receiver, Deaf, Holder>("Receiver", "Deaf", "Holder"); }

class WorldTest : public ::testing::Test {
protected:
    // The journal is a global that outlives each test's world, so lines left by an earlier test
    // have to be dropped here.
    void SetUp() override { journal.clear(); }

    // Replaces the fixture's world, so references into the previous one are dead after a second
    // call. Problems in the scene text are reported as failures without stopping the test, which
    // goes on with whatever was loaded.
    testing::TestWorld& load(const std::string& json) {
        t = std::make_unique<testing::TestWorld>(registry());
        const LoadResult r = t->load_text(json);
        for (const SourceProblem& p : r.problems) ADD_FAILURE() << p.text;
        return *t;
    }
    SceneObject& at(const std::string& path) const {
        SceneObject* o = t->world.find_path(path);
        // A function that returns a reference cannot use the ASSERT macros, which need a void
        // return. Throwing ends the test and names the bad path, instead of dereferencing null.
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    // The object must have a T, because the pointer from get_component is dereferenced as it
    // comes.
    template <class T> T& get(const std::string& path) const { return *at(path).get_component<T>(); }
    std::vector<std::string> names(const std::vector<SceneObject*>& objects) const {
        std::vector<std::string> out;
        // An emptied slot is shown as "null", so a test can check that the other elements kept
        // their positions.
        for (SceneObject* o : objects) out.push_back(o == nullptr ? "null" : o->name());
        return out;
    }
    // Returns the lines so far and leaves the journal empty. Calling it without using the result
    // discards the noise of loading or of earlier steps.
    static std::vector<std::string> take() { return std::exchange(journal, {}); }

    std::unique_ptr<testing::TestWorld> t;
};

// ---------------------------------------------------------------------------------------------------------
// Finding and tags

TEST_F(WorldTest, FindSeesOnlyActiveObjectsAndFindPathSeesAll) {
    // Paths go by name, not id: the object with id "Box2" is named "Box" and is reached as
    // "Shelf/Box". Lid is active itself but sits under an inactive parent, which is enough to hide
    // it from find.
    auto& w = load(R"({ "objects": [
        { "id": "Box", "active": false, "children": [ { "id": "Lid" } ] },
        { "id": "Shelf", "children": [ { "id": "Box2", "name": "Box" } ] } ] })");
    EXPECT_EQ(w.world.find("Box"), &at("Shelf/Box")) << "the inactive first Box is passed over";
    EXPECT_EQ(w.world.find("Lid"), nullptr);
    EXPECT_EQ(at("Box/Lid").name(), "Lid");
    EXPECT_EQ(w.world.find_path("Box/Nope"), nullptr);
    at("Box").set_active(true);
    EXPECT_EQ(w.world.find("Lid"), &at("Box/Lid"));
    // With both active, the lookup now gives the first Box in the scene instead of the one under
    // Shelf, so the earlier answer did not stick.
    EXPECT_EQ(w.world.find("Box"), &at("Box"));
}

TEST_F(WorldTest, TagLookupsFollowActivationAndRetagging) {
    auto& w = load(R"({ "objects": [
        { "id": "Squad", "children": [ { "id": "Member", "tag": "Team" } ] },
        { "id": "Solo", "tag": "Team" },
        { "id": "Reserve", "tag": "Team", "active": false } ] })");
    // Asks the world again on each call, so the checks below see the current state. Results with
    // several members are compared without regard to order.
    auto team = [&] { return names(w.world.find_all_with_tag("Team")); };
    EXPECT_THAT(team(), UnorderedElementsAre("Member", "Solo"));

    at("Squad").set_active(false); // the child is no longer active in the hierarchy
    EXPECT_THAT(team(), ElementsAre("Solo"));
    EXPECT_EQ(w.world.find_with_tag("Team"), &at("Solo"));
    at("Reserve").set_active(true);
    at("Squad").set_active(true);
    EXPECT_THAT(team(), UnorderedElementsAre("Member", "Solo", "Reserve"));
    EXPECT_EQ(w.world.count_with_tag("Team"), 3u);

    at("Squad/Member").set_tag("Other");
    EXPECT_THAT(team(), UnorderedElementsAre("Solo", "Reserve"));
    EXPECT_THAT(names(w.world.find_all_with_tag("Other")), ElementsAre("Member"));

    // Retagged while inactive: found under the new tag once active again, never under the old one.
    at("Solo").set_active(false);
    // The change is made while the object is out of the active lookups, so activation has to file
    // it under its current tag and not the one it was last listed with.
    at("Solo").set_tag("Other");
    at("Solo").set_active(true);
    EXPECT_THAT(team(), ElementsAre("Reserve"));
    EXPECT_THAT(names(w.world.find_all_with_tag("Other")), UnorderedElementsAre("Member", "Solo"));
    EXPECT_THAT(w.world.find_all_with_tag("Nobody"), IsEmpty());
    EXPECT_EQ(w.world.find_with_tag("Nobody"), nullptr);
}

TEST_F(WorldTest, ReparentingCarriesActivityAndItsHooks) {
    auto& w = load(R"({ "objects": [
        { "id": "Off", "active": false },
        { "id": "On" },
        { "id": "Mover", "tag": "Team", "components": [ { "type": "Receiver" } ] } ] })");
    take();
    // Mover's own active flag is not touched; the inactive parent alone switches it off. From here
    // on its path starts with "Off/", since paths follow the hierarchy.
    at("Mover").transform().set_parent(&at("Off").transform());
    EXPECT_THAT(take(), ElementsAre("Mover.deactivate"));
    EXPECT_EQ(w.world.find_with_tag("Team"), nullptr);
    EXPECT_FALSE(at("Off/Mover").active_in_hierarchy());

    at("Off/Mover").transform().set_parent(&at("On").transform());
    EXPECT_THAT(take(), ElementsAre("Mover.activate"));
    EXPECT_EQ(w.world.find_with_tag("Team"), &at("On/Mover"));
}

// ---------------------------------------------------------------------------------------------------------
// Destruction

constexpr const char* kTargets = R"({ "objects": [
    { "id": "Killer", "components": [ { "type": "Holder" } ] },
    { "id": "Victim", "tag": "Enemy", "components": [ { "type": "Receiver" } ],
      "children": [ { "id": "Kid", "tag": "Enemy", "components": [ { "type": "Receiver" } ],
                      "children": [ { "id": "Grandkid", "components": [ { "type": "Receiver" } ] } ] } ] },
    { "id": "Survivor", "components": [ { "type": "Receiver" } ] },
    { "id": "Watcher",
      "components": [ { "type": "Holder", "object": "@Victim", "place": "@Kid", "receiver": "@Grandkid/Receiver",
                        "objects": ["@Kid", "@Survivor", "@Victim"],
                        "onFire": [ { "call": "@Kid/Receiver", "method": "Ping" },
                                    { "call": "@Survivor/Receiver", "method": "Track", "arg": "@Victim" },
                                    { "call": "@Survivor/Receiver", "method": "Ping" } ] } ] } ] })";

TEST_F(WorldTest, DestroyedObjectsStayFindableUntilTheFrameEnds) {
    auto& w = load(kTargets);
    w.step();
    SceneObject* victim = &at("Victim");
    // The hook acts in frame 1 only, the first of the two frames stepped below. In frame 2 the
    // captured pointer refers to a destroyed object, and the frame check keeps it from being used.
    get<Holder>("Killer").at_update = [victim](Holder& h) {
        if (h.world().frame() == 1) h.world().destroy(victim);
    };
    std::vector<std::string> seen;
    get<Holder>("Watcher").at_late = [&seen](Holder& h) {
        World& world = h.world();
        // Builds one line per frame. In frame 1 the destroy has been asked for but both names are
        // still found, and Victim and Kid make two enemies; in frame 2 nothing of the tree is
        // left.
        seen.push_back(std::string(world.find("Victim") ? "Victim" : "-") +
                       (world.find("Grandkid") ? " Grandkid" : " -") + " enemies " +
                       std::to_string(world.find_all_with_tag("Enemy").size()));
    };
    take();
    w.step(2);
    EXPECT_THAT(seen, ElementsAre("Victim Grandkid enemies 2", "- - enemies 0"));
    // The whole tree is deactivated, parents before children, before the first destroy hook runs.
    // A destroy hook can therefore count on its descendants being inactive already.
    EXPECT_THAT(take(), ElementsAre("Victim.deactivate", "Kid.deactivate", "Grandkid.deactivate", //
                                    "Victim.destroy", "Kid.destroy", "Grandkid.destroy"));
    EXPECT_EQ(w.world.find_path("Victim"), nullptr);
    EXPECT_THAT(w.events(), Contains("destroy Victim"));
}

TEST_F(WorldTest, ReferencesToADestroyedTreeBecomeUnset) {
    auto& w = load(kTargets);
    w.step();
    // Watcher is outside the destroyed tree, so this reference stays valid through both
    // destructions and shows its fields as they are cleared.
    const Holder& h = get<Holder>("Watcher");

    // A leaf goes alone: its parent lets go of it, references to the rest stay.
    w.world.destroy(&at("Victim/Kid/Grandkid"));
    w.step();
    EXPECT_EQ(h.receiver, nullptr);
    EXPECT_EQ(h.place, &at("Victim/Kid").transform());
    EXPECT_THAT(at("Victim/Kid").transform().children(), IsEmpty());

    w.world.destroy(&at("Victim"));
    w.step();

    EXPECT_EQ(h.object, nullptr);
    EXPECT_EQ(h.place, nullptr);
    EXPECT_EQ(h.receiver, nullptr);
    // Elements are set to null in place and not erased: Kid, Survivor, Victim becomes null,
    // Survivor, null. Code that walks such a list has to expect null entries.
    EXPECT_THAT(names(h.objects), ElementsAre("null", "Survivor", "null"));
    // The calls also keep their places. The first loses its target, while the second keeps its
    // target and loses only its argument.
    ASSERT_EQ(h.onFire.calls().size(), 3u);
    EXPECT_EQ(h.onFire.calls()[0].target, nullptr);
    EXPECT_EQ(std::get<SceneObject*>(h.onFire.calls()[1].arg), nullptr);

    // Firing skips the hole and hands on the cleared argument; nothing reaches freed memory.
    Receiver& survivor = get<Receiver>("Survivor");
    // Set to a live object first, so that finding null after the fire proves Track was called with
    // the cleared argument and not skipped.
    survivor.tracked = &at("Killer");
    take();
    h.onFire.fire();
    EXPECT_EQ(survivor.tracked, nullptr);
    EXPECT_THAT(take(), ElementsAre("Survivor.Ping"));
}

TEST_F(WorldTest, DestroyingAnObjectAndItsAncestorInOneFrameRunsEachHookOnce) {
    for (const bool child_first : {true, false}) {
        SCOPED_TRACE(child_first ? "child first" : "parent first");
        auto& w = load(kTargets);
        w.step();
        SceneObject* victim = &at("Victim");
        SceneObject* kid = &at("Victim/Kid");
        w.world.destroy(child_first ? kid : victim);
        // The second request names an object that is already due to go, directly or through its
        // ancestor. Both pointers are still valid, because removal waits for the end of the frame.
        w.world.destroy(child_first ? victim : kid);
        take();
        w.step();
        // Compared without order, since the two request orders need not run the hooks in the same
        // sequence. The matcher still counts, so a hook run twice fails.
        EXPECT_THAT(take(), UnorderedElementsAre("Victim.deactivate", "Kid.deactivate", "Grandkid.deactivate",
                                                 "Victim.destroy", "Kid.destroy", "Grandkid.destroy"));
        EXPECT_EQ(w.world.find_path("Victim"), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Copies

TEST_F(WorldTest, ACopyPointsInsideItselfAndGetsItsHooksAtOnce) {
    auto& w = load(R"({ "objects": [
        { "id": "Crate", "position": [1, 0, 0],
          "components": [ { "type": "Holder", "amount": 5, "object": "@Lid", "place": "@Lid",
                            "receiver": "@Lid/Receiver", "objects": ["@Crate", "@Outside"],
                            "onFire": [ { "call": "@Lid/Receiver", "method": "Ping" },
                                        { "call": "@Outside/Receiver", "method": "Track", "arg": "@Lid" } ] } ],
          "children": [ { "id": "Lid", "position": [0, 1, 0], "components": [ { "type": "Receiver" } ] },
                        { "id": "Spare", "active": false, "components": [ { "type": "Receiver" } ] } ] },
        { "id": "Outside", "components": [ { "type": "Receiver" } ] } ] })");
    // Lets the original's start hooks run and then clears them away, so every later line with the
    // name Crate or Lid comes from the copy.
    w.step();
    take();

    const Quat turn = euler(0.0f, 90.0f, 0.0f);
    SceneObject& copy = w.world.instantiate(at("Crate"), Vec3(10, 0, 0), turn);
    // The hooks have run by the time instantiate returns, each object's create and activate before
    // those of its child. Spare was copied inactive, so it has no lines yet.
    EXPECT_THAT(take(), ElementsAre("Crate.create", "Crate.activate", "Lid.create", "Lid.activate"));

    ASSERT_EQ(copy.transform().children().size(), 2u);
    SceneObject& lid = copy.transform().children()[0]->object();
    SceneObject& spare = copy.transform().children()[1]->object();
    EXPECT_NE(&lid, &at("Crate/Lid"));
    EXPECT_FALSE(spare.active_self());

    const Holder& h = *copy.get_component<Holder>();
    EXPECT_EQ(h.amount, 5);
    EXPECT_EQ(h.object, &lid);
    EXPECT_EQ(h.place, &lid.transform());
    EXPECT_EQ(h.receiver, lid.get_component<Receiver>());
    // A reference into the copied tree is turned to the copy's counterpart, while one that leads
    // outside is kept: "@Crate" becomes the copy and "@Outside" stays the same object.
    EXPECT_EQ(h.objects, (std::vector<SceneObject*>{&copy, &at("Outside")}));
    ASSERT_EQ(h.onFire.calls().size(), 2u);
    EXPECT_EQ(h.onFire.calls()[0].target, lid.get_component<Receiver>());
    EXPECT_EQ(h.onFire.calls()[1].target, &get<Receiver>("Outside"));
    // Target and argument are redirected separately: this call keeps the outside target but hands
    // it the copy's own Lid.
    EXPECT_EQ(std::get<SceneObject*>(h.onFire.calls()[1].arg), &lid);

    // The original keeps its own references.
    EXPECT_EQ(get<Holder>("Crate").object, &at("Crate/Lid"));

    const Vec3 p = copy.transform().position();
    const Vec3 lid_p = lid.transform().position();
    // The given position replaces the original's x of 1 and is not added to it, or this would be
    // 11.
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(copy.transform().forward(), k_right), 1.0f, 1e-5f);
    // Lid's offset (0, 1, 0) lies along the yaw axis, so the quarter turn leaves it alone and it
    // lands at (10, 0, 0) + (0, 1, 0).
    EXPECT_NEAR(glm::distance(lid_p, Vec3(10, 1, 0)), 0.0f, 1e-5f);

    w.step();
    // Unlike create and activate, start waits for the next frame.
    EXPECT_THAT(take(), ElementsAre("Crate.start", "Lid.start"));
    // Activation makes up for the create hook that was held back at copy time, and does so within
    // this call, without a step.
    spare.set_active(true);
    EXPECT_THAT(take(), ElementsAre("Spare.create", "Spare.activate"));
}

// ---------------------------------------------------------------------------------------------------------
// Messages and SceneEvent

TEST_F(WorldTest, MessagesReachOnlyRegisteredOperations) {
    auto& w = load(R"({ "objects": [
        { "id": "Target", "components": [ { "type": "Deaf" }, { "type": "Receiver" } ] },
        { "id": "Mute", "components": [ { "type": "Deaf" } ] },
        { "id": "Off", "active": false, "components": [ { "type": "Receiver" } ] } ] })");
    take();

    EXPECT_TRUE(w.world.send_message(at("Target"), "Ping"));
    // Target also carries a Deaf, placed ahead of the Receiver. The missing "unregistered Ping"
    // line shows that it was passed over and did not stop the message.
    EXPECT_THAT(take(), ElementsAre("Target.Ping"));

    // Three kinds of miss: a component that did not register the name, an inactive object, and a
    // name that no component has.
    EXPECT_FALSE(w.world.send_message(at("Mute"), "Ping"));
    EXPECT_FALSE(w.world.send_message(at("Off"), "Ping"));
    EXPECT_FALSE(w.world.send_message(at("Target"), "Nothing"));
    EXPECT_THAT(take(), IsEmpty());
    EXPECT_THAT(w.log(), IsEmpty()) << "a miss is quiet unless a receiver is required";

    // The empty braces pass no argument; the final true requires a receiver, which turns the same
    // miss into one log line naming message and object.
    EXPECT_FALSE(w.world.send_message(at("Mute"), "Ping", {}, true));
    ASSERT_EQ(w.log().size(), 1u);
    EXPECT_THAT(w.log()[0], HasSubstr("[runtime] "));
    EXPECT_THAT(w.log()[0], HasSubstr("Ping"));
    EXPECT_THAT(w.log()[0], HasSubstr("Mute"));
}

TEST_F(WorldTest, MessagesUpwardsReachEveryParent) {
    auto& w = load(R"({ "objects": [
        { "id": "Top", "components": [ { "type": "Receiver" } ],
          "children": [ { "id": "Middle", "components": [ { "type": "Deaf" } ],
                          "children": [ { "id": "Bottom", "components": [ { "type": "Receiver" } ] } ] } ] },
        { "id": "Alone", "children": [ { "id": "Leaf" } ] } ] })");
    take();
    // The climb begins with the object itself and goes on after a hit, so Bottom answers before
    // Top. Middle has no registered Ping and is passed by without ending the climb.
    EXPECT_TRUE(w.world.send_message_upwards(at("Top/Middle/Bottom"), "Ping"));
    EXPECT_THAT(take(), ElementsAre("Bottom.Ping", "Top.Ping"));
    EXPECT_TRUE(w.world.send_message_upwards(at("Top/Middle"), "Ping"));
    EXPECT_THAT(take(), ElementsAre("Top.Ping"));

    EXPECT_FALSE(w.world.send_message_upwards(at("Alone/Leaf"), "Ping"));
    EXPECT_THAT(w.log(), IsEmpty());
    EXPECT_FALSE(w.world.send_message_upwards(at("Alone/Leaf"), "Ping", {}, true));
    ASSERT_EQ(w.log().size(), 1u);
    EXPECT_THAT(w.log()[0], HasSubstr("[runtime] "));
}

TEST_F(WorldTest, MessageArgumentsConvertOrAreRefusedWithARuntimeLine) {
    auto& w = load(R"({ "objects": [ { "id": "Target", "components": [ { "type": "Receiver" } ] } ] })");
    Receiver& r = get<Receiver>("Target");

    w.world.send_message(at("Target"), "SetValue", Arg{std::int32_t{3}});
    EXPECT_EQ(r.value, 3.0f);
    w.world.send_message(at("Target"), "SetValue", Arg{2.5f});
    EXPECT_EQ(r.value, 2.5f);
    w.world.send_message(at("Target"), "SetValue");
    EXPECT_EQ(r.value, 0.0f) << "no argument calls with the parameter's default";
    // A float given to an integer parameter loses its fraction: 7.9 becomes 7, not 8.
    w.world.send_message(at("Target"), "SetCount", Arg{7.9f});
    EXPECT_EQ(r.count, 7);
    w.world.send_message(at("Target"), "SetText", Arg{std::string("hello")});
    EXPECT_EQ(r.text, "hello");
    EXPECT_THAT(w.log(), IsEmpty());

    take();
    w.world.send_message(at("Target"), "SetText", Arg{std::int32_t{5}});
    // A bool is not taken as an integer, although C++ itself would convert it. The refusal gets
    // its own log line, second after the one for SetText.
    w.world.send_message(at("Target"), "SetCount", Arg{true});
    EXPECT_THAT(take(), IsEmpty()) << "a mismatched argument does not call the operation";
    EXPECT_EQ(r.text, "hello");
    ASSERT_EQ(w.log().size(), 2u);
    EXPECT_THAT(w.log()[0], HasSubstr("[runtime] Target/Receiver.SetText"));
    EXPECT_THAT(w.log()[0], HasSubstr("a string"));
    EXPECT_THAT(w.log()[1], HasSubstr("[runtime] Target/Receiver.SetCount"));
}

TEST_F(WorldTest, SceneEventCallsInOrderAndAHoleEndsOnlyItsCall) {
    auto& w = load(R"({ "objects": [
        { "id": "A", "components": [ { "type": "Receiver" } ] },
        { "id": "B", "components": [ { "type": "Receiver" } ] },
        { "id": "Button", "components": [ { "type": "Holder", "onFire": [
            { "call": "@A/Receiver", "method": "SetValue", "arg": 2 },
            { "call": "@B/Receiver", "method": "Fail" },
            { "call": "@B/Receiver", "method": "SetValue" },
            { "call": "@A/Receiver", "method": "Ping" } ] } ] } ] })");
    const Holder& button = get<Holder>("Button");
    take();

    button.onFire.fire(Arg{std::int32_t{7}}); // calls without an argument of their own get this one
    // Fail stops at its unset field, yet the next call on the same component still runs. Its end
    // is recorded as a trace event, not as a log line.
    EXPECT_THAT(take(), ElementsAre("A.SetValue", "B.Fail", "B.SetValue", "A.Ping"));
    // A's call has the argument 2 in its data, which wins over the 7 that was fired; B's call has
    // none and gets 7.
    EXPECT_EQ(get<Receiver>("A").value, 2.0f);
    EXPECT_EQ(get<Receiver>("B").value, 7.0f);
    EXPECT_THAT(w.events(), Contains("missing B/Receiver.missing"));
    EXPECT_THAT(w.log(), IsEmpty());

    w.world.destroy(&at("A"));
    w.step();
    take();
    button.onFire.fire();
    // Both calls aimed at A drop out with it. This time nothing is fired along, so B's SetValue
    // falls back to the parameter's default of 0.
    EXPECT_THAT(take(), ElementsAre("B.Fail", "B.SetValue"));
    EXPECT_EQ(get<Receiver>("B").value, 0.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Transforms

void expect_near(Vec3 actual, Vec3 expected) {
    // Compares by distance because rotations leave small rounding errors in the floats. The actual
    // vector is printed, since the distance alone would not tell which axis is off.
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST_F(WorldTest, RevisionsMoveWithPosesAndActivationOnly) {
    auto& w = load(R"({ "objects": [
        { "id": "Base", "components": [ { "type": "Receiver" } ],
          "children": [ { "id": "Arm", "children": [ { "id": "Hand" } ] } ] },
        { "id": "Other" } ] })");
    Transform& base = at("Base").transform();
    Transform& hand = at("Base/Arm/Hand").transform();
    (void)hand.position();
    // Taken after a read, so the hand is up to date and the next ancestor move has to show as a
    // new revision.
    const std::uint32_t hand_rev = hand.revision();
    const std::uint64_t poses = w.world.pose_revision(), structure = w.world.structure_revision();

    // Reading and a frame without changes move nothing.
    (void)base.position();
    w.step();
    EXPECT_EQ(hand.revision(), hand_rev);
    EXPECT_EQ(w.world.pose_revision(), poses);
    EXPECT_EQ(w.world.structure_revision(), structure);

    // An ancestor's move reaches the descendant, even when a second move comes before anyone reads.
    base.set_local_position({1, 0, 0});
    EXPECT_NE(hand.revision(), hand_rev);
    EXPECT_NE(w.world.pose_revision(), poses);
    const std::uint32_t moved = hand.revision();
    (void)hand.position();
    // The hand is not read between these two moves, so the second one finds it already out of
    // date. The revision must still differ from the one seen before them.
    base.set_local_position({2, 0, 0});
    base.set_local_position({3, 0, 0});
    EXPECT_NE(hand.revision(), moved);
    EXPECT_EQ(w.world.structure_revision(), structure);

    // Structure: a component switched off and on, an object deactivated, a reparenting.
    get<Receiver>("Base").set_enabled(false);
    const std::uint64_t after_disable = w.world.structure_revision();
    // Switching a component off counts as structure, while the moves above changed only the pose
    // revision.
    EXPECT_NE(after_disable, structure);
    at("Other").set_active(false);
    // Other has no components, so deactivating it leaves the set of running ones as it was.
    EXPECT_EQ(w.world.structure_revision(), after_disable) << "no component changed state";
    hand.set_parent(&at("Other").transform());
    // Neither the hand nor its new parent has a component, so the reparenting alone has to raise
    // the revision.
    EXPECT_NE(w.world.structure_revision(), after_disable);
}

// A watched transform is listed once for any number of moves until the list is taken, an unwatched one never,
// and one destroyed while listed leaves the list.
TEST_F(WorldTest, WatchedTransformsAreListedOnceAMoveUntilTaken) {
    auto& w = load(R"({ "objects": [
        { "id": "Base", "children": [ { "id": "Arm", "children": [ { "id": "Hand" } ] } ] },
        { "id": "Other" }, { "id": "Doomed" } ] })");
    Transform& base = at("Base").transform();
    Transform& hand = at("Base/Arm/Hand").transform();
    Transform& other = at("Other").transform();
    Transform& doomed = at("Doomed").transform();
    for (Transform* t : {&hand, &other, &doomed}) {
        (void)t->position(); // a transform not read since its last change does not move again
        t->watch();
    }
    // Starts with an entry in it, so the empty result shows that a take replaces the contents and
    // does not append to them.
    std::vector<Transform*> moved{&base}; // emptied by a take
    const std::uint64_t first = w.world.take_moved_transforms(moved);
    EXPECT_THAT(moved, IsEmpty());

    base.set_local_position({1, 0, 0}); // the hand moves with it; the base and arm are not watched
    (void)hand.position();
    base.set_local_position({2, 0, 0});
    other.set_local_position({0, 1, 0});
    doomed.set_local_position({0, 2, 0});
    w.world.destroy(&at("Doomed"));
    w.step();
    // The number returned rises by one with every take, including those that find nothing, as the
    // next take shows with first + 2.
    EXPECT_EQ(w.world.take_moved_transforms(moved), first + 1);
    // The hand was moved twice through its ancestor, with a read between, and is listed once.
    // Doomed had moved too, but was destroyed before the take.
    EXPECT_THAT(moved, UnorderedElementsAre(&hand, &other));

    EXPECT_EQ(w.world.take_moved_transforms(moved), first + 2);
    EXPECT_THAT(moved, IsEmpty());
    (void)other.position();
    // The read just before brings the transform up to date again; without it this move would not
    // be listed.
    other.set_local_position({0, 3, 0});
    w.world.take_moved_transforms(moved);
    EXPECT_THAT(moved, ElementsAre(&other));
}

TEST_F(WorldTest, WorldValuesFollowEveryAncestor) {
    load(R"({ "objects": [
        { "id": "Base", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
          "children": [ { "id": "Arm", "position": [1, 0, 0],
                          "children": [ { "id": "Hand", "position": [0, 0, 1] } ] } ] },
        { "id": "Other", "position": [0, 5, 0] } ] })");
    Transform& base = at("Base").transform();
    Transform& arm = at("Base/Arm").transform();
    Transform& hand = at("Base/Arm/Hand").transform();

    // A quarter turn of yaw takes right to back and forward to right; the scale doubles offsets.
    expect_near(arm.position(), Vec3(1, 2, 1));
    // Arm's offset of 1 to the right is doubled and turned into (0, 0, -2), which puts it at (1,
    // 2, 1). Hand's offset of 1 forward becomes (2, 0, 0) from there, giving (3, 2, 1).
    expect_near(hand.position(), Vec3(3, 2, 1));
    expect_near(hand.forward(), k_right);
    expect_near(hand.lossy_scale(), Vec3(2, 2, 2));
    // Going to world space and back has to return the same point, which checks scale, rotation and
    // position undone in the reverse order.
    expect_near(hand.inverse_transform_point(hand.transform_point(Vec3(0.5f, -1, 2))), Vec3(0.5f, -1, 2));

    // Cached values below a moved ancestor follow it, read in any order.
    base.set_local_position(Vec3(0, 0, 0));
    expect_near(arm.position(), Vec3(0, 0, -2));
    // The quaternion's first argument is w, so this is the identity. With the turn gone only the
    // doubling is left, and arm's offset is (2, 0, 0).
    base.set_local_rotation(Quat(1, 0, 0, 0));
    expect_near(arm.position(), Vec3(2, 0, 0));
    expect_near(hand.position(), Vec3(2, 0, 2));

    // Reparenting keeps the world pose, or the local one when asked.
    hand.set_parent(&at("Other").transform());
    expect_near(hand.position(), Vec3(2, 0, 2));
    expect_near(hand.lossy_scale(), Vec3(2, 2, 2));
    // Other stands at y 5, so a world y of 0 needs a local y of -5. The local scale also takes on
    // the factor 2 that came from Base, which keeps the world scale unchanged.
    expect_near(hand.local_position(), Vec3(2, -5, 2));
    // With false the local values are kept: the arm's (1, 0, 0) is now read without Base's scale,
    // so its world position changes from (2, 0, 0).
    arm.set_parent(nullptr, false);
    expect_near(arm.position(), Vec3(1, 0, 0));
    EXPECT_EQ(at("Other/Hand").name(), "Hand");

    hand.set_position(Vec3(4, 4, 4));
    expect_near(hand.position(), Vec3(4, 4, 4));
    at("Other").transform().translate(Vec3(1, 0, 0));
    // The position was given in world space but is held relative to the parent, so the hand goes
    // along when Other moves by 1 in x.
    expect_near(hand.position(), Vec3(5, 4, 4));
}

} // namespace
} // namespace fieldops
