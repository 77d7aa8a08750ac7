/*
 * Exercises three showcase components: the animation viewer with its clip slider and weapon parts,
 * the colour changer, and the counter that Fire starts and stops. Each group has its own fixture
 * over AmbientTest, which holds the helpers to build scenes or read results. Input is scripted
 * before play() with a frame number for each event, so a test must step past that frame before it
 * looks at the outcome. Results are read from public fields, recorded GUI draws, the log and the
 * trace.
 */
#include "ambient/showcase_tools.hpp"

#include "ambient_test_world.hpp"
#include "host/anim/clip_player.hpp"
#include "host/render/model.hpp"

#include <gmock/gmock.h>

#include <stdexcept>
#include <utility>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The parts of the armed model, each a child with a Model, in the order the runtime lists them; "BowStand" has
// no renderer and "Crossbow" matches no rule, its "bow" being lower-case.
constexpr const char* k_parts[] = {"Broadsword02_L", "Broadsword02_R", "Longsword",   "Bow",
                                   "Arrow",          "Gladius_A",      "gladius02_B", "SpacePistol",
                                   "SpaceRifle",     "Broadsword",     "Shield01",    "Crossbow"};

std::string viewer(const std::string& clips = R"("anim:viewer_1h_idle", "anim:viewer_1h_attack",
    "anim:viewer_bow_shoot", "anim:viewer_idle", "anim:viewer_ss_block")") {
    // Every generated child ends in a comma, which is valid only because BowStand always follows.
    // Spear sits one level deeper, under Hand, to show that parts are found below the direct
    // children too.
    std::string children;
    for (const char* part : k_parts)
        children += std::string(R"({ "id": ")") + part + R"(", "components": [ { "type": "Model" } ] }, )";
    return R"({ "objects": [ { "id": "Viewer", "components": [
        { "type": "ClipPlayer", "playOnStart": false, "clips": [ )" +
           clips + R"( ] },
        { "type": "TestAnimations" } ],
      "children": [ )" +
           children + R"(
        { "id": "BowStand" },
        { "id": "Hand", "children": [ { "id": "Spear", "components": [ { "type": "Model" } ] } ] } ] } ] })";
}

// Reads the viewer's state from outside: which weapon renderers are on, and how many weapon
// changes the log holds.
struct ViewerTest : AmbientTest {
    TestAnimations& viewer_component() const { return get<TestAnimations>("Viewer"); }
    // The weapon parts whose renderer is on.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        // The result follows this fixed order, not the order of the slots. Broadsword02_L and
        // Crossbow are left out, as they end up in no slot.
        for (const char* part : {"Broadsword02_R", "Longsword", "Bow", "Arrow", "Gladius_A", "gladius02_B",
                                 "SpacePistol", "SpaceRifle", "Hand/Spear", "Broadsword", "Shield01"})
            if (get<Model>("Viewer/" + std::string(part)).enabled()) out.emplace_back(part);
        return out;
    }
    std::size_t weapon_lines() const {
        // Counts over the whole log, so a caller interested in one step takes the difference of
        // two counts.
        std::size_t n = 0;
        for (const std::string& line : t->log()) n += line.starts_with("changing weapon state for ");
        return n;
    }
};

// The order of the slots matters, as weaponIndex points into it: 0 is 1H, 2 is Bow, 7 is SS and 8
// is the empty UN. The model lists are compared in order as well. Clips go by names such as
// "1H_Idle", not by their asset ids, and the first clip is already selected after the first frame,
// with its weapon shown and one line logged.
TEST_F(ViewerTest, EveryPartJoinsTheSlotsItsNameMatches) {
    play(viewer());
    const TestAnimations& v = viewer_component();
    const struct {
        const char* name;
        std::vector<std::string> models;
    } slots[] = {
        {.name = "1H", .models = {"Viewer/Broadsword02_R"}}, // made anew at each match: the last stays
        {.name = "2H", .models = {"Viewer/Longsword"}},
        {.name = "Bow", .models = {"Viewer/Bow", "Viewer/Arrow"}},
        {.name = "Dual", .models = {"Viewer/Gladius_A", "Viewer/gladius02_B"}},
        {.name = "Pistol", .models = {"Viewer/SpacePistol"}},
        {.name = "Rifle", .models = {"Viewer/SpaceRifle"}},
        {.name = "Spear", .models = {"Viewer/Hand/Spear"}},
        {.name = "SS", .models = {"Viewer/Broadsword", "Viewer/Shield01"}},
        {.name = "UN", .models = {}},
    };
    ASSERT_EQ(v.weapons.size(), std::size(slots));
    for (std::size_t i = 0; i < std::size(slots); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v.weapons[i].name, slots[i].name);
        std::vector<std::string> paths;
        for (const SceneObject* o : v.weapons[i].weaponModels) paths.push_back(o->path());
        EXPECT_EQ(paths, slots[i].models);
    }
    EXPECT_EQ(v.totalAnimations, 5);
    EXPECT_THAT(v.animationNames, ElementsAre("1H_Idle", "1H_Attack", "Bow_Shoot", "Idle", "SS_Block"));
    EXPECT_EQ(v.currentAnimIndex, 0);
    EXPECT_EQ(v.weaponIndex, 0);
    EXPECT_THAT(shown(), ElementsAre("Broadsword02_R"));
    EXPECT_THAT(t->log(), ElementsAre("changing weapon state for 1H_Idle"));
}

