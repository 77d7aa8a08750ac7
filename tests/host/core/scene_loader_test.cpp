/*
 * Checks scene loading from JSON text to built objects: what fields and object keys set, how
 * references, prefabs and event calls resolve, what broken input reports, and how the world's
 * build list uses the loader. Most tests pass text to TestWorld::load_text, whose problems carry
 * the name test.json. A valid scene must first show an empty problem list, and only then are its
 * objects looked up by path. A rejected one gives no scene, and its problems name line and column,
 * so the layout of the JSON strings is part of what is tested.
 */
#include "host/core/scene_loader.hpp"

#include "app/registration.hpp"
#include "host/core/format.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_event.hpp"
#include "host/ui/slider.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::fixtures_dir;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TestWorld;
using ::testing::UnorderedElementsAre;

// JSON knows these values only by the names listed with the mode field in AllKinds::describe, so a
// new value has to be added there too, and to the message that lists the expected names.
enum class Mode { Idle, Patrol, Alert };

// A second component type for typed references to match or to miss. Its number tells two
// components of this type apart when an object holds more than one, or when an object and its
// child each have one.
class OtherComp final : public Component {
public:
    std::int32_t value = 0;
    static void describe(ClassInfo<OtherComp>& c) { c.field("value", &OtherComp::value); }
};

// The target of SceneEvent calls: each call writes one log line, so a test sees calls, order and arguments.
class Listener final : public Component {
public:
    void Ping() { note("Ping"); }
    void SetFlag(bool v) { note(std::string("SetFlag ") + (v ? "true" : "false")); }
    void SetCount(std::int32_t v) { note("SetCount " + std::to_string(v)); }
    // Printed with three decimals, so an integer argument such as 2 shows up as 2.000 and proves
    // that it arrived as a float.
    void SetSpeed(float v) { note("SetSpeed " + format_float3(v)); }
    void Say(std::string v) { note("Say " + v); }
    // A null argument is valid for an object reference and is logged as "none", so it must be
    // tested before the name is read.
    void Point(SceneObject* o) { note("Point " + (o == nullptr ? std::string("none") : o->name())); }

    // The order of these calls matters to the tests: the problem for an unknown operation lists
    // them as "Ping, SetFlag, SetCount, SetSpeed, Say, Point".
    static void describe(ClassInfo<Listener>& c) {
        c.op("Ping", &Listener::Ping)
            .op("SetFlag", &Listener::SetFlag)
            .op("SetCount", &Listener::SetCount)
            .op("SetSpeed", &Listener::SetSpeed)
            .op("Say", &Listener::Say)
            .op("Point", &Listener::Point);
    }

private:
    // The owner's name comes first because several objects carry a Listener in the same scene: "B
    // Ping" and "C SetFlag true" show which of them was called.
    void note(const std::string& what) { log(owner().name() + " " + what); }
};

// One field of every kind a scene can set.
class AllKinds final : public Component {
public:
    bool flag = false;
    std::int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec2 size2{0.0f};
    Vec3 offset{0.0f};
    Color tint;
    Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    LayerMask mask;
    Mode mode = Mode::Idle;
    SceneObject* target = nullptr;
    Transform* anchor = nullptr;
    OtherComp* other = nullptr;
    SoundRef sound;
    TextureRef texture;
    AnimRef anim;
    std::vector<std::int32_t> counts;
    std::vector<SceneObject*> targets;
    std::vector<SoundRef> sounds;
    std::vector<Vec3> points;
    std::vector<OtherComp*> others;
    SceneEvent onFire;

    // The strings are the JSON keys of the fields and also appear in problems, as in
    // "AllKinds.count". The "enabled" field can be set from JSON although it is not listed here,
    // and problems list it ahead of "flag", the first one below.
    static void describe(ClassInfo<AllKinds>& c) {
        c.field("flag", &AllKinds::flag)
            .field("count", &AllKinds::count)
            .field("speed", &AllKinds::speed)
            .field("label", &AllKinds::label)
            .field("size2", &AllKinds::size2)
            .field("offset", &AllKinds::offset)
            .field("tint", &AllKinds::tint)
            .field("turn", &AllKinds::turn)
            .field("mask", &AllKinds::mask)
            .field("mode", &AllKinds::mode, {{"Idle", Mode::Idle}, {"Patrol", Mode::Patrol}, {"Alert", Mode::Alert}})
            .field("target", &AllKinds::target)
            .field("anchor", &AllKinds::anchor)
            .field("other", &AllKinds::other)
            .field("sound", &AllKinds::sound)
            .field("texture", &AllKinds::texture)
            .field("anim", &AllKinds::anim)
            .field("counts", &AllKinds::counts)
            .field("targets", &AllKinds::targets)
            .field("sounds", &AllKinds::sounds)
            .field("points", &AllKinds::points)
            .field("others", &AllKinds::others)
            .field("onFire", &AllKinds::onFire);
    }
};

// The names stand in the same order as the types and are what "type" and "@id/Type" refer to in
// the scenes.
const Registry& registry() {
    return testing::registry_of<AllKinds, OtherComp, Listener>("AllKinds", "OtherComp", "Listener");
}

// Object "a" holds an AllKinds with the given fields; "b" (named B) is there for references to point at.
const char* const kObjectB = R"({"id": "b", "name": "B", "components": [{"type": "OtherComp"}, {"type": "Listener"}]})";

