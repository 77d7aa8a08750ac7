/*
 * Checks how a World files backends under interfaces and which one a lookup then finds. The tests
 * install small local doubles, keep the returned ServiceHandle, and either ask the world for the
 * interface or run frames with step to see what was called. The handle owns the enrolment:
 * resetting or destroying it withdraws the backend and uncovers an install behind it. A world must
 * outlive its handles, so the tests declare the world first, and the last one shows the program
 * stopping when that order is broken.
 */
#include "host/ads/ad_broker.hpp"
#include "host/audio/recording_audio.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The requires-expression only asks whether the call is well formed, so a refused pairing gives
// false here instead of a compile error. That works only while install refuses through its own
// signature; a check inside its body would not be seen.
template <class W, class Interface, class Backend>
concept can_install = requires(W& world, Backend& backend) {
    world.template install<Interface>(backend);
};

// A backend files only under an interface it serves.
static_assert(can_install<World, AudioService, RecordingAudio>);
static_assert(!can_install<World, AdBroker, RecordingAudio>);
// The fit runs one way: a RecordingAudio is an AudioService, but an AudioService reference cannot
// be filed as a RecordingAudio.
static_assert(!can_install<World, RecordingAudio, AudioService>);

struct Store {
    virtual ~Store() = default;
};
struct DiskStore final : Store {};
struct Ads {};

// Writes each of its frame moments as "name.moment" into a shared list.
struct NotedService final : FrameService {
    // Inside the parentheses the parameter hides the member of the same name, so the name is moved
    // from the argument. Only the address of the list is kept, so the list must outlive the
    // service.
    NotedService(std::string name, std::vector<std::string>& notes) : name(std::move(name)), notes(&notes) {}
    void begin_frame() override { note("begin"); }
    void after_updates() override { note("after_updates"); }
    void render() override { note("render"); }
    void end_frame() override { note("end"); }
    void scene_changed() override { note("scene_changed"); }
    void note(const char* moment) const { notes->push_back(name + "." + moment); }
    std::string name;
    std::vector<std::string>* notes;
};

// Counts its steps; serves Store too, to show that one install fills every slot the backend fits.
struct CountingPhysics final : Store, PhysicsWorld {
    int steps = 0;
    void step(float) override { ++steps; }
    void take_trigger_events(std::vector<TriggerEvent>&) override {}
};

// One physics step per frame.
constexpr double kPhysicsFrame = 0.02; // s

TEST(Services, AreFoundByTheInterfaceTheyServeUntilTheirHandleGoes) {
    testing::TestWorld t(testing::registry_of<>());
    DiskStore disk;
    EXPECT_EQ(t.world.service<Store>(), nullptr);
    {
        const ServiceHandle installed = t.world.install<Store>(disk);
        EXPECT_TRUE(installed.installed());
        EXPECT_EQ(t.world.service<Store>(), &disk);
        EXPECT_EQ(t.world.service<DiskStore>(), nullptr) << "filed under its interface, not its own class";
        EXPECT_EQ(t.world.service<Ads>(), nullptr);
    }
    EXPECT_EQ(t.world.service<Store>(), nullptr);

    ServiceHandle again = t.world.install<Store>(disk);
    again.reset();
    EXPECT_FALSE(again.installed());
    EXPECT_EQ(t.world.service<Store>(), nullptr);
    again.reset(); // an empty handle withdraws nothing
}

