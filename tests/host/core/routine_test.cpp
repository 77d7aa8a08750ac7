/*
 * Plays coroutine routines frame by frame and checks when they start, resume, stop and free their
 * frames. Runner's routines write into one shared journal, and a FrameSentinel inside a routine
 * adds a line when its frame dies, so timing and order are compared as text. Most tests call
 * make() for a fresh world, give the Runner its behaviour, step the world and compare what take()
 * hands over since the last call. The table of two-hour runs uses a bare clock and scheduler
 * instead, where the clock must tick before routines are resumed.
 */
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fieldops {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// What the routines did, "text fFRAME", and "tag freed" when a routine's frame is destroyed.
std::vector<std::string> journal;

// Lives in a routine's frame: tells when the scheduler destroys it.
struct FrameSentinel {
    std::string tag;
    // Runs when a routine reaches its end and also when it is destroyed while suspended, since a
    // coroutine's locals die with its frame either way.
    ~FrameSentinel() { journal.push_back(tag + " freed"); }
};

class Runner final : public Component {
public:
    SceneObject* target = nullptr;
    std::vector<SceneObject*> targets;
    // A test's own behaviour for the first frame and each frame (plain callbacks, never coroutines).
    std::function<void(Runner&)> at_start, at_update;
    int updates = 0;
    int physics_steps = 0;

    static void describe(ClassInfo<Runner>& c) {
        c.field("target", &Runner::target).field("targets", &Runner::targets);
    }

    // The frame number is read when the line is written, so it tells in which frame the code after
    // a wait really ran.
    void note(const std::string& text) const { journal.push_back(text + " f" + std::to_string(world().frame())); }

    // The tag is taken by value because a coroutine copies its parameters into its frame; a
    // reference to the caller's temporary string would dangle once the routine has waited.
    Routine Once(std::string tag, float seconds) {
        note(tag + " begin");
        co_await wait(seconds);
        note(tag + " end");
    }
    // Has no end of its own: it leaves only by being destroyed at its wait, which the sentinel
    // then records.
    Routine Loop(std::string tag, float period) {
        FrameSentinel sentinel{tag};
        for (;;) {
            note(tag);
            co_await wait(period);
        }
    }
    // A negative child wait makes a child that ends without ever waiting.
    Routine Parent(float child_wait) {
        FrameSentinel sentinel{"parent"};
        note("parent begin");
        // The child runs up to its first wait inside start_routine, before the parent begins to
        // await it. With a negative wait it has already ended by then, so the await has to cope
        // with a handle of a finished routine.
        co_await start_routine("Child", Child(child_wait));
        note("parent after child");
    }
    Routine Child(float seconds) {
        FrameSentinel sentinel{"child"};
        note("child begin");
        if (seconds >= 0.0f) co_await wait(seconds);
        note("child end");
    }
    enum class Halt { ByName, All, DeactivatingOwner };
    Routine StopsItself(Halt how) {
        FrameSentinel sentinel{"self"};
        note("self a");
        // Each way asks for the stop from inside the running routine, whose frame cannot be
        // destroyed under its own code. So "self b" is still written, the frame goes at the
        // co_await below, and "self c" must never appear.
        switch (how) {
        case Halt::ByName: stop_routines("Self"); break;
        case Halt::All: stop_all_routines(); break;
        case Halt::DeactivatingOwner: owner().set_active(false); break;
        }
        note("self b");
        co_await next_frame();
        note("self c");
    }
    Routine Probe(bool list_element) {
        FrameSentinel sentinel{"probe"};
        note("probe before");
        co_await next_frame();
        note("probe deref");
        // With the reference unset, need() ends the routine here, so neither the renaming nor
        // "probe after" happens. The test expects the reported path to name the field, with the
        // index for a list element.
        SceneObject& o = list_element ? need(targets[1]) : need(target);
        o.set_name("reached");
        note("probe after");
    }

private:
    void on_start() override {
        if (at_start) at_start(*this);
    }
    void update() override {
        ++updates;
        if (at_update) at_update(*this);
    }
    void physics_step() override { ++physics_steps; }
};

const Registry& registry() { return testing::registry_of<Runner>("Runner"); }

class Routines : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }

    // A world with one scene built in code: "Rig" with the child "Owner", which has a Runner.
    // The journal starts empty, without the frames the previous world freed as it went.
    Runner& make(double dt = 1.0 / 60.0) {
        // Assigning a new world alone would destroy the old one only after the new one is built,
        // and the sentinels of its suspended routines would then write into the fresh journal.
        t.reset();
        journal.clear();
        t = std::make_unique<testing::TestWorld>(registry(), std::vector<std::string>{}, testing::fixtures_dir(), dt);
        Scene& s = t->world.begin_scene("routines");
        rig = &s.create_object("Rig");
        owner = &s.create_object("Owner", rig);
        // The Runner has not started yet, so a test can still set at_start on the returned
        // reference before its first step.
        return t->world.add_component<Runner>(*owner);
    }
    static std::vector<std::string> take() { return std::exchange(journal, {}); }
    std::size_t running() { return t->world.scheduler().routine_count(); }

    std::unique_ptr<testing::TestWorld> t;
    SceneObject* rig = nullptr;
    SceneObject* owner = nullptr;
};