std::string scene_with_fields(const std::string& fields) {
    return R"({"objects": [
{"id": "a", "name": "A", "components": [{"type": "AllKinds", )" +
           fields + "}]},\n" + kObjectB + "\n]}";
}

// Throws when the path leads nowhere, so a test fails with the path in its message instead of
// going on with a null reference. Inactive objects are reached as well, unlike with World::find.
SceneObject& object_at(TestWorld& w, std::string_view path) {
    SceneObject* o = w.world.find_path(path);
    if (o == nullptr) throw std::runtime_error("no object " + std::string(path));
    return *o;
}

// Returns the component that get_component finds for the type and throws for a missing one, so
// callers can use the reference without a check.
template <class T> T& component_at(TestWorld& w, std::string_view path) {
    T* c = object_at(w, path).get_component<T>();
    if (c == nullptr) throw std::runtime_error("no component on " + std::string(path));
    return *c;
}

// Joins the problems one per line, for the message of a failed check.
std::string problems_text(const LoadResult& r) {
    std::string s;
    for (const SourceProblem& p : r.problems) s += p.text + "\n";
    return s;
}

// Rotations pass through float trigonometry, so each axis is compared with a small tolerance and
// not for equality.
void expect_near(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// ---------------------------------------------------------------------------------------------------------
// What a valid scene sets

TEST(SceneLoaderFields, EveryKindIsSetFromJson) {
    struct Case {
        const char* field;
        const char* json;
        const char* printed; // as --watch prints it
    };
    // Each row sets one field and reads it back as text. A list of layers becomes bits: [0, 2, 31]
    // gives 1 + 4 + 2147483648 = 2147483653. A colour without alpha gets 1, a whole number written
    // as 3.0 is accepted for an integer, and a rotation has to come back as the same Euler
    // degrees.
    const Case cases[] = {
        {"flag", "true", "true"},
        {"enabled", "false", "false"},
        {"count", "-2147483648", "-2147483648"},
        {"count", "2147483647", "2147483647"},
        {"count", "3.0", "3"},
        {"speed", "2.5", "2.500"},
        {"speed", "-4", "-4.000"},
        {"label", R"("say \"hi\", é")", R"("say \"hi\", é")"},
        {"size2", "[1, 2]", "1.000,2.000"},
        {"offset", "[1, -2, 0.5]", "1.000,-2.000,0.500"},
        {"tint", "[0.5, 0.25, 0, 0.75]", "0.500,0.250,0.000,0.750"},
        {"tint", "[1, 0, 0]", "1.000,0.000,0.000,1.000"},
        {"turn", "[0, 90, 0]", "0.000,90.000,0.000"},
        {"turn", "[30, 45, 10]", "30.000,45.000,10.000"},
        {"mask", "5", "5"},
        {"mask", "[0, 2, 31]", "2147483653"},
        {"mask", "[]", "0"},
        {"mode", R"("Alert")", "Alert"},
        {"target", R"("@b")", "B"},
        {"target", R"("@a")", "A"},
        {"target", "null", "none"},
        {"anchor", R"("@b")", "B"},
        {"other", R"("@b")", "B"},
        {"other", R"("@b/OtherComp")", "B"},
        {"sound", R"("sound:beep")", "sound:beep"},
        {"sound", "null", "none"},
        {"texture", R"("texture:wall")", "texture:wall"},
        {"anim", R"("anim:fade")", "anim:fade"},
        {"counts", "[3, 1, 2]", "[3, 1, 2]"},
        {"counts", "[]", "[]"},
        {"targets", R"(["@b", null, "@a"])", "[B, none, A]"},
        {"sounds", R"(["sound:pickup", "sound:beep"])", "[sound:pickup, sound:beep]"},
        {"points", "[[1, 2, 3], [0, 0, -1]]", "[1.000,2.000,3.000, 0.000,0.000,-1.000]"},
        {"others", R"(["@b", "@b/OtherComp", null])", "[B, B, none]"},
        {"onFire",
         R"([{"call": "@b/Listener", "method": "Ping"}, {"call": "@b/Listener", "method": "Say", "arg": "x"}])",
         "2 calls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        // A fresh world for each row keeps a field set by one row from showing up in the next.
        TestWorld w(registry());
        const LoadResult r = w.load_text(scene_with_fields(std::string("\"") + c.field + "\": " + c.json));
        ASSERT_TRUE(r.problems.empty()) << problems_text(r);
        const AllKinds& k = component_at<AllKinds>(w, "A");
        // Looks the field up by its JSON key, the same way for fields of AllKinds and for the
        // inherited "enabled", so no row needs code of its own.
        const FieldInfo* field = k.class_desc().field(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(k), c.printed);
    }
}

TEST(SceneLoaderFields, ReferencesResolveToTheObjectsOfTheFile) {
    TestWorld w(registry());
    // "kid" is nested and comes later in the file than the fields that name it.
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "a", "name": "A", "components": [{"type": "AllKinds", "target": "@kid", "anchor": "@kid",
        "other": "@b", "others": ["@b", "@b/OtherComp", "@kid/OtherComp"]}]},
      {"id": "b", "name": "B", "components": [{"type": "Listener"}, {"type": "OtherComp", "value": 1},
        {"type": "OtherComp", "value": 2}],
        "children": [{"id": "kid", "name": "Kid", "components": [{"type": "OtherComp", "value": 3}]}]}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    const AllKinds& a = component_at<AllKinds>(w, "A");
    SceneObject& b = object_at(w, "B");
    SceneObject& kid = object_at(w, "B/Kid");
    EXPECT_EQ(a.target, &kid);
    // The field is a Transform pointer, so the same "@kid" that gave the object above gives that
    // object's transform here.
    EXPECT_EQ(a.anchor, &kid.transform());
    // "@id" on a typed field: the first component of that type, past components of other types.
    ASSERT_NE(a.other, nullptr);
    EXPECT_EQ(&a.other->owner(), &b);
    EXPECT_EQ(a.other->value, 1);
    ASSERT_EQ(a.others.size(), 3u);
    EXPECT_EQ(a.others[0], a.other);
    // Naming the type picks the first OtherComp as well, so both spellings lead to the one with
    // value 1 and the second on the same object, with value 2, is not reached this way.
    EXPECT_EQ(a.others[1], a.other);
    ASSERT_NE(a.others[2], nullptr);
    EXPECT_EQ(a.others[2]->value, 3);
}

TEST(SceneLoaderFields, PrefabReferenceIsATemplateOutsideTheScene) {
    TestWorld w(registry());
    // The prefab is named three times, once in a single field and twice in a list, to show that
    // the uses share one template.
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "spawner", "name": "Spawner", "components": [{"type": "AllKinds", "target": "prefab:crate",
        "targets": ["prefab:crate", "prefab:crate"]}]}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    const AllKinds& spawner = component_at<AllKinds>(w, "Spawner");
    SceneObject* crate = spawner.target;
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->is_template());
    EXPECT_FALSE(crate->active_in_hierarchy());
    EXPECT_EQ(crate->name(), "Crate");
    EXPECT_THAT(spawner.targets, ElementsAre(crate, crate)); // one template per prefab name
    // A template must not be reachable by name or by path, or code looking for a live crate would
    // get hold of the pattern that copies are made from.
    EXPECT_EQ(w.world.find("Crate"), nullptr);
    EXPECT_EQ(w.world.find_path("Crate"), nullptr);
    const Scene& scene = *w.world.scene();
    EXPECT_TRUE(
        std::none_of(scene.objects().begin(), scene.objects().end(), [&](const auto& o) { return o.get() == crate; }));

    // The template's own fields are read, and its references stay inside the template.
    const AllKinds* inside = crate->get_component<AllKinds>();
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->count, 5);
    ASSERT_EQ(crate->transform().children().size(), 1u);
    SceneObject& lid = crate->transform().children()[0]->object();
    EXPECT_TRUE(lid.is_template());
    EXPECT_EQ(inside->target, &lid);
    ASSERT_NE(inside->other, nullptr);
    // The value 1 belongs to the lid's OtherComp. The crate has one of its own with 7, so this
    // also shows that the reference went to the child and not to the nearest component of that
    // type.
    EXPECT_EQ(inside->other->value, 1);

    // A copy made at run time points at its own lid.
    SceneObject& copy = w.world.instantiate(*crate, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    // The copy leaves the template state behind and is active at once, although the template it
    // came from is not active.
    EXPECT_FALSE(copy.is_template());
    EXPECT_TRUE(copy.active_in_hierarchy());
    const AllKinds* copied = copy.get_component<AllKinds>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copy.transform().children().size(), 1u);
    EXPECT_EQ(copied->target, &copy.transform().children()[0]->object());
}

TEST(SceneLoaderFields, CodeAsksForPrefabsByName) {
    TestWorld w(registry());
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "spawner", "name": "Spawner", "components": [{"type": "AllKinds", "target": "prefab:crate"}]}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    // The scene's own template is reused, not built again.
    EXPECT_EQ(w.world.prefab("crate"), component_at<AllKinds>(w, "Spawner").target);

    // Counted after crate has been asked for, so any growth from here on could only come from one
    // of the failed requests below.
    const std::size_t templates = w.world.scene()->templates().size();
    // This prefab has a file, but the file has problems. It gives null just as an unknown name
    // does, and the log tells the two apart: a problem with file and position here, "no prefab
    // named" for the other.
    EXPECT_EQ(w.world.prefab("broken"), nullptr);
    EXPECT_EQ(w.world.prefab("nothing-here"), nullptr);
    EXPECT_EQ(w.world.prefab("../secret"), nullptr);
    EXPECT_EQ(w.world.prefab("\xff"), nullptr);                // not even text: refused, not thrown
    EXPECT_EQ(w.world.scene()->templates().size(), templates); // nothing half-built stays behind
    EXPECT_THAT(w.log(), Contains(HasSubstr("broken.json:4:51: object \"broken\" AllKinds.target: no object with id")));
    EXPECT_THAT(w.log(), Contains(HasSubstr("no prefab named \"nothing-here\"")));
    EXPECT_THAT(w.log(), Contains(HasSubstr("expected a prefab name")));
}

