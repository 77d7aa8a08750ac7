/*
 * Checks that HeadlessServices files a set of services with a world when it is built, and that
 * destroying it ends the scene first and then withdraws them. A table of lookups turns what the
 * world holds into a list of names, and small components placed in a scene look at the services
 * from inside: one during its own destruction, one while drawing. The services are built on a
 * world that has to outlive them, so each test creates the world first.
 */
#include "app/headless_services.hpp"
#include "host/core/scene_object.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Each service type gives its own plain function, whose address the table below can hold; a null
// lookup means not filed.
template <class S> bool filed(const World& world) { return world.service<S>() != nullptr; }

struct HeadlessService {
    const char* name;
    bool (*filed)(const World&);
};
// The tests compare names in this order, and both sides of the comparison walk this table. A
// service that is not listed here is not checked.
const HeadlessService kHeadlessServices[] = {
    {.name = "SettingsStore", .filed = filed<SettingsStore>},
    {.name = "PhysicsService", .filed = filed<PhysicsService>},
    {.name = "AnimLibrary", .filed = filed<AnimLibrary>},
    {.name = "AudioService", .filed = filed<AudioService>},
    {.name = "AdBroker", .filed = filed<AdBroker>},
    {.name = "Platform", .filed = filed<Platform>},
    {.name = "Gui", .filed = filed<Gui>},
    {.name = "InputLayer", .filed = filed<InputLayer>},
    {.name = "DebugShapes", .filed = filed<DebugShapes>},
};

// Gives the names in table order, whatever order the services were filed in.
std::vector<std::string> services_filed(const World& world) {
    std::vector<std::string> out;
    for (const HeadlessService& s : kHeadlessServices)
        if (s.filed(world)) out.emplace_back(s.name);
    return out;
}

// Notes which services its destruction hook still finds.
class LastLook final : public Component {
public:
    // Static, because the component is gone by the time the test reads the list. It keeps its
    // value from one world to the next, so it has to be cleared before use.
    static inline std::vector<std::string> seen;
    static void describe(ClassInfo<LastLook>&) {}

protected:
    // Runs while the scene is being torn down, so it records what a component can still reach at
    // that moment.
    void on_destroy() override { seen = services_filed(world()); }
};

// Builds the path only. Tests empty the folder first so that no settings from an earlier run are
// read.
std::filesystem::path data_dir() {
    return std::filesystem::path(FIELDOPS_BINARY_DIR) / "test-data" / "headless-services" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(HeadlessServices, TheSceneEndsWithEveryServiceAndTheTeardownWithdrawsThemAll) {
    std::vector<std::string> everything;
    for (const HeadlessService& s : kHeadlessServices) everything.emplace_back(s.name);
    std::filesystem::remove_all(data_dir());

    testing::TestWorld t(testing::registry_of<LastLook>("LastLook"));
    // Held by pointer so that the test can destroy the services while the world lives on to be
    // inspected.
    auto services = std::make_unique<HeadlessServices>(t.world, data_dir(), InputScript{});
    EXPECT_THAT(services_filed(t.world), ElementsAreArray(everything));
    t.world.add_component<LastLook>(t.world.begin_scene("level").create_object("Watcher"));
    t.step();

    // From here on only the teardown can fill the list.
    LastLook::seen.clear();
    services.reset();
    EXPECT_THAT(LastLook::seen, ElementsAreArray(everything)) << "the scene's last hooks find every service";
    EXPECT_EQ(t.world.scene(), nullptr);
    EXPECT_THAT(services_filed(t.world), IsEmpty());
    t.step(); // no frame service is left to reach either
}

// The rows cover the default, an ordinary size and a very narrow one, which must come through
// without being clamped or fitted to a shape.
TEST(HeadlessServices, ThePlatformAndTheUiReportTheScreenTheRunWasGiven) {
    std::filesystem::remove_all(data_dir());
    const struct {
        ScreenSize given;
        ScreenSize seen;
    } cases[] = {
        {.given = {}, .seen = {.width = 1280, .height = 720}},
        {.given = {.width = 800, .height = 600}, .seen = {.width = 800, .height = 600}},
        {.given = {.width = 1, .height = 4000}, .seen = {.width = 1, .height = 4000}},
    };
    for (const auto& c : cases) {
        testing::TestWorld t(testing::registry_of<LastLook>("LastLook"));
        // Declared after the world, so it is destroyed before it at the end of each pass.
        HeadlessServices services(t.world, data_dir(), InputScript{}, c.given);
        EXPECT_EQ(t.world.service<Platform>()->screen_size(), c.seen);
        // The Gui gives width and height separately, so they are joined here to compare with the
        // one size the platform reports.
        EXPECT_EQ((ScreenSize{.width = t.world.service<Gui>()->screen_width(),
                              .height = t.world.service<Gui>()->screen_height()}),
                  c.seen);
    }
}

// Draws one line in the debug pass.
class DebugLine final : public Component {
public:
    static void describe(ClassInfo<DebugLine>&) {}

protected:
    void on_debug_draw() override {
        // The lookup is used without a null check, so this component needs a world whose services
        // are filed.
        world().service<DebugShapes>()->line(Vec3(0.0f), Vec3(1.0f), Color{1.0f, 0.0f, 0.0f, 1.0f});
    }
};

TEST(HeadlessServices, DebugShapesAreKeptForTheFrameOnlyWhileDebugDrawingIsOn) {
    std::filesystem::remove_all(data_dir());
    testing::TestWorld t(testing::registry_of<DebugLine>("DebugLine"));
    HeadlessServices services(t.world, data_dir(), InputScript{});
    t.world.add_component<DebugLine>(t.world.begin_scene("level").create_object("Drawer"));
    t.step();
    EXPECT_THAT(services.debug_shapes().shapes(), IsEmpty()) << "debug drawing is off by default";
    t.world.set_debug_draw(true);
    t.step();
    // Each step draws one line. Shapes that piled up would make two after this second step, where
    // only the last frame's one may remain.
    t.step();
    EXPECT_EQ(services.debug_shapes().shapes().size(), 1u) << "one frame's shapes, the last";
    t.world.set_debug_draw(false);
    // With drawing off the next frame also drops the line left by the last one.
    t.step();
    EXPECT_THAT(services.debug_shapes().shapes(), IsEmpty());
}

} // namespace
} // namespace fieldops