TEST_F(Routines, FirstStepRunsInsideStartAndNextFrameMeansTheNextFrame) {
    Runner& r = make();
    r.at_update = [](Runner& self) {
        if (self.world().frame() == 1) self.start_routine("Late", self.Once("late", 0.0f));
    };
    t->step();
    // Started between two steps, while the frame number is still 0. The first line is in the
    // journal before the world steps again, and the zero wait ends in frame 1.
    r.start_routine("Now", r.Once("now", 0.0f));
    EXPECT_THAT(take(), ElementsAre("now begin f0"));

    // Begun in a frame's update, before that frame's resume phase: still not before the next frame.
    t->step(3);
    EXPECT_THAT(take(), ElementsAre("late begin f1", "now end f1", "late end f2"));
    EXPECT_EQ(running(), 0u);
}

TEST_F(Routines, ScaledWaitResumesOnTheFirstFrameWhoseGameTimeReachesIt) {
    // The wait starts in frame 0 at game time 0. With steps of 0.05 s, 0.12 s is not reached in
    // frame 2 (0.10 s) but is in frame 3 (0.15 s).
    const struct {
        double dt;
        float seconds;
        std::uint64_t frame;
    } cases[] = {
        {1.0 / 60.0, 0.1f, 6}, {0.05, 0.1f, 2},         {0.05, 0.12f, 3}, {1.0 / 60.0, 1.0f, 60},
        {1.0 / 60.0, 0.0f, 1}, {1.0 / 60.0, 1e-12f, 1}, {1.0, 1.0f, 3}, // long frames count a third of a second each
        {0.02, 1.00001f, 51},                                           // a hair over whole steps is one step more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + " wait " + std::to_string(c.seconds));
        Runner& r = make(c.dt);
        const float seconds = c.seconds;
        r.at_start = [seconds](Runner& self) { self.start_routine("Wait", self.Once("w", seconds)); };
        std::vector<double> times;
        // Goes two frames past the expected one, so an end that comes slightly late still shows up
        // with its frame number.
        for (std::uint64_t f = 0; f <= c.frame + 2; ++f) {
            t->step();
            times.push_back(t->world.clock().game_time());
        }
        EXPECT_THAT(journal, ElementsAre("w begin f0", "w end f" + std::to_string(c.frame)));
        EXPECT_GE(times[c.frame], c.seconds * (1.0 - 1e-6)) << "0.1f is a hair over 0.1 s";
        // A zero wait has no such bound: the frame before its end is frame 0, whose time 0 is not
        // less than 0.
        if (c.seconds > 0.0f) {
            EXPECT_LT(times[c.frame - 1], c.seconds);
        }
    }
}