TEST(SceneLoaderFields, SceneEventCallsFireInListOrderWithTheirArguments) {
    TestWorld w(registry());
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "a", "name": "A", "components": [{"type": "AllKinds", "onFire": [
        {"call": "@b/Listener", "method": "Ping"},
        {"call": "@c/Listener", "method": "SetFlag", "arg": true},
        {"call": "@b/Listener", "method": "SetCount", "arg": -7},
        {"call": "@c/Listener", "method": "SetSpeed", "arg": 2},
        {"call": "@b/Listener", "method": "Say", "arg": "hello"},
        {"call": "@b/Listener", "method": "Point", "arg": "@c"},
        {"call": "@c/Listener", "method": "Point", "arg": null},
        {"call": "@c/Listener", "method": "SetSpeed"},
        {"call": "@b/Listener", "method": "Ping"}]}]},
      {"id": "b", "name": "B", "components": [{"type": "Listener"}]},
      {"id": "c", "name": "C", "components": [{"type": "Listener"}]}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    const AllKinds& a = component_at<AllKinds>(w, "A");
    // Drops whatever loading has logged, so the lines that follow come from the event alone.
    w.world.log().clear();
    a.onFire.fire(Arg{0.5f}); // the call without an argument of its own gets the fired value
    // The nine calls switch between B and C, so an order grouped by target would be noticed. The
    // eighth has no "arg" and takes the fired 0.5, while the calls that have one keep their own
    // value.
    EXPECT_THAT(w.log(), ElementsAre("B Ping", "C SetFlag true", "B SetCount -7", "C SetSpeed 2.000", "B Say hello",
                                     "B Point C", "C Point none", "C SetSpeed 0.500", "B Ping"));
    w.world.log().clear();
    a.onFire.fire();
    ASSERT_EQ(w.log().size(), 9u);
    // Fired with no value, the call at index 7 has neither an argument of its own nor a fired one,
    // and the float falls back to zero.
    EXPECT_EQ(w.log()[7], "C SetSpeed 0.000");
}

// ---------------------------------------------------------------------------------------------------------
// Objects

TEST(SceneLoaderObjects, DefaultsAndIdNameFallback) {
    TestWorld w(registry());
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "only_id"},
      {"name": "Only Name"},
      {"id": "user", "name": "User", "components": [{"type": "AllKinds", "target": "@Only Name",
        "targets": ["@only_id"]}]}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    // Found by a path made of its id, which shows that an object without a name takes its id as
    // the name. The next line covers the object that has a name alone.
    SceneObject& by_id = object_at(w, "only_id");
    SceneObject& by_name = object_at(w, "Only Name");
    const AllKinds& user = component_at<AllKinds>(w, "User");
    EXPECT_EQ(user.target, &by_name); // id defaults to name
    EXPECT_THAT(user.targets, ElementsAre(&by_id));
    EXPECT_TRUE(user.enabled());
    for (SceneObject* o : {&by_id, &by_name}) {
        SCOPED_TRACE(o->name());
        EXPECT_EQ(o->tag(), "Untagged");
        EXPECT_EQ(o->layer(), 0);
        EXPECT_TRUE(o->active_self());
        EXPECT_TRUE(o->active_in_hierarchy());
        EXPECT_EQ(o->parent(), nullptr);
        expect_near(o->transform().local_position(), Vec3(0));
        expect_near(o->transform().local_scale(), Vec3(1));
        // A forward direction equal to k_forward stands for "no rotation", which avoids comparing
        // quaternions.
        expect_near(o->transform().forward(), k_forward);
    }
}

TEST(SceneLoaderObjects, ObjectKeysSetTheObject) {
    TestWorld w(registry());
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "exit", "name": "Exit", "tag": "Finish", "layer": 31, "active": false,
       "position": [0, 0, 12], "rotation": [0, 90, 0], "scale": [2, 3, 4],
       "components": [{"type": "OtherComp", "enabled": false}]},
      {"id": "down", "name": "Down", "rotation": [90, 0, 0]}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    SceneObject& exit = object_at(w, "Exit");
    EXPECT_EQ(exit.tag(), "Finish");
    EXPECT_EQ(exit.layer(), 31);
    EXPECT_FALSE(exit.active_self());
    // The name search skips the object while object_at above reached it by path, so code that
    // needs a switched-off object has to use its path.
    EXPECT_EQ(w.world.find("Exit"), nullptr); // inactive objects are not found
    EXPECT_FALSE(exit.get_component<OtherComp>()->enabled());
    expect_near(exit.transform().position(), Vec3(0, 0, 12));
    expect_near(exit.transform().local_scale(), Vec3(2, 3, 4));
    // Euler degrees in the game's convention: yaw turns forward toward right, pitch turns it down.
    expect_near(exit.transform().forward(), k_right);
    // A pitch of 90 degrees turns the forward direction straight down, which fixes the sign of the
    // first angle.
    expect_near(object_at(w, "Down").transform().forward(), -k_up);
}

TEST(SceneLoaderObjects, ChildrenNestAndParentKeyAttaches) {
    TestWorld w(registry());
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "adopted", "name": "Adopted", "parent": "kid", "position": [0, 0, 1]},
      {"id": "root", "name": "Root", "position": [10, 0, 0], "children": [
        {"id": "kid", "name": "Kid", "position": [1, 0, 0], "children": [{"id": "grandkid", "name": "Grandkid"}]},
        {"id": "kid2", "name": "Kid2", "active": false, "children": [{"id": "hidden", "name": "Hidden"}]}]},
      {"id": "adopted2", "name": "Adopted2", "parent": "@root"},
      {"id": "loose", "name": "Loose"}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    SceneObject& root = object_at(w, "Root");
    SceneObject& kid = object_at(w, "Root/Kid");
    EXPECT_EQ(object_at(w, "Root/Kid/Grandkid").parent(), &kid);
    EXPECT_EQ(object_at(w, "Root/Kid2").parent(), &root);
    EXPECT_EQ(object_at(w, "Root/Kid/Adopted").parent(), &kid); // plain id
    EXPECT_EQ(object_at(w, "Root/Adopted2").parent(), &root);   // "@id"
    std::vector<std::string> roots;
    for (SceneObject* o : w.world.scene()->roots()) roots.push_back(o->name());
    // Adopted stands first in the file and Adopted2 before Loose, yet neither is a root: the list
    // holds the objects that have no parent after all "parent" keys have been applied, still in
    // file order.
    EXPECT_THAT(roots, ElementsAre("Root", "Loose"));
    // The position given is local to the parent, wherever the parent was declared.
    expect_near(object_at(w, "Root/Kid/Adopted").transform().position(), Vec3(11, 0, 1));
    // Grandkid gives no position, so it sits where Kid does: 10 from Root plus 1 from Kid.
    expect_near(object_at(w, "Root/Kid/Grandkid").transform().position(), Vec3(11, 0, 0));
    // Only Kid2 was switched off. The child keeps its own flag and is inactive through its parent,
    // which is why the two questions have different answers here.
    EXPECT_FALSE(object_at(w, "Root/Kid2/Hidden").active_in_hierarchy());
    EXPECT_TRUE(object_at(w, "Root/Kid2/Hidden").active_self());
}