TEST_F(ViewerTest, TheSliderPicksTheClipAndShowsOnlyItsWeapon) {
    // The slider runs from 0 to 5 for five clips and its value is cut down to a whole index, so
    // 1.7 gives clip 1. The very end, 5.0, would be one past the last clip and gives 4 instead.
    // Going from clip 0 to clip 1 stays with the 1H weapon, so that drag logs no weapon change.
    const struct {
        float value; // dragged to
        std::int32_t clip;
        std::int32_t weapon;
        std::vector<std::string> shown;
        bool weapons_changed; // a "changing weapon state" line
    } drags[] = {
        {.value = 1.7f, .clip = 1, .weapon = 0, .shown = {"Broadsword02_R"}, .weapons_changed = false},
        {.value = 2.2f, .clip = 2, .weapon = 2, .shown = {"Bow", "Arrow"}, .weapons_changed = true},
        {.value = 3.0f, .clip = 3, .weapon = 8, .shown = {}, .weapons_changed = true}, // "Idle": no slot's
        {.value = 5.0f, .clip = 4, .weapon = 7, .shown = {"Broadsword", "Shield01"}, .weapons_changed = true},
        {.value = 0.4f, .clip = 0, .weapon = 0, .shown = {"Broadsword02_R"}, .weapons_changed = true},
    };
    constexpr long long k_frames_apart = 5;
    // Drags fall on frames 5, 10, 15, 20 and 25. play() has run one frame, so each step of five
    // frames below takes in exactly one drag and leaves a frame or so for it to show.
    std::vector<InputEvent> script;
    for (std::size_t i = 0; i < std::size(drags); ++i)
        script.push_back(gui_drag(static_cast<long long>(i + 1) * k_frames_apart, "Viewer", drags[i].value));
    play(viewer(), script);

    for (const auto& d : drags) {
        SCOPED_TRACE(d.value);
        // Taken before the step, so that only lines written for this drag are counted.
        const std::size_t lines = weapon_lines();
        t->step(k_frames_apart);
        const TestAnimations& v = viewer_component();
        EXPECT_EQ(v.currentAnimIndex, d.clip);
        EXPECT_EQ(v.weaponIndex, d.weapon);
        EXPECT_EQ(shown(), d.shown);
        EXPECT_EQ(weapon_lines() - lines, d.weapons_changed ? 1u : 0u);
        const std::string& clip = v.animationNames[static_cast<std::size_t>(d.clip)];
        EXPECT_TRUE(get<ClipPlayer>("Viewer").is_playing(clip));
        const GuiDraw* label = gui().find_label("Animation: " + clip);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->rect, (Rect{.x = 400, .y = 80, .width = 1000, .height = 20}));
    }
    // The slider is expected as the first thing drawn in the frame.
    const GuiDraw& slider = gui().draws().front();
    EXPECT_EQ(slider.kind, GuiDraw::Kind::Slider);
    EXPECT_EQ(slider.rect, (Rect{.x = 10, .y = 60, .width = 900, .height = 20}));
    EXPECT_FLOAT_EQ(slider.max, 5);
    const GuiDraw* hint = gui().find_label("use this slider to change the current animation");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->rect, (Rect{.x = 10, .y = 80, .width = 1000, .height = 20}));
}