// Fixed steps that no binary fraction holds exactly, with the frames a wait of 1 s and of 0.1 s take at them.
struct WholeStepWait {
    double dt;
    float scale;
    float seconds;
    std::uint64_t frames;
};
// The frame count is seconds / (dt * scale): at 0.02 s and half speed each frame adds 0.01 s, so 1
// s takes 100 frames.
const WholeStepWait k_whole_step_waits[] = {
    {0.02, 1.0f, 1.0f, 50},       {0.02, 1.0f, 0.1f, 5},        {0.01, 1.0f, 1.0f, 100},
    {0.01, 1.0f, 0.1f, 10},       {1.0 / 60.0, 1.0f, 1.0f, 60}, {1.0 / 60.0, 1.0f, 0.1f, 6},
    {1.0 / 30.0, 1.0f, 1.0f, 30}, {1.0 / 30.0, 1.0f, 0.1f, 3},  {0.05, 1.0f, 1.0f, 20},
    {0.05, 1.0f, 0.1f, 2},        {0.02, 0.5f, 1.0f, 100},      {0.02, 0.5f, 0.1f, 10}, // slow motion
};
constexpr double k_two_hours = 7200.0; // s of game time

// A clock and a scheduler and nothing else, so that a table of two-hour runs takes well under a second.
struct BareScheduler {
    // The scheduler's hooks read this clock through the captured this pointer, so a BareScheduler
    // must not be copied or moved once built.
    Clock clock;
    Scheduler scheduler{
        Scheduler::Hooks{[this] { return clock.game_time(); }, [this] { return clock.frame(); }, nullptr, nullptr}};
    Component owner;

    void frame(double dt) {
        // The clock moves first, so that waits are measured against the time of the frame now
        // being played.
        clock.tick(dt);
        scheduler.resume_due();
    }
};

// The coroutine keeps only the pointers, so the clock and the counter must outlive it. The counter
// stays 0 if the wait has not ended.
Routine NoteTheEndFrame(float seconds, const Clock* clock, std::uint64_t* ended) {
    co_await wait(seconds);
    *ended = clock->frame();
}

// Guards against rounding: a deadline compared too strictly would turn a wait of 50 frames into
// 51, and the error may differ late in a run, when game time is a much larger number.
TEST(RoutineWaits, AWaitOfWholeStepsEndsOnItsFrameAtTheStartAndAfterTwoHours) {
    for (const WholeStepWait& c : k_whole_step_waits) {
        // Rounded, not cut, because the division may land a hair below the whole number: 7200 /
        // 0.01 has to give 720000.
        const auto hours_in = static_cast<std::uint64_t>(std::llround(k_two_hours / (c.dt * c.scale)));
        for (const std::uint64_t start : {std::uint64_t{1}, hours_in}) {
            SCOPED_TRACE("dt " + std::to_string(c.dt) + " scale " + std::to_string(c.scale) + " wait " +
                         std::to_string(c.seconds) + " from frame " + std::to_string(start));
            BareScheduler bare;
            bare.clock.set_time_scale(c.scale);
            while (bare.clock.frame() < start || bare.clock.first_frame()) bare.frame(c.dt);
            std::uint64_t ended = 0;
            bare.scheduler.start(bare.owner, "Wait", NoteTheEndFrame(c.seconds, &bare.clock, &ended));
            for (std::uint64_t f = 0; f < c.frames + 2; ++f) bare.frame(c.dt);
            EXPECT_EQ(ended, start + c.frames);
        }
    }
}

TEST_F(Routines, AComponentsWaitEndsOnItsFrameAfterTwoHoursOfWholeFrames) {
    constexpr double dt = 0.02; // s
    // Adding 0.5 rounds before the cast cuts off the fraction, giving 360000. As a constexpr value
    // it can be used in the lambda below without a capture.
    constexpr auto two_hours_in = static_cast<std::uint64_t>(k_two_hours / dt + 0.5);
    Runner& r = make(dt);
    r.at_update = [](Runner& self) {
        if (self.world().frame() == two_hours_in) {
            self.start_routine("Second", self.Once("second", 1.0f));
            self.start_routine("Tenth", self.Once("tenth", 0.1f));
        }
    };
    // Frame numbers start at 0, so this many steps end with frame 360050, just where the
    // one-second wait is due.
    t->step(static_cast<int>(two_hours_in + 51));
    EXPECT_NEAR(t->world.clock().game_time(), k_two_hours + 50 * dt, 1e-9);
    EXPECT_THAT(take(),
                ElementsAre("second begin f360000", "tenth begin f360000", "tenth end f360005", "second end f360050"));
}