TEST(SceneLoaderObjects, PrefabInstanceOverridesAndAddsToThePrefab) {
    TestWorld w(registry());
    const LoadResult r = w.load_text(R"({"objects": [
      {"id": "c1", "prefab": "crate", "position": [3, 0, 4], "layer": 5,
       "components": [{"type": "AllKinds", "count": 9, "sound": "sound:beep"}, {"type": "Listener"}],
       "children": [{"id": "extra", "name": "Extra"}]},
      {"id": "c2", "name": "Second", "prefab": "crate", "active": false},
      {"id": "user", "name": "User", "components": [{"type": "AllKinds", "target": "@c1", "other": "@c2",
        "targets": ["@extra"]}]}
    ]})");
    ASSERT_TRUE(r.problems.empty()) << problems_text(r);
    SceneObject& c1 = object_at(w, "c1"); // an id without a name names the instance
    EXPECT_EQ(c1.tag(), "Ammo");          // kept from the prefab
    EXPECT_EQ(c1.layer(), 5);             // overridden
    expect_near(c1.transform().local_position(), Vec3(3, 0, 4));
    // The prefab brings AllKinds and OtherComp. The AllKinds entry of the instance changes the
    // existing component and does not add a second one, while Listener, which the prefab lacks, is
    // appended. That makes three, in this order.
    ASSERT_EQ(c1.components().size(), 3u);
    EXPECT_EQ(c1.components()[0]->class_name(), "AllKinds");
    EXPECT_EQ(c1.components()[1]->class_name(), "OtherComp");
    EXPECT_EQ(c1.components()[2]->class_name(), "Listener");
    const AllKinds& k1 = *c1.get_component<AllKinds>();
    EXPECT_EQ(k1.count, 9);
    // The instance gave no label, so the prefab's text stays: an override replaces the fields it
    // names and leaves the others alone.
    EXPECT_EQ(k1.label, "from prefab");
    EXPECT_EQ(k1.sound.name, "beep");
    EXPECT_EQ(c1.get_component<OtherComp>()->value, 7);
    SceneObject& lid1 = object_at(w, "c1/Lid");
    EXPECT_EQ(object_at(w, "c1/Extra").parent(), &c1);
    EXPECT_EQ(k1.target, &lid1); // "@lid" inside the prefab is this instance's lid
    EXPECT_EQ(k1.other, lid1.get_component<OtherComp>());

    SceneObject& c2 = object_at(w, "Second");
    // The second instance overrides only its name and its active flag, so layer, position and
    // count show the prefab's own values, untouched by what c1 changed.
    EXPECT_EQ(c2.layer(), 3);
    EXPECT_FALSE(c2.active_self());
    expect_near(c2.transform().local_position(), Vec3(0, 1, 0));
    EXPECT_EQ(c2.components().size(), 2u);
    const AllKinds& k2 = *c2.get_component<AllKinds>();
    EXPECT_EQ(k2.count, 5);
    EXPECT_EQ(k2.target, &object_at(w, "Second/Lid"));
    // Two instances of one prefab must not share a lid, or a change made through one crate would
    // show on the other.
    EXPECT_NE(k2.target, k1.target);

    const AllKinds& user = component_at<AllKinds>(w, "User");
    EXPECT_EQ(user.target, &c1);
    // The typed reference "@c2" picks the component on the instance itself and not the one on its
    // lid, although neither appears in this scene's text.
    EXPECT_EQ(user.other, c2.get_component<OtherComp>());
    EXPECT_THAT(user.targets, ElementsAre(&object_at(w, "c1/Extra")));
}

// ---------------------------------------------------------------------------------------------------------
// What a broken scene reports

struct BadCase {
    // The input, then where its one problem must point, with lines and columns counted from 1, and
    // then a part of the message that is long enough to tell it from others.
    const char* json;
    int line;
    int column;
    const char* message;
};

// Loads the text into a new world and demands exactly one problem, so a broken value may not trail
// further problems behind it. The world must have no scene afterwards. The registry can be
// replaced for scenes that use other components.
void expect_rejected(const std::string& text, const BadCase& c, const Registry& reg = registry()) {
    TestWorld w(reg);
    const LoadResult r = w.load_text(text);
    EXPECT_FALSE(r.scene);
    EXPECT_EQ(w.world.scene(), nullptr);
    // A fatal check leaves only this helper, so the caller's loop still goes on with its next
    // case. It also protects the access to the first problem below.
    ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
    const std::string prefix = "test.json:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    EXPECT_THAT(r.problems[0].text, StartsWith(prefix));
    EXPECT_THAT(r.problems[0].text, HasSubstr(c.message));
}

TEST(SceneLoaderErrors, BadDocumentIsRejectedWithItsPosition) {
    // A wrong or repeated key is reported where the key starts, and a wrong value where the value
    // starts. In {"objects": [], "object": []} sixteen characters come before the unknown key, so
    // the column is 17, while the {} given for "objects" is reported in column 13.
    const BadCase cases[] = {
        {"{\"objects\": [\n  {\"id\": \"a\" \"name\": \"b\"}\n]}", 2, 14,
         "syntax error while parsing object - unexpected string literal; expected '}'"},
        {R"({"objects": [,]})", 1, 14, "syntax error while parsing value - unexpected ','"},
        {"", 1, 1, "unexpected end of input"},
        {R"([{"id": "a"}])", 1, 1, "expected a scene { \"objects\": [...] }, got a list"},
        {R"({"objects": [], "object": []})", 1, 17, "unknown key \"object\" in a scene (expected objects, settings)"},
        {R"({"objects": [], "objects": []})", 1, 17, "this key appears twice"},
        {R"({"objects": [{"id": "a"}], "objects": [{"id": "b"}, {"id": "c"}]})", 1, 28, "this key appears twice"},
        {R"({"objects": {}})", 1, 13, "expected a list of objects, got an object"},
        {R"({"settings": 5, "objects": []})", 1, 14, "expected an object, got 5"},
        {R"({"objects": [5]})", 1, 14, "expected an object { \"id\": ..., \"components\": [...] }, got 5"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.json);
        expect_rejected(c.json, c);
    }
    // Objects are built as they are read: a document cut off after many of them (which repeat one id) says only
    // that it ends early.
    std::string cut = "{\"objects\": [";
    // The repeated id would give hundreds of duplicates if they were reported, so a single problem
    // shows that the early end of the text wins over what was found before it.
    for (int i = 0; i < 300; ++i) cut += R"({"id": "a"}, )";
    // The end of input lies one column after the last character, hence the size plus 1. The first
    // member stays empty because expect_rejected takes the text separately and does not read it.
    expect_rejected(cut, {"", 1, static_cast<int>(cut.size()) + 1, "unexpected end of input"});
}

// Inputs the fuzzer found to break the loader, each kept under tests/fixtures/fuzz and loaded as a file: each
// must be refused with the problem that names what is wrong with it (the sanitizer build sees any bad read).
TEST(SceneLoaderErrors, FuzzFindingsAreRefusedWithTheirProblem) {
    struct Finding {
        const char* file;
        const char* problem;
    };
    const Finding findings[] = {
        // A second "objects" list, longer than the first, was read past the end of its elements before the
        // parse met the file's later syntax error.
        {"fuzz/scene_repeated_objects_list.json", "5:52: syntax error while parsing value - unexpected ']'"},
    };
    for (const Finding& f : findings) {
        SCOPED_TRACE(f.file);
        TestWorld w(registry());
        const LoadResult r = w.load_fixture(f.file);
        EXPECT_FALSE(r.scene);
        // Compares only part of the text, because this scene is loaded from a file and the problem
        // begins with that file's path, which differs between machines.
        EXPECT_THAT(problems_text(r), HasSubstr(f.problem));
    }
}