// A stand-in installed over a run's backend (a test's input over the script) is the one found until it is
// withdrawn; withdrawing the one behind it changes nothing in front.
TEST(Services, ALaterInstallStandsInFrontOfAnEarlierOne) {
    const struct {
        const char* what;
        bool later_first;
    } cases[] = {{"the later withdrawn first", true}, {"the earlier withdrawn first", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TestWorld t(testing::registry_of<>());
        DiskStore earlier, later;
        ServiceHandle first = t.world.install<Store>(earlier);
        ServiceHandle second = t.world.install<Store>(later);
        EXPECT_EQ(t.world.service<Store>(), &later);
        if (c.later_first) {
            second.reset();
            // Taking away the front install uncovers the one behind it, so the world has to keep
            // the earlier entry while it is covered.
            EXPECT_EQ(t.world.service<Store>(), &earlier);
            first.reset();
        } else {
            first.reset();
            EXPECT_EQ(t.world.service<Store>(), &later);
            second.reset();
        }
        EXPECT_EQ(t.world.service<Store>(), nullptr);
    }
}

// The order holds moment by moment, not service by service: all three services begin before one of
// them gets after_updates.
TEST(Services, FrameServicesHaveTheirMomentsInInstallOrder) {
    testing::TestWorld t(testing::registry_of<>());
    std::vector<std::string> notes;
    NotedService input("input", notes), physics("physics", notes), gui("gui", notes);
    ServiceHandle a = t.world.install<FrameService>(input);
    ServiceHandle b = t.world.install<FrameService>(physics);
    ServiceHandle c = t.world.install<FrameService>(gui);
    // Brings the one round of scene_changed, which comes ahead of the first frame. The later steps
    // begin no scene, so their lists lack it.
    t.world.begin_scene("level");
    t.step();
    EXPECT_THAT(notes, ElementsAre("input.scene_changed", "physics.scene_changed", "gui.scene_changed", "input.begin",
                                   "physics.begin", "gui.begin", "input.after_updates", "physics.after_updates",
                                   "gui.after_updates", "input.render", "physics.render", "gui.render", "input.end",
                                   "physics.end", "gui.end"));

    notes.clear();
    b.reset();
    ServiceHandle again = t.world.install<FrameService>(physics); // back in, now last
    t.step();
    EXPECT_THAT(notes, ElementsAre("input.begin", "gui.begin", "physics.begin", "input.after_updates",
                                   "gui.after_updates", "physics.after_updates", "input.render", "gui.render",
                                   "physics.render", "input.end", "gui.end", "physics.end"));

    notes.clear();
    a.reset();
    c.reset();
    again.reset();
    t.step();
    EXPECT_THAT(notes, IsEmpty());
}

TEST(Services, ABackendFiledUnderTwoInterfacesHasItsFrameMomentsOnce) {
    testing::TestWorld t(testing::registry_of<>());
    std::vector<std::string> notes;
    NotedService both("both", notes);
    ServiceHandle as_frame = t.world.install<FrameService>(both);
    const ServiceHandle as_itself = t.world.install<NotedService>(both);
    // No scene is begun here, so a frame gives four moments; enrolling the two installs separately
    // would give eight.
    t.step();
    EXPECT_THAT(notes, ElementsAre("both.begin", "both.after_updates", "both.render", "both.end"));
    notes.clear();
    as_frame.reset();
    t.step();
    EXPECT_EQ(notes.size(), 4u) << "still enrolled through the install that is left";
    // The lookup slot and the frame enrolment part ways here: FrameService has no entry left, yet
    // the backend still gets its moments because it is filed as NotedService.
    EXPECT_EQ(t.world.service<FrameService>(), nullptr);
}

TEST(Services, APhysicsBackendTakesThePhysicsSlotUntilWithdrawn) {
    testing::TestWorld t(testing::registry_of<>(), {"level0"}, testing::fixtures_dir(), kPhysicsFrame);
    // With one step per frame the two counts trace who held the slot: physics reaches 2, stand_in
    // takes one frame, physics goes on to 3, and the last frame goes to neither.
    CountingPhysics physics, stand_in;
    t.world.begin_scene("level");
    t.step(); // the clock's first frame counts no time
    {
        const ServiceHandle installed = t.world.install<Store>(physics);
        EXPECT_EQ(t.world.service<Store>(), &physics);
        t.step(2);
        EXPECT_EQ(physics.steps, 2);
        {
            const ServiceHandle over = t.world.install<PhysicsWorld>(stand_in);
            t.step();
            EXPECT_EQ(physics.steps, 2);
            EXPECT_EQ(stand_in.steps, 1);
        }
        t.step();
        EXPECT_EQ(physics.steps, 3) << "the slot goes back to the backend behind";
    }
    t.step();
    EXPECT_EQ(physics.steps, 3);
    EXPECT_EQ(stand_in.steps, 1);
    EXPECT_EQ(t.world.service<Store>(), nullptr);
}

TEST(Services, AMovedHandleWithdrawsOnceFromWhereItEndsUp) {
    testing::TestWorld t(testing::registry_of<>());
    DiskStore disk, other;
    ServiceHandle original = t.world.install<Store>(disk);
    ServiceHandle moved = std::move(original);
    original.reset();
    EXPECT_EQ(t.world.service<Store>(), &disk) << "the moved-from handle withdraws nothing";
    EXPECT_FALSE(original.installed());

    // Growing a list of handles moves them: nothing is withdrawn on the way.
    std::vector<ServiceHandle> handles;
    handles.push_back(std::move(moved));
    // Growing to nine elements makes the vector reallocate on the way, which moves the live handle
    // at the front.
    for (int i = 0; i < 8; ++i) handles.emplace_back();
    EXPECT_EQ(t.world.service<Store>(), &disk);

    // Assigning over a live handle withdraws what it held.
    ServiceHandle target = t.world.install<Store>(other);
    // The install of other stood in front, so dropping it leaves disk to be found, now held by
    // target. The front element is left empty, which is why clearing the list below withdraws
    // nothing.
    target = std::move(handles.front());
    EXPECT_EQ(t.world.service<Store>(), &disk);
    handles.clear();
    EXPECT_EQ(t.world.service<Store>(), &disk);
    target.reset();
    EXPECT_EQ(t.world.service<Store>(), nullptr);
}

// EXPECT_DEATH runs the block in a child process and matches the text against its error output, so
// the stop does not end the test run. The world sits in a unique_ptr so that it can be destroyed
// while the handle is still in scope.
TEST(ServicesDeathTest, AWorldThatGoesBeforeAHandleStopsTheProgram) {
    EXPECT_DEATH(
        {
            auto t = std::make_unique<testing::TestWorld>(testing::registry_of<>());
            DiskStore disk;
            const ServiceHandle installed = t->world.install<Store>(disk);
            t.reset();
        },
        "still installed");
}

} // namespace
} // namespace fieldops