TEST_F(Routines, AwaitingAStartedRoutineGoesOnInTheFrameItEnds) {
    const struct {
        const char* what;
        float child_wait;
        std::vector<std::string> expected;
    } cases[] = {
        {"waiting child",
         0.05f,
         {"parent begin f0", "child begin f0", "child end f3", "child freed", "parent after child f3", "parent freed"}},
        {"child that never waits",
         -1.0f,
         {"parent begin f0", "child begin f0", "child end f0", "child freed", "parent after child f0", "parent freed"}},
    };
    // At 60 frames a second the child's 0.05 s take three frames. In both cases the child's frame
    // must be freed before the parent goes on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Runner& r = make();
        const float child_wait = c.child_wait;
        r.at_start = [child_wait](Runner& self) { self.start_routine("Parent", self.Parent(child_wait)); };
        t->step(5);
        EXPECT_EQ(take(), c.expected);
        EXPECT_EQ(running(), 0u);
    }
}

TEST_F(Routines, StoppingTheChildWakesTheParentButStoppingTheParentLeavesTheChild) {
    Runner& r = make();
    r.at_start = [](Runner& self) { self.start_routine("Parent", self.Parent(1.0f)); };
    t->step(2);
    take();
    // Frame 1 has been played. The child dies inside this call, but its parent goes on only when
    // routines are next resumed, in frame 2.
    r.stop_routines("Child");
    EXPECT_THAT(take(), ElementsAre("child freed"));
    t->step();
    EXPECT_THAT(take(), ElementsAre("parent after child f2", "parent freed"));

    // This destroys the first world together with its Runner, so r must not be used from here on.
    Runner& r2 = make();
    r2.at_start = [](Runner& self) { self.start_routine("Parent", self.Parent(0.05f)); };
    t->step(2);
    take();
    // The child is a routine of its own and no longer has anyone waiting for it, yet it still ends
    // on time in frame 3.
    r2.stop_routines("Parent");
    EXPECT_THAT(take(), ElementsAre("parent freed"));
    t->step(3);
    EXPECT_THAT(take(), ElementsAre("child end f3", "child freed"));
}

TEST_F(Routines, StopByHandleByNameOrAllEndsJustThoseAtOnce) {
    enum class How { Handle, Name, All };
    const struct {
        How how;
        std::vector<std::string> freed;
        std::vector<std::string> still_running;
    } cases[] = {
        {How::Handle, {"b1 freed"}, {"a f2", "b2 f2"}},
        {How::Name, {"b1 freed", "b2 freed"}, {"a f2"}},
        {How::All, {"a freed", "b1 freed", "b2 freed"}, {}},
    };
    for (const auto& c : cases) {
        Runner& r = make();
        t->step();
        r.start_routine("A", r.Loop("a", 0.0f));
        // Two routines share the name "B", which is what tells the cases apart: the handle ends b1
        // alone, the name ends both.
        const RoutineHandle b1 = r.start_routine("B", r.Loop("b1", 0.0f));
        r.start_routine("B", r.Loop("b2", 0.0f));
        t->step();
        take();
        switch (c.how) {
        case How::Handle: r.stop_routine(b1); break;
        case How::Name: r.stop_routines("B"); break;
        case How::All: r.stop_all_routines(); break;
        }
        // Destroyed inside the call, never resumed.
        EXPECT_EQ(take(), c.freed);
        t->step();
        EXPECT_EQ(take(), c.still_running);
        EXPECT_EQ(running(), c.still_running.size());
    }
}