TEST(SceneLoaderErrors, BadObjectIsRejectedWithPositionIdAndField) {
    // Each object sits on line 2, beside object "b" on line 3.
    const BadCase cases[] = {
        {R"({"id": "a", "colour": 1})", 2, 13, "object \"a\": unknown key \"colour\" on an object"},
        {R"({"id": "a", "tag": "X", "tag": "Y"})", 2, 25, "this key appears twice"},
        {R"({"tag": "X"})", 2, 1, "an object needs an \"id\" or a \"name\""},
        {R"({"id": "a/b"})", 2, 8, "an id cannot hold '/'"},
        {R"({"id": 7})", 2, 8, "expected a string for \"id\", got 7"},
        {R"({"id": "a", "tag": ""})", 2, 20, "object \"a\" tag: expected a tag name"},
        {R"({"id": "a", "layer": 32})", 2, 22, "object \"a\" layer: expected a layer 0 to 31, got 32"},
        {R"({"id": "a", "layer": -1})", 2, 22, "object \"a\" layer: expected a layer 0 to 31, got -1"},
        {R"({"id": "a", "active": "yes"})", 2, 23, "object \"a\" active: expected true or false, got \"yes\""},
        {R"({"id": "a", "position": [1, 2]})", 2, 25, "object \"a\" position: expected [x, y, z], got a list of 2"},
        {R"({"id": "a", "rotation": [0, "90", 0]})", 2, 29, "object \"a\" rotation: expected a number, got \"90\""},
        {R"({"id": "a", "scale": 2})", 2, 22, "object \"a\" scale: expected [x, y, z], got 2"},
        {R"({"id": "a", "components": {}})", 2, 27, "object \"a\": expected a list of components, got an object"},
        {R"({"id": "a", "components": ["AllKinds"]})", 2, 28,
         "expected a component { \"type\": \"Name\", ... }, got \"AllKinds\""},
        {R"({"id": "a", "components": [{"type": "Nope"}]})", 2, 37, "object \"a\": unknown component type \"Nope\""},
        {R"({"id": "a", "children": "none"})", 2, 25, "object \"a\": expected a list of objects, got \"none\""},
        {R"({"id": "a", "components": [{"type": "OtherComp", "valu": 1}]})", 2, 50,
         "object \"a\": OtherComp has no field \"valu\" (fields: enabled, value)"},
        {R"({"id": "a", "prefab": "nope"})", 2, 23, "object \"a\": no prefab named \"nope\" under content/prefabs"},
        {R"({"id": "a", "prefab": "../scenes/x"})", 2, 23, "object \"a\": expected a prefab name, got \"../scenes/x\""},
        {R"({"id": "a", "parent": "nope"})", 2, 23, "object \"a\" parent: no object with id \"nope\" in this file"},
        {R"({"id": "a", "parent": "@nope"})", 2, 23, "object \"a\" parent: no object with id \"nope\""},
        {R"({"id": "a", "parent": "@a"})", 2, 23, "object \"a\" parent: \"parent\" makes a cycle"},
        {R"({"id": "a", "children": [{"id": "k", "parent": "b"}]})", 2, 38, "\"parent\" is only for top-level objects"},
        {R"({"id": "b"})", 3, 8, "object \"b\": duplicate id \"b\""},
        {R"({"name": "b"})", 3, 8, "duplicate id \"b\""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.json);
        expect_rejected(std::string("{\"objects\": [\n") + c.json + ",\n" + kObjectB + "\n]}", c);
    }
}

TEST(SceneLoaderErrors, BadFieldIsRejectedWithPositionIdAndField) {
    // The fields sit on line 2 from column 62, inside object "a"'s AllKinds.
    const BadCase cases[] = {
        {R"("flag": 1)", 2, 70, "object \"a\" AllKinds.flag: expected true or false, got 1"},
        {R"("enabled": "no")", 2, 73, "object \"a\" AllKinds.enabled: expected true or false, got \"no\""},
        {R"("count": 1.5)", 2, 71, "AllKinds.count: expected a 32-bit integer, got 1.5"},
        {R"("count": "1")", 2, 71, "AllKinds.count: expected a 32-bit integer, got \"1\""},
        {R"("count": 2147483648)", 2, 71, "AllKinds.count: expected a 32-bit integer, got 2147483648"},
        {R"("count": -2147483649)", 2, 71, "AllKinds.count: expected a 32-bit integer, got -2147483649"},
        {R"("speed": "fast")", 2, 71, "AllKinds.speed: expected a number, got \"fast\""},
        {R"("speed": 1e39)", 2, 71, "AllKinds.speed: number out of range"},
        {R"("label": 5)", 2, 71, "AllKinds.label: expected a string, got 5"},
        {R"("size2": [1, 2, 3])", 2, 71, "AllKinds.size2: expected [x, y], got a list of 3"},
        {R"("offset": [1, 2])", 2, 72, "AllKinds.offset: expected [x, y, z], got a list of 2"},
        {R"("offset": [1, true, 3])", 2, 76, "AllKinds.offset: expected a number, got true"},
        {R"("tint": [1, 0])", 2, 70, "AllKinds.tint: expected a colour [r, g, b, a], got a list of 2"},
        {R"("turn": 90)", 2, 70, "AllKinds.turn: expected Euler degrees [x, y, z], got 90"},
        {R"("mask": "all")", 2, 70, "AllKinds.mask: expected a layer mask"},
        {R"("mask": [0, 32])", 2, 74, "AllKinds.mask: expected a layer 0 to 31, got 32"},
        {R"("mode": "Sleep")", 2, 70, "AllKinds.mode: expected one of \"Idle\", \"Patrol\", \"Alert\", got \"Sleep\""},
        {R"("mode": 1)", 2, 70, "AllKinds.mode: expected one of"},
        {R"("target": 5)", 2, 72, "AllKinds.target: expected an object reference \"@id\", got 5"},
        {R"("target": "b")", 2, 72, "AllKinds.target: expected an object reference \"@id\" or \"prefab:name\""},
        {R"("target": "@nope")", 2, 72, "AllKinds.target: no object with id \"nope\" in this file"},
        {R"("target": "prefab:nope")", 2, 72, "AllKinds.target: no prefab named \"nope\" under content/prefabs"},
        {R"("anchor": "@nope")", 2, 72, "AllKinds.anchor: no object with id \"nope\""},
        {R"("other": 7)", 2, 71, "AllKinds.other: expected a component reference \"@id/Type\", got 7"},
        {R"("other": "@nope/OtherComp")", 2, 71, "AllKinds.other: no object with id \"nope\""},
        {R"("other": "@a")", 2, 71, "AllKinds.other: object \"@a\" has no OtherComp"},
        {R"("other": "@a/OtherComp")", 2, 71, "AllKinds.other: object \"a\" has no OtherComp"},
        {R"("other": "@b/Nope")", 2, 71, "AllKinds.other: no component type \"Nope\""},
        {R"("other": "@b/Listener")", 2, 71,
         "AllKinds.other: a Listener does not fit this field, which wants OtherComp"},
        {R"("sound": "sound:nope")", 2, 71, "AllKinds.sound: no sound named \"nope\" under content/sounds"},
        {R"("sound": "beep")", 2, 71, "AllKinds.sound: expected \"sound:name\", got \"beep\""},
        {R"("sound": "texture:wall")", 2, 71, "AllKinds.sound: expected \"sound:name\""},
        {R"("sound": "sound:beep.wav")", 2, 71, "AllKinds.sound: no sound named \"beep.wav\""},
        {R"("texture": "texture:nope")", 2, 73, "AllKinds.texture: no texture named \"nope\" under content/textures"},
        {R"("anim": "anim:../anims/fade")", 2, 70, "AllKinds.anim: no anim named \"../anims/fade\""},
        {R"("counts": 5)", 2, 72, "AllKinds.counts: expected a list, got 5"},
        {R"("counts": [1, "2"])", 2, 76, "AllKinds.counts: expected a 32-bit integer, got \"2\""},
        {R"("targets": ["@b", "@nope"])", 2, 80, "AllKinds.targets: no object with id \"nope\""},
        {R"("sounds": ["sound:nope"])", 2, 73, "AllKinds.sounds: no sound named \"nope\""},
        {R"("points": [[1, 2, 3], [1]])", 2, 84, "AllKinds.points: expected [x, y, z], got a list of 1"},
        {R"("others": ["@b/Listener"])", 2, 73,
         "AllKinds.others: a Listener does not fit this field, which wants OtherComp"},
        {R"("onFire": {})", 2, 72, "AllKinds.onFire: expected a list of calls"},
        {R"("onFire": ["@b/Listener"])", 2, 73, "AllKinds.onFire: expected a call"},
        {R"("onFire": [{"call": "@b/Listener"}])", 2, 73,
         "AllKinds.onFire: a call needs \"call\": \"@id/Type\" and \"method\""},
        {R"("onFire": [{"call": "@b", "method": "Ping"}])", 2, 82,
         "AllKinds.onFire: expected \"@id/Type\" naming a component"},
        {R"("onFire": [{"call": "@nope/Listener", "method": "Ping"}])", 2, 82,
         "AllKinds.onFire: no object with id \"nope\""},
        {R"("onFire": [{"call": "@a/Listener", "method": "Ping"}])", 2, 82,
         "AllKinds.onFire: object \"a\" has no Listener"},
        {R"("onFire": [{"call": "@b/Listener", "method": "Pong"}])", 2, 107,
         "AllKinds.onFire: Listener has no operation \"Pong\" (it has Ping, SetFlag, SetCount, SetSpeed, Say, Point)"},
        {R"("onFire": [{"call": "@b/OtherComp", "method": "Ping"}])", 2, 108,
         "OtherComp has no operation \"Ping\" (it has none)"},
        {R"("onFire": [{"call": "@b/Listener", "method": "Ping", "args": 1}])", 2, 123,
         "AllKinds.onFire: unknown key \"args\" in a call (expected call, method, arg)"},
        {R"("onFire": [{"call": "@b/Listener", "method": "Ping", "arg": 1}])", 2, 122,
         "AllKinds.onFire: this operation takes no argument"},
        {R"("onFire": [{"call": "@b/Listener", "method": "SetFlag", "arg": 0}])", 2, 125,
         "AllKinds.onFire: expected a boolean, got 0"},
        {R"("onFire": [{"call": "@b/Listener", "method": "SetCount", "arg": "3"}])", 2, 126,
         "AllKinds.onFire: expected an integer, got \"3\""},
        {R"("onFire": [{"call": "@b/Listener", "method": "SetCount", "arg": 18446744073709551615}])", 2, 126,
         "AllKinds.onFire: expected an integer, got 18446744073709551615"},
        {R"("onFire": [{"call": "@b/Listener", "method": "SetSpeed", "arg": "x"}])", 2, 126,
         "AllKinds.onFire: expected a number, got \"x\""},
        {R"("onFire": [{"call": "@b/Listener", "method": "Say", "arg": 3}])", 2, 121,
         "AllKinds.onFire: expected a string, got 3"},
        {R"("onFire": [{"call": "@b/Listener", "method": "Point", "arg": "@nope"}])", 2, 123,
         "AllKinds.onFire: no object with id \"nope\""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.json);
        // Object "a" holds nothing but the AllKinds, and "b" has an OtherComp and a Listener. So
        // "@a/OtherComp" is a component that is not there, and "@b/Listener" one of the wrong type
        // for the field. For lists the column is that of the bad element: the 32 in "mask": [0,
        // 32] stands in column 74, twelve after the field's start.
        expect_rejected(scene_with_fields(c.json), c);
    }
}