// Four drags, one purpose each: an object without a slider, an object that does not exist, the
// viewer while it is inactive, and the viewer while it is active. The steps are grouped so that
// the drag at frame 6 falls due entirely within the inactive stretch. Only the last drag may
// change the clip.
TEST_F(ViewerTest, ADragReachesOnlyTheObjectItNamesAndOnlyInItsFrame) {
    play(viewer(), {gui_drag(3, "Viewer/Bow", 2), gui_drag(4, "Nowhere", 2), gui_drag(6, "Viewer", 2),
                    gui_drag(12, "Viewer", 3)});
    t->step(3);
    EXPECT_EQ(viewer_component().currentAnimIndex, 0) << "another object's drag";
    at("Viewer").set_active(false); // draws nothing while the drag for it is due
    t->step(3);
    at("Viewer").set_active(true);
    t->step(3);
    EXPECT_EQ(viewer_component().currentAnimIndex, 0) << "a drag no slider took does not wait for one";
    t->step(4);
    EXPECT_EQ(viewer_component().currentAnimIndex, 3);
    // Only the unknown path is reported. The drag for Viewer/Bow, which exists but has no slider,
    // and the one for the inactive viewer pass without a line.
    EXPECT_THAT(t->runtime_lines(), ElementsAre("[runtime] input script: no object \"Nowhere\" to gui"));
}

// Slots are filled before the clips are asked for, so the absent ClipPlayer costs the viewer its
// animations but not its weapon list.
TEST_F(ViewerTest, WithoutAClipPlayerTheViewerStopsAtItsClips) {
    play(R"({ "objects": [ { "id": "Viewer", "components": [ { "type": "TestAnimations" } ],
        "children": [ { "id": "Bow", "components": [ { "type": "Model" } ] } ] } ] })");
    EXPECT_THAT(missing(), ElementsAre("missing Viewer/ClipPlayer"));
    EXPECT_EQ(viewer_component().weapons[2].name, "Bow") << "the slots before it are built";
}

// ---------------------------------------------------------------------------------------------------------

struct ColorTest : AmbientTest {
    static std::string box(const std::string& components, bool active = true) {
        // ChangeColor is appended after a comma, so `components` must hold at least one JSON
        // object and must not end in a comma.
        return std::string(R"({ "objects": [ { "id": "Box", "active": )") + (active ? "true" : "false") +
               R"(, "components": [ )" + components + R"(, { "type": "ChangeColor" } ] } ] })";
    }
    void call(const std::string& op, float value) {
        // Goes through the class description by name, with the float wrapped as an argument,
        // instead of calling the method directly. The name must be a registered operation, as the
        // lookup is dereferenced at once.
        Component& c = get<ChangeColor>("Box");
        ASSERT_TRUE(c.class_desc().op(op)->invoke(c, Arg{value}));
    }
};

constexpr const char* k_model = R"({ "type": "Model", "color": [0.2, 0.2, 0.2, 1] })";
constexpr const char* k_lamp = R"({ "type": "Lamp", "color": [1, 1, 1, 1] })";
constexpr Color k_grey{.r = 0.2f, .g = 0.2f, .b = 0.2f, .a = 1};
// A default Color is opaque white, which equals the [1, 1, 1, 1] given to the lamp above.
constexpr Color k_white{};