// Stops walk a copy of the owner's routines, kept on the stack when short: a long list ends each routine once too.
TEST_F(Routines, StoppingByNameAndAllEndsEachOfManyRoutinesOnce) {
    for (const int each : {2, 40}) {
        SCOPED_TRACE(each);
        Runner& r = make();
        t->step();
        // Starts the two names in turn, so stopping "B" has to pick every second routine out of
        // the owner's list without skipping a neighbour.
        for (int i = 0; i < each; ++i) {
            r.start_routine("A", r.Loop("a", 0.0f));
            r.start_routine("B", r.Loop("b", 0.0f));
        }
        t->step();
        take();
        r.stop_routines("B");
        EXPECT_EQ(take(), std::vector<std::string>(static_cast<std::size_t>(each), "b freed"));
        EXPECT_EQ(running(), static_cast<std::size_t>(each));
        r.stop_all_routines();
        EXPECT_EQ(take(), std::vector<std::string>(static_cast<std::size_t>(each), "a freed"));
        EXPECT_EQ(running(), 0u);
        t->step();
        EXPECT_THAT(take(), IsEmpty());
    }
}

TEST_F(Routines, AHandleOfAnEndedRoutineStopsNothingThatReusedItsSlot) {
    Runner& r = make();
    t->step();
    const RoutineHandle ended = r.start_routine("Once", r.Once("once", 0.0f));
    t->step();
    ASSERT_EQ(running(), 0u);
    // Begins after the first routine has ended, so it can take over the slot that the old handle
    // still refers to.
    r.start_routine("Loop", r.Loop("loop", 0.0f));
    take();
    r.stop_routine(ended);
    r.stop_routine(RoutineHandle{});
    t->step();
    EXPECT_THAT(take(), ElementsAre("loop f2"));
    EXPECT_EQ(running(), 1u);
}

TEST_F(Routines, ARoutineThatStopsItselfRunsToItsNextWaitThenEnds) {
    for (Runner::Halt how : {Runner::Halt::ByName, Runner::Halt::All, Runner::Halt::DeactivatingOwner}) {
        SCOPED_TRACE(static_cast<int>(how));
        Runner& r = make();
        t->step();
        r.start_routine("Self", r.StopsItself(how));
        // The routine is started from outside a step, so its whole life up to the destruction at
        // its first wait happens inside start_routine.
        EXPECT_THAT(take(), ElementsAre("self a f0", "self b f0", "self freed"));
        // Undoes the deactivation of the last case, so that a routine that was only paused would
        // show itself in the next steps.
        owner->set_active(true);
        t->step(2);
        EXPECT_THAT(take(), IsEmpty());
        EXPECT_EQ(running(), 0u);
    }
}

TEST_F(Routines, DeactivationStopsAtOnceAndDestructionByTheEndOfTheFrame) {
    enum class What { DeactivateOwner, DeactivateParent, DestroyOwner, DestroyParent };
    for (What what : {What::DeactivateOwner, What::DeactivateParent, What::DestroyOwner, What::DestroyParent}) {
        SCOPED_TRACE(static_cast<int>(what));
        Runner& r = make();
        r.at_start = [](Runner& self) { self.start_routine("Loop", self.Loop("loop", 0.0f)); };
        t->step(2);
        take();
        switch (what) {
        case What::DeactivateOwner: owner->set_active(false); break;
        case What::DeactivateParent: rig->set_active(false); break;
        case What::DestroyOwner: t->world.destroy(owner); break;
        case What::DestroyParent: t->world.destroy(rig); break;
        }
        if (what == What::DeactivateOwner || what == What::DeactivateParent) {
            EXPECT_THAT(take(), ElementsAre("loop freed"));
            owner->set_active(true);
            rig->set_active(true);
            t->step(2); // back on, but a stopped routine stays stopped
            EXPECT_THAT(take(), IsEmpty());
        } else {
            t->step();
            const std::vector<std::string> frame = take();
            ASSERT_FALSE(frame.empty());
            // Only the last line is fixed, because the loop may still be resumed in this frame
            // before the destruction at its end.
            EXPECT_EQ(frame.back(), "loop freed");
            t->step();
            EXPECT_THAT(take(), IsEmpty());
        }
        EXPECT_EQ(running(), 0u);
    }
}