// Rings its list; onQuiet is fired by nothing of its own.
class Bell final : public Component {
public:
    // Declares that Ring fires this list, which is how a call to Ring from the list can be known
    // as a loop. The name has to stay the same as the operation registered below, and Ring() has
    // to go on firing this event.
    SceneEvent onRing{SceneEvent::FiredBy{"Ring"}};
    // Names no firing operation, so a call to Ring from this list is not refused when the scene is
    // loaded.
    SceneEvent onQuiet;
    void Ring() { onRing.fire(); }
    static void describe(ClassInfo<Bell>& c) {
        c.field("onRing", &Bell::onRing).field("onQuiet", &Bell::onQuiet).op("Ring", &Bell::Ring);
    }
};

// A list calling the operation that fires it, on its own component, can only loop; a loop through anything
// else is the runtime's to cut.
TEST(SceneLoaderErrors, AListCallingItsOwnFiringOperationIsALoop) {
    // The shared registry() knows neither Slider nor Bell, so this test brings its own and has to
    // pass it on to each world it makes.
    const Registry& reg = testing::registry_of<Slider, Bell>("Slider", "Bell");
    const auto scene = [](const std::string& components) {
        // Only the components of "a" vary. Object "b" has an untouched Slider and Bell, so that a
        // call can go to the same type on another object.
        return "{\"objects\": [\n{\"id\": \"a\", \"components\": [" + components +
               "]},\n{\"id\": \"b\", \"components\": [{\"type\": \"Slider\"}, {\"type\": \"Bell\"}]}\n]}";
    };
    // The components sit on line 2 from column 28.
    const BadCase loops[] = {
        {R"({"type": "Slider", "onValueChanged": [{"call": "@a/Slider", "method": "SetValue"}]})", 2, 66,
         "object \"a\" Slider.onValueChanged: calls SetValue on its own Slider, which fires this list again: a loop"},
        {R"({"type": "Slider", "onValueChanged": [{"call": "@b/Slider", "method": "SetValue"},
                                                  {"call": "@a/Slider", "method": "SetValue", "arg": 0.5}]})",
         3, 51, "calls SetValue on its own Slider"},
        {R"({"type": "Bell", "onRing": [{"call": "@a/Bell", "method": "Ring"}]})", 2, 56,
         "object \"a\" Bell.onRing: calls Ring on its own Bell, which fires this list again: a loop"},
    };
    for (const BadCase& c : loops) {
        SCOPED_TRACE(c.json);
        expect_rejected(scene(c.json), c, reg);
    }
    // None of these calls its own firing operation on its own component. The first list is not
    // fired by Ring, and the next two call a component of "b". In the last, "a" has two Sliders
    // and "@a/Slider" means the first, so the second one's list calls its neighbour and not
    // itself.
    const char* const fine[] = {
        R"({"type": "Bell", "onQuiet": [{"call": "@a/Bell", "method": "Ring"}]})",
        R"({"type": "Bell", "onRing": [{"call": "@b/Bell", "method": "Ring"}]})",
        R"({"type": "Slider", "onValueChanged": [{"call": "@b/Slider", "method": "SetValue"}]})",
        R"({"type": "Slider"}, {"type": "Slider", "onValueChanged": [{"call": "@a/Slider", "method": "SetValue"}]})",
    };
    for (const char* json : fine) {
        SCOPED_TRACE(json);
        TestWorld w(reg);
        const LoadResult r = w.load_text(scene(json));
        // Only loading is checked here: these scenes must give no problem, and none of their lists
        // is fired.
        EXPECT_TRUE(r.problems.empty()) << problems_text(r);
    }
}