// The Model wins when both are there, and the lamp then keeps its white. Each call sets a single
// channel, so after three calls the expected colour holds all three values and alpha is still 1.
TEST_F(ColorTest, TheSlidersRecolourTheMaterialElseTheLamp) {
    const struct {
        std::string components;
        Color model, lamp; // after red 0.9, green 0.1, blue 0.5
    } cases[] = {
        {.components = std::string(k_model) + ", " + k_lamp,
         .model = {.r = 0.9f, .g = 0.1f, .b = 0.5f, .a = 1},
         .lamp = k_white},
        {.components = k_lamp, .model = {}, .lamp = {.r = 0.9f, .g = 0.1f, .b = 0.5f, .a = 1}},
        {.components = k_model, .model = {.r = 0.9f, .g = 0.1f, .b = 0.5f, .a = 1}, .lamp = {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.components);
        play(box(c.components));
        call("SetRed", 0.9f);
        call("SetGreen", 0.1f);
        call("SetBlue", 0.5f);
        // A case without a Model or without a Lamp skips that comparison, so the `{}` given for it
        // in the table is never read.
        if (const Model* m = at("Box").get_component<Model>()) {
            EXPECT_EQ(m->color, c.model);
        }
        if (const Lamp* l = at("Box").get_component<Lamp>()) {
            EXPECT_EQ(l->color, c.lamp);
        }
    }
}

// Channel 3 is alpha. The valid change comes first so that the rejected ones have a distinctive
// colour to leave alone: grey with alpha 0.5.
TEST_F(ColorTest, OnlyChannelsZeroToThreeExist) {
    play(box(k_model));
    ChangeColor& changer = get<ChangeColor>("Box");
    changer.OnValueChanged(0.5f, 3);
    EXPECT_EQ(get<Model>("Box").color, (Color{.r = 0.2f, .g = 0.2f, .b = 0.2f, .a = 0.5f}));
    for (const std::int32_t channel : {4, -1, 99}) {
        SCOPED_TRACE(channel);
        try {
            changer.OnValueChanged(0.9f, channel);
            // Reached only if the call returned normally, which would mean that the bad channel
            // was accepted.
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid Color index(" + std::to_string(channel) + ")!");
        }
        EXPECT_EQ(get<Model>("Box").color, (Color{.r = 0.2f, .g = 0.2f, .b = 0.2f, .a = 0.5f})) << "nothing changes";
    }
}

// The same scene is played twice with the same pick. The colour must differ from the starting
// grey, which proves that the pick arrived, and must repeat exactly in the second run. The lamp
// beside the Model keeps its colour.
TEST_F(ColorTest, APickGivesTheMaterialARandomOpaqueColour) {
    std::vector<Color> seen;
    for (int run = 0; run < 2; ++run) {
        play(box(std::string(k_model) + ", " + k_lamp), {pick(3, "Box")});
        t->step(3);
        seen.push_back(get<Model>("Box").color);
        EXPECT_EQ(get<Lamp>("Box").color, k_white);
    }
    EXPECT_NE(seen[0], k_grey);
    EXPECT_FLOAT_EQ(seen[0].a, 1);
    for (const float channel : {seen[0].r, seen[0].g, seen[0].b}) {
        EXPECT_GE(channel, 0);
        EXPECT_LE(channel, 1);
    }
    EXPECT_EQ(seen[0], seen[1]) << "the run's seed gives the colour";
}

// The pick names an object that exists but is inactive: its colour stays, and no runtime line is
// written either.
TEST_F(ColorTest, APickReachesOnlyAnActiveObject) {
    play(box(k_model, false), {pick(2, "Box")});
    t->step(3);
    EXPECT_EQ(get<Model>("Box").color, k_grey);
    EXPECT_THAT(t->runtime_lines(), IsEmpty());
}

// ---------------------------------------------------------------------------------------------------------

struct CountTest : AmbientTest {
    // Each log line with the frame it was written in.
    std::vector<std::pair<std::string, std::uint64_t>> run_frames(int frames) {
        std::vector<std::pair<std::string, std::uint64_t>> out;
        // Starts at the current end of the log, so lines written before the call are not returned.
        std::size_t seen = t->log().size();
        for (int i = 0; i < frames; ++i) {
            t->step();
            // Drains the log after each single step; a frame that wrote several lines gives them
            // all the same number.
            for (; seen < t->log().size(); ++seen) out.emplace_back(t->log()[seen], t->world.frame());
        }
        return out;
    }
};

// A number comes every 60 frames after the count starts.
TEST_F(CountTest, FireStartsAndStopsTheCountWhichStartsAgainAtOne) {
    // Fire four times: the first stops nothing, the second starts the count, the third stops it between "1"
    // and "2", the fourth starts it afresh.
    constexpr long long k_start = 20;
    // Frame 290, half-way between the repeated "1" at 260 and the "2" that would follow at 320.
    constexpr long long k_stop = k_start + 4 * 60 + 30;
    // Far enough from the stop for a count that had kept running to show up as extra lines. The
    // new count gives 760, 820 and 880, and the 900 frames end before its next "1" at 940.
    constexpr long long k_restart = 700;
    play(R"({ "objects": [ { "id": "Demo", "components": [ { "type": "CorroutineExamples" } ] } ] })",
         {tap(10, "Fire"), tap(k_start, "Fire"), tap(k_stop, "Fire"), tap(k_restart, "Fire")});
    using Line = std::pair<std::string, std::uint64_t>;
    const auto at_frame = [](const char* text, long long frame) { return Line{text, frame}; };
    EXPECT_THAT(run_frames(900), ElementsAreArray({
                                     at_frame("1", k_start + 60),
                                     at_frame("2", k_start + 120),
                                     at_frame("3", k_start + 180),
                                     at_frame("1", k_start + 240), // the count starts itself again
                                     at_frame("1", k_restart + 60),
                                     at_frame("2", k_restart + 120),
                                     at_frame("3", k_restart + 180),
                                 }));
    EXPECT_FALSE(get<CorroutineExamples>("Demo").startCou) << "the next Fire stops it";
}

} // namespace
} // namespace fieldops::testing