TEST_F(Routines, TimeScaleZeroHoldsScaledWaitsButNotFramesOrFrameHooks) {
    Runner& r = make();
    r.at_start = [](Runner& self) {
        self.start_routine("Wait", self.Once("w", 0.1f));
        self.start_routine("Tick", self.Loop("tick", 0.0f));
    };
    t->step(3); // frames 0 to 2, game time 2/60
    take();
    const int physics_before = r.physics_steps;
    const int updates_before = r.updates;
    const double time_before = t->world.clock().game_time();

    t->world.set_time_scale(0.0f);
    // Plays frames 3 to 32. The zero-length waits of the tick loop still end each frame, which
    // makes exactly 30 lines.
    t->step(30);
    const std::vector<std::string> frozen = take();
    EXPECT_EQ(frozen.size(), 30u);
    EXPECT_THAT(frozen, Not(Contains("w end f32")));
    EXPECT_EQ(frozen.front(), "tick f3");
    EXPECT_EQ(r.updates - updates_before, 30);
    EXPECT_EQ(r.physics_steps, physics_before);
    // Exact equality is right here, as a time scale of zero must add nothing at all.
    EXPECT_EQ(t->world.clock().game_time(), time_before);

    // Back to normal speed, the wait needs just the game time it still lacked: four frames.
    t->world.set_time_scale(1.0f);
    // The wait needs 6/60 s and had 2/60 when time stopped, so the missing 4/60 s are frames 33 to
    // 36. The tick comes first in frame 36, although the wait was started before it.
    t->step(4);
    EXPECT_THAT(take(), ElementsAre("tick f33", "tick f34", "tick f35", "tick f36", "w end f36"));
    EXPECT_GT(r.physics_steps, physics_before);
}

TEST_F(Routines, AnUnsetReferenceEndsOnlyTheRoutineThatNeedsIt) {
    const struct {
        bool list_element;
        const char* where;
    } cases[] = {
        {false, "missing Rig/Owner/Runner.target"},
        {true, "missing Rig/Owner/Runner.targets[1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Runner& r = make();
        // Only index 1 is unset. Should the routine take index 0 instead, it would rename the Rig,
        // which the check of its name below would show.
        r.targets = {rig, nullptr};
        const bool list_element = c.list_element;
        r.at_start = [list_element](Runner& self) {
            self.start_routine("Probe", self.Probe(list_element));
            self.start_routine("Tick", self.Loop("tick", 0.0f));
        };
        t->step(3);
        EXPECT_THAT(take(),
                    ElementsAre("probe before f0", "tick f0", "probe deref f1", "probe freed", "tick f1", "tick f2"));
        EXPECT_THAT(t->events(), Contains(c.where));
        EXPECT_EQ(rig->name(), "Rig");
        EXPECT_EQ(r.updates, 3);
        EXPECT_THAT(t->log(), IsEmpty()) << "a hole in the scene is not an error";
    }
}

TEST_F(Routines, RoutinesOfManyOwnersResumeInAStableOrder) {
    // Ten owners whose routines go to sleep in a shuffled order, then resume together every 0.05 s.
    const int start_order[] = {3, 7, 0, 9, 4, 1, 8, 5, 2, 6};
    auto play = [&]() {
        t.reset();
        journal.clear();
        t = std::make_unique<testing::TestWorld>(registry(), std::vector<std::string>{});
        Scene& s = t->world.begin_scene("many");
        std::vector<Runner*> runners;
        for (int i = 0; i < 10; ++i)
            runners.push_back(&t->world.add_component<Runner>(s.create_object("O" + std::to_string(i))));
        t->step();
        // The first pass of each loop runs inside start_routine, so the shuffled order is already
        // the order of the first wave, in frame 0.
        for (int i : start_order) runners[i]->start_routine("Loop", runners[i]->Loop("O" + std::to_string(i), 0.05f));
        t->step(12);
        return take();
    };
    const std::vector<std::string> first = play();
    // Frames 0, 3, 6, 9 and 12 (0.05 s is three frames at 60 fps), each wave in the same order.
    std::vector<std::string> expected;
    for (int frame = 0; frame <= 12; frame += 3)
        for (int i : start_order) expected.push_back("O" + std::to_string(i) + " f" + std::to_string(frame));
    EXPECT_EQ(first, expected);
    // A second world in the same process has its objects at other addresses, so an order that
    // depended on pointers could differ here.
    EXPECT_EQ(play(), first) << "the same run resumes in the same order";
}

} // namespace
} // namespace fieldops