TEST(SceneLoaderErrors, ContentStringsAreEchoedQuotedOnOneLine) {
    // A name may hold anything JSON can: each problem must still be one short line that no name can forge.
    const std::string long_name(50'000, 'x');
    // Line breaks, the terminal's escape character and the marks that change text direction must
    // come back as visible escapes, and quotes and backslashes stay escaped too. The long name
    // must be cut to kQuotedMaxChars characters, with dots after the closing quote to show that
    // something is missing.
    const struct {
        std::string json;
        std::string echoed;
    } cases[] = {
        {R"({"id": "a", "components": [{"type": "Nope\nfake.json:1:1: ok"}]})",
         R"(unknown component type "Nope\nfake.json:1:1: ok")"},
        {R"({"id": "a", "col\u202Eour": 1})", R"(unknown key "col\u202Eour" on an object)"},
        {R"({"id": "a\"b\\", "tag": ""})", R"(object "a\"b\\" tag:)"},
        {R"({"id": "a", "components": [{"type": "AllKinds", "onFire": [{"call": "@b/Listener", "method": "P\u001b[2J\u2067"}]}]})",
         R"(Listener has no operation "P\x1B[2J\u2067")"},
        {R"({"id": "a", "components": [{"type": ")" + long_name + R"("}]})",
         "unknown component type \"" + std::string(kQuotedMaxChars, 'x') + "\"..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echoed);
        TestWorld w(registry());
        const LoadResult r = w.load_text(std::string("{\"objects\": [\n") + c.json + ",\n" + kObjectB + "\n]}");
        ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
        const std::string& text = r.problems[0].text;
        EXPECT_THAT(text, HasSubstr(c.echoed));
        // A raw line break inside a name could make the rest of it look like a second problem with
        // a position of its own, as the first case tries with "fake.json:1:1: ok".
        EXPECT_EQ(text.find('\n'), std::string::npos);
        // Bounds the whole problem, not just the echoed name. With the 50,000 characters of the
        // last case, a message that repeated the name in full would be far over it.
        EXPECT_LT(text.size(), 4 * kQuotedMaxChars);
    }
}

TEST(SceneLoaderErrors, EveryProblemOfAFileIsReportedAndNothingLoads) {
    TestWorld w(registry());
    // Nearly every entry has more than one fault, so the test shows that reading goes on after
    // each of them: within an object, within a component's fields and on to the next object.
    const LoadResult r = w.load_text(R"({"objects": [
  {"id": "a", "layer": 40, "components": [{"type": "Nope"}]},
  {"id": "b", "parent": "c", "components": [{"type": "OtherComp", "value": "x"}]},
  {"id": "c", "parent": "b", "prefab": "nope"},
  {"id": "d", "prefab": "nope", "colour": 1, "components": [{"type": "AllKinds",
   "target": "prefab:nope", "other": "@b/Listener", "unknown": 1, "targets": ["prefab:nope"]}]},
  {"id": "d"}
]})");
    EXPECT_FALSE(r.scene);
    EXPECT_EQ(w.world.scene(), nullptr);
    std::vector<std::string> texts;
    for (const SourceProblem& p : r.problems) texts.push_back(p.text);
    // Compared without order, since only the set of problems matters here. The missing prefab is
    // reported at each of its four uses, but the cycle of "b" and "c" only once. The line about
    // "unknown" is matched by its start, as the list of AllKinds fields after it is long.
    EXPECT_THAT(
        texts,
        UnorderedElementsAre(
            "test.json:2:24: object \"a\" layer: expected a layer 0 to 31, got 40",
            "test.json:2:52: object \"a\": unknown component type \"Nope\"",
            "test.json:3:76: object \"b\" OtherComp.value: expected a 32-bit integer, got \"x\"",
            "test.json:4:25: object \"c\" parent: \"parent\" makes a cycle",
            "test.json:4:40: object \"c\": no prefab named \"nope\" under content/prefabs",
            "test.json:5:25: object \"d\": no prefab named \"nope\" under content/prefabs",
            "test.json:5:33: object \"d\": unknown key \"colour\" on an object",
            "test.json:6:14: object \"d\" AllKinds.target: no prefab named \"nope\" under content/prefabs",
            "test.json:6:38: object \"d\" AllKinds.other: object \"b\" has no Listener",
            "test.json:6:79: object \"d\" AllKinds.targets: no prefab named \"nope\" under content/prefabs",
            StartsWith("test.json:6:53: object \"d\": AllKinds has no field \"unknown\" (fields: enabled, flag, "),
            "test.json:7:10: object \"d\": duplicate id \"d\""));
}

TEST(SceneLoaderErrors, HierarchiesDeeperThanAnyLevelNeedsAreRefused) {
    // By nesting: the loader stops descending instead of running out of stack.
    std::string nested = R"({"id": "leaf"})";
    // Built from the inside out: each pass wraps the tree so far, which leaves "n299" outermost
    // and the leaf 301 levels deep.
    for (int i = 0; i < 300; ++i) nested = R"({"id": "n)" + std::to_string(i) + R"(", "children": [)" + nested + "]}";
    // By "parent" keys: a chain the loader builds flat, then checks.
    std::string chain = R"({"id": "p0"})";
    // Each object names the one before it as its parent, so the text nests nowhere and the depth
    // appears only once the "parent" keys are followed.
    for (int i = 1; i < 300; ++i)
        chain += R"(, {"id": "p)" + std::to_string(i) + R"(", "parent": "p)" + std::to_string(i - 1) + R"("})";
    const struct {
        std::string objects;
        const char* message;
    } cases[] = {{nested, "children nest deeper than 128 levels"}, {chain, "sits deeper than 128 levels"}};
    for (const auto& c : cases) {
        TestWorld w(registry());
        const LoadResult r = w.load_text(R"({"objects": [)" + c.objects + "]}");
        EXPECT_EQ(r.scene, nullptr);
        // Far more than one object lies too deep in either case, but the limit must be reported
        // once and not for each of them.
        ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
        EXPECT_THAT(r.problems[0].text, HasSubstr(c.message));
    }
    // A chain is reported at the "parent" that takes it too deep, not at the top of the file.
    TestWorld w(registry());
    const std::string text = R"({"objects": [)" + chain + "]}";
    const LoadResult r = w.load_text(text);
    ASSERT_EQ(r.problems.size(), 1u);
    // The text "p127" followed by a closing brace occurs only as the "parent" of "p128", because
    // as an id it is followed by a comma. With "p0" on level 1, "p127" is on level 128, so "p128"
    // is the first one too deep. The added 1 turns the offset into a column.
    const std::size_t parent = text.find(R"("p127"})") + 1;
    EXPECT_THAT(r.problems[0].text, StartsWith("test.json:1:" + std::to_string(parent) + ": object \"p128\""));
}

// A tree hung by "parent" keys under a chain: only the chain and the tree's own height together take it too deep.
TEST(SceneLoaderErrors, ATreeHungUnderAChainCountsItsOwnLevels) {
    // The depth is the chain plus the levels of children plus the leaf. 100 + 27 + 1 makes 128 and
    // is allowed, 100 + 28 + 1 makes 129 and is refused. With no children there is no leaf either,
    // so a chain of 128 just fits and 129 does not.
    const struct {
        int chain;    // top-level objects, each hung under the one before
        int children; // levels of children under the last of them, and a leaf below those
        bool refused;
    } cases[] = {{100, 27, false}, {100, 28, true}, {1, 126, false}, {1, 127, true}, {128, 0, false}, {129, 0, true}};
    for (const auto& c : cases) {
        std::string tree = R"({"id": "leaf"})";
        for (int i = 0; i < c.children; ++i)
            tree = R"({"id": "n)" + std::to_string(i) + R"(", "children": [)" + tree + "]}";
        std::string objects;
        for (int i = 0; i < c.chain; ++i) {
            std::string entry = R"({"id": "p)" + std::to_string(i) + "\"";
            if (i > 0) entry += R"(, "parent": "p)" + std::to_string(i - 1) + "\"";
            // Only the last link carries the tree. With a count of 0 nothing is hung there, not
            // even the leaf, which the rows with 128 and 129 rely on.
            if (i == c.chain - 1 && c.children > 0) entry += R"(, "children": [)" + tree + "]";
            // Last first: a parent may come after its child in the file.
            objects = entry + "}" + (objects.empty() ? "" : ", ") + objects;
        }
        TestWorld w(registry());
        const LoadResult r = w.load_text(R"({"objects": [)" + objects + "]}");
        SCOPED_TRACE(std::to_string(c.chain) + " + " + std::to_string(c.children));
        if (c.refused) {
            // The tree as a whole crosses the limit, and one problem is expected for it, worded as
            // for a chain and not as for nested children.
            ASSERT_EQ(r.problems.size(), 1u) << problems_text(r);
            EXPECT_THAT(r.problems[0].text, HasSubstr("sits deeper than 128 levels"));
        } else {
            EXPECT_TRUE(r.problems.empty()) << problems_text(r);
        }
    }
}

TEST(SceneLoaderErrors, PrefabProblemsNameThePrefabFile) {
    TestWorld w(registry());
    // One prefab is used for an object and the other only through a reference field, so both ways
    // into a prefab file are covered. The problems must carry the path of the prefab's own file,
    // and none is added for the line of the scene that asked for it.
    const LoadResult r = w.load_text(R"({"objects": [
  {"id": "outside"},
  {"id": "p", "prefab": "broken"},
  {"id": "q", "components": [{"type": "AllKinds", "target": "prefab:unparsable"}]}
]})");
    EXPECT_FALSE(r.scene);
    const std::string broken = (fixtures_dir() / "prefabs" / "broken.json").string();
    const std::string unparsable = (fixtures_dir() / "prefabs" / "unparsable.json").string();
    std::vector<std::string> texts;
    for (const SourceProblem& p : r.problems) texts.push_back(p.text);
    // References inside a prefab resolve in the prefab only: the scene's "outside" is not seen from there.
    EXPECT_THAT(texts, UnorderedElementsAre(broken + ":2:15: this key appears twice",
                                            broken + ":3:29: object \"broken\": unknown component type \"NoSuchType\"",
                                            broken + ":4:51: object \"broken\" AllKinds.target: no object with id "
                                                     "\"outside\" in this file",
                                            StartsWith(unparsable + ":1:23: syntax error")));
}

TEST(SceneLoaderErrors, ASceneEventNumberOutsideTheFloatRangeIsAProblem) {
    // Both numbers fit a double but not a float, which ends near 3.4e38. The operation takes a
    // float, so the value has to be refused when it is read and must not turn into infinity later.
    for (const char* number : {"1e300", "-1e39"}) {
        SCOPED_TRACE(number);
        TestWorld w(registry());
        const LoadResult r = w.load_text(
            R"({ "objects": [ { "id": "a", "components": [ { "type": "AllKinds", "onFire": [
                 { "call": "@a/Listener", "method": "SetSpeed", "arg": )" +
            std::string(number) + R"( } ] }, { "type": "Listener" } ] } ] })");
        EXPECT_EQ(r.scene, nullptr);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_THAT(r.problems[0].text, HasSubstr("out of range"));
    }
}

TEST(SceneLoaderErrors, MalformedScenesAreListedAsProblemsNeverThrown) {
    const struct {
        const char* what;
        std::string json;
        std::string problem; // "line:col: message"
    } cases[] = {
        {"two objects with neither id nor name", R"({ "objects": [ {}, {} ] })", "1:16: an object needs"},
        {"a number no double holds", R"({ "objects": [ { "id": "a", "position": [0, 1e400, 0] } ] })",
         "1:45: number overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(registry());
        LoadResult r;
        // The result is declared before the check because the macro runs its statement in a block
        // of its own, and the result is still needed afterwards.
        ASSERT_NO_THROW(r = w.load_text(c.json));
        EXPECT_EQ(r.scene, nullptr);
        ASSERT_FALSE(r.problems.empty());
        // Only the first problem is compared, since the scene with two nameless objects may report
        // more than one.
        EXPECT_THAT(r.problems[0].text, HasSubstr("test.json:" + c.problem));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Through the world's build list

TEST(SceneLoaderWorld, FailedLoadKeepsTheCurrentSceneAndLogsEveryProblem) {
    // The order of this list gives the scenes their indexes, so "good" is 0. The last name is on
    // the list on purpose without a file behind it.
    TestWorld w(registry(), {"good", "bad", "missing"}, fixtures_dir() / "loader");
    ASSERT_TRUE(w.world.load_scene("good"));
    w.step();
    // The pointers to the scene and to Keeper are kept so that the checks after a failed load can
    // tell the same scene from an equal one that was loaded again.
    Scene* good = w.world.scene();
    ASSERT_NE(good, nullptr);
    ASSERT_EQ(good->name(), "good");
    SceneObject* keeper = w.world.find("Keeper");
    ASSERT_NE(keeper, nullptr);
    w.world.log().clear();

    // A true result says only that the request was accepted, even for a file full of problems.
    // Whether the scene could be loaded shows after the next step.
    ASSERT_TRUE(w.world.load_scene("bad"));
    w.step();
    EXPECT_EQ(w.world.scene(), good);
    EXPECT_EQ(w.world.active_scene_index(), 0);
    EXPECT_EQ(w.world.find("Keeper"), keeper);
    EXPECT_EQ(w.world.find("Fresh"), nullptr);
    // Finding the object again is not enough: its component must still be active, so a failed load
    // may not have begun to take the old scene down.
    EXPECT_TRUE(keeper->get_component<OtherComp>()->active_and_enabled());
    const std::string bad = (fixtures_dir() / "loader" / "scenes" / "bad.json").string();
    // In file order, though the duplicate id was found first.
    EXPECT_THAT(w.log(), ElementsAre("[runtime] " + bad +
                                         ":2:87: object \"fresh\" OtherComp.value: expected a 32-bit integer, "
                                         "got \"one\"",
                                     "[runtime] " + bad + ":3:13: object \"fresh\": duplicate id \"fresh\"",
                                     "[runtime] scene \"bad\" not loaded: 2 problems"));
    // The single event is from the first load, so the failed one must not be announced as a change
    // of scene.
    EXPECT_THAT(w.events(), ElementsAre("scene good 0"));

    w.world.log().clear();
    ASSERT_TRUE(w.world.load_scene("missing")); // on the list, but there is no file
    w.step();
    EXPECT_EQ(w.world.scene(), good);
    ASSERT_EQ(w.log().size(), 2u);
    EXPECT_THAT(w.log()[0], StartsWith("[runtime] "));
    // A file that cannot be opened is logged in the same form as a problem in its text, with the
    // position 1:1 since there is no text to point into.
    EXPECT_THAT(w.log()[0], HasSubstr("missing.json:1:1: cannot open the file"));
}

TEST(SceneLoaderWorld, OnlyNamesOnTheBuildListLoad) {
    TestWorld w(registry(), {"good", "bad", "missing"}, fixtures_dir() / "loader");
    ASSERT_TRUE(w.world.load_scene(0));
    w.step();
    Scene* good = w.world.scene();
    ASSERT_NE(good, nullptr);
    w.world.log().clear();
    EXPECT_FALSE(w.world.load_scene("nope"));
    // This and the next name would lead to the existing file of "good" if they were taken as
    // paths. They are refused because only the names on the list count.
    EXPECT_FALSE(w.world.load_scene("scenes/good"));
    EXPECT_FALSE(w.world.load_scene("../loader/scenes/good"));
    // The list has three entries, so 3 is the first index past its end, and a negative index has
    // to be refused as well.
    EXPECT_FALSE(w.world.load_scene(3));
    EXPECT_FALSE(w.world.load_scene(-1));
    w.step();
    EXPECT_EQ(w.world.scene(), good);
    // One line for each of the five refused requests, and nothing more from the step after them.
    ASSERT_EQ(w.log().size(), 5u);
    EXPECT_EQ(w.log()[0], "[runtime] cannot load scene \"nope\": it is not on the build list");
    for (const std::string& line : w.log()) EXPECT_THAT(line, StartsWith("[runtime] cannot load scene "));
}

// The fixture that `fieldops-check` is run on: several different problems, none of them depending on a
// component class the shipping game may register later.
TEST(SceneLoaderWorld, BrokenFixtureReportsEachOfItsProblems) {
    // Uses the game's own components in place of the test ones. They are registered before the
    // world is made from the registry, which the unknown type in the fixture is then checked
    // against.
    Registry shipping;
    register_game_components(shipping);
    TestWorld w(shipping);
    const LoadResult r = w.load_fixture("broken_scene.json");
    EXPECT_FALSE(r.scene);
    const std::string file = (fixtures_dir() / "broken_scene.json").string();
    std::vector<std::string> texts;
    for (const SourceProblem& p : r.problems) texts.push_back(p.text);
    // The second "door" is still read after its duplicate id has been noticed, which is why its
    // position on the same line is reported as well. The fixture and this list have to be changed
    // together, as each problem is matched with its exact line and column.
    EXPECT_THAT(texts,
                UnorderedElementsAre(file + ":3:30: object \"door\" layer: expected a layer 0 to 31, got 40",
                                     file + ":3:34: object \"door\": unknown key \"colour\" on an object",
                                     file + ":4:33: object \"door\": unknown component type \"NoSuchComponent\"",
                                     file + ":5:13: object \"door\": duplicate id \"door\"",
                                     file + ":5:33: object \"door\" position: expected [x, y, z], got a list of 2",
                                     file + ":6:32: object \"light\" parent: no object with id \"nope\" in this file",
                                     file + ":6:50: object \"light\" active: expected true or false, got \"yes\"",
                                     file + ":7:36: object \"crate\": expected a list of components, got \"none\""));
}

} // namespace
} // namespace fieldops
