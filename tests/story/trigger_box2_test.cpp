/*
 * Checks a trigger box that reacts to visitors entering it: how often it fires, for whom, what a
 * firing does and when the box removes itself. Each case boots a fresh world, loads a level around
 * the box and moves visitors in and out by setting their positions. Time then advances in steps of
 * 1/60 s, since an entry is noticed only when the world steps. Results are read from the trace,
 * the recorded GUI and audio, and the objects still present.
 */
#include "story_test_world.hpp"

#include "app/registration.hpp"
#include "host/anim/clip_player.hpp"
#include "host/audio/recording_audio.hpp"
#include "story/trigger_box2.hpp"

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads the box's count after the physics step of each frame, while the box is still there.
class CountProbe final : public Component {
public:
    // Filled by the level loader from the "@Trigger/TriggerBox2" reference, through the field
    // registered in describe. The probe sits on its own object and outlives the box, hence the
    // null check in late_update.
    TriggerBox2* box = nullptr;
    // Keeps the last count read after the box has gone; -1 means that none was read yet.
    std::int32_t seen = -1;
    static void describe(ClassInfo<CountProbe>& c) { c.field("box", &CountProbe::box); }

protected:
    void late_update() override {
        if (box != nullptr) seen = box->triggerCount;
    }
};

// The game's own components are registered too, as the level needs them beside the probe. The
// registry is static because boot takes it by reference, so it stays alive for the whole test run.
const Registry& probed_registry() {
    static const Registry r = [] {
        Registry reg;
        register_game_components(reg);
        reg.add<CountProbe>("CountProbe");
        return reg;
    }();
    return r;
}

// A box whose every firing plays a sound on its own source.
std::string sounding_box(const std::string& fields) {
    // The source does not play on start, so each "sound beep" in the trace comes from a firing. A
    // non-empty `fields` must begin with a comma, as it continues the component's list.
    return StoryTest::level(R"({ "type": "SoundSource", "playOnStart": false },
            { "type": "TriggerBox2", "playAudio": "sound:beep", "audioVolume": 1)" +
                            fields + " }");
}

class TriggerBox2Test : public StoryTest {
protected:
    // Walks a visitor in and out again; whether the box fired on that entry.
    bool visit(const std::string& who) {
        // Drops what happened before, so that an earlier beep is not taken for this visit's.
        new_events();
        walk_in(who);
        run_for(0.1);
        // Leaving, and stepping while outside, makes the next walk_in a new entry.
        walk_out(who);
        run_for(0.1);
        return !new_events({"sound beep"}).empty();
    }
    const GuiDraw* subtitle(const std::string& text) const { return gui().find_label(text); }
};

TEST_F(TriggerBox2Test, FiresItsCountForAcceptedTagsAndGoesOnTheEntryAfterOrOnAnyOther) {
    struct Case {
        const char* name;
        const char* fields;
        std::vector<const char*> visitors;
        std::vector<bool> fired;
        int gone_after; // the visit after which the box is gone, 1-based
    };
    // An entry fires if a firing is left and the tag is accepted; otherwise it removes the box.
    // With a count of 2, the Player fires twice and the third entry removes it; with 5, an Npc
    // removes it at once. `visitors` and `fired` are read with the same index and must be equally
    // long. A gone_after of 0 means that the box is still there at the end.
    const std::vector<Case> cases{
        {"the default count and tag", "", {"Player", "Player"}, {true, false}, 2},
        {"an enemy first, whatever the count", R"(, "triggerCount": 5)", {"Npc"}, {false}, 1},
        {"two firings", R"(, "triggerCount": 2)", {"Player", "Player", "Player"}, {true, true, false}, 3},
        {"the second tag",
         R"(, "triggerCount": 3, "triggerByTag2": "GoodGuy")",
         {"Friend", "Player", "Npc"},
         {true, true, false},
         3},
        {"an untagged body", R"(, "triggerByTag1": "Untagged")", {"Crate"}, {true}, 0},
        {"no firing left", R"(, "triggerCount": 0)", {"Player"}, {false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        play(sounding_box(c.fields));
        for (std::size_t i = 0; i < c.visitors.size(); ++i) {
            SCOPED_TRACE(c.visitors[i]);
            EXPECT_EQ(visit(c.visitors[i]), c.fired[i]);
            EXPECT_EQ(find("Trigger") == nullptr, c.gone_after != 0 && static_cast<int>(i) + 1 >= c.gone_after);
        }
    }
}

// The count is spent before the tag is looked at: a refused entry still uses one.
TEST_F(TriggerBox2Test, ARefusedEntrySpendsTheCountBeforeTheBoxGoes) {
    boot({}, probed_registry());
    play(StoryTest::level(
        R"({ "type": "TriggerBox2", "triggerCount": 3 })",
        R"({ "id": "Probe", "components": [ { "type": "CountProbe", "box": "@Trigger/TriggerBox2" } ] })"));
    // The count goes from 3 to 2 on the accepted entry, then from 2 to 1 on the refused one. The
    // probe still reads that 1 because it runs before the box is gone.
    visit("Player");
    EXPECT_EQ(get<CountProbe>("Probe").seen, 2);
    visit("Npc");
    EXPECT_EQ(find("Trigger"), nullptr);
    EXPECT_EQ(get<CountProbe>("Probe").seen, 1);
}

TEST_F(TriggerBox2Test, TheSubtitleSitsCentredAboveTheBottomEdgeOfAnyScreen) {
    struct Case {
        int width, height;
        Rect rect;
    };
    // The expected corner is x = width / 2 - 100 with whole-number division, and y = height - 100.
    // For 199 x 50 that is 99 - 100 = -1 and 50 - 100 = -50: the rectangle is not clamped to the
    // screen. Halving width - 200 instead would give 0 there.
    const Case cases[] = {
        {1280, 720, {540, 620, 200, 100}},  {1080, 720, {440, 620, 200, 100}},
        {1081, 720, {440, 620, 200, 100}},                                  // the odd pixel is dropped
        {1920, 1080, {860, 980, 200, 100}}, {199, 50, {-1, -50, 200, 100}}, // a screen narrower than the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        boot();
        play(StoryTest::level(R"({ "type": "TriggerBox2", "showText": "Go", "textTime": 5 })"));
        // Set after the level has loaded, so the rectangle has to follow the size in force when
        // the subtitle is drawn.
        gui().set_screen_size(c.width, c.height);
        walk_in("Player");
        run_for(0.1);
        const GuiDraw* drawn = subtitle("Go");
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->rect, c.rect);
    }
}

TEST_F(TriggerBox2Test, TheSubtitleWearsTheStyleItsFieldsGaveAtCreation) {
    boot();
    play(StoryTest::level(R"({ "type": "TriggerBox2", "showText": "Radio check", "textTime": 5, "textSize": 26,
        "textColor": [1, 0.8, 0.2, 1], "textFontStyle": "boldAndItalic", "textFont": "stencil" })"));
    get<TriggerBox2>("Trigger").textSize = 60; // too late: the style was built at creation
    walk_in("Player");
    run_for(0.1);
    const GuiDraw* drawn = subtitle("Radio check");
    ASSERT_NE(drawn, nullptr);
    // Alignment is not among the box's fields: centre and middle are expected whatever the level
    // says. Members not set here keep the TextStyle defaults, and the comparison covers them as
    // well.
    TextStyle wanted;
    wanted.size = 26;
    wanted.color = {1, 0.8f, 0.2f, 1};
    wanted.align = TextAlign::Center;
    wanted.vertical = TextVAlign::Middle;
    wanted.font_style = FontStyle::BoldAndItalic;
    wanted.font = "stencil";
    EXPECT_EQ(drawn->style, wanted);
}

TEST_F(TriggerBox2Test, EachFiringShowsTheSubtitleAndTheFirstWaitToEndHidesIt) {
    boot();
    play(StoryTest::level(R"({ "type": "TriggerBox2", "showText": "Move!", "textTime": 1, "triggerCount": 2 })"));
    // The entries come at about 0 and 0.6 s, so their waits end at about 1 and 1.6 s. The checks
    // fall at 0.7 s (shown), 1.1 s (hidden by the first wait) and 1.8 s (the second wait has not
    // brought it back).
    walk_in("Player");
    run_for(0.5);
    walk_out("Player");
    run_for(0.1);
    walk_in("Player");
    run_for(0.1);
    EXPECT_NE(subtitle("Move!"), nullptr);
    run_for(0.4); // a second after the first entry; the second wait still runs
    EXPECT_EQ(subtitle("Move!"), nullptr);
    run_for(0.7);
    EXPECT_EQ(subtitle("Move!"), nullptr);

    // Held while time stands still.
    boot();
    play(StoryTest::level(R"({ "type": "TriggerBox2", "showText": "Move!", "textTime": 1 })"));
    walk_in("Player");
    run_for(0.1);
    t->world.set_time_scale(0.0f);
    run_for(3.0);
    EXPECT_NE(subtitle("Move!"), nullptr);
    t->world.set_time_scale(1.0f);
    // With the 0.1 s before the pause this makes 1.1 s of running time, just past the textTime of
    // 1; the 3 s at scale 0 add nothing.
    run_for(1.0);
    EXPECT_EQ(subtitle("Move!"), nullptr);

    // A time of 0 shows it for the frame of the entry only.
    boot();
    play(StoryTest::level(R"({ "type": "TriggerBox2", "showText": "Blink", "textTime": 0 })"));
    walk_in("Player");
    int frames_shown = 0;
    // Stepped one frame at a time, because a longer run would let only its last frame be looked
    // at.
    for (int i = 0; i < 12; ++i) {
        t->step();
        if (subtitle("Blink") != nullptr) ++frames_shown;
    }
    EXPECT_EQ(frames_shown, 1);
}

// The fields left as they come: nothing shows, plays or switches, and the next entry removes the box.
TEST_F(TriggerBox2Test, ABoxLeftAsItComesDoesNothingVisibleThenGoes) {
    boot();
    play(StoryTest::level(R"({ "type": "TriggerBox2" })"));
    new_events();
    visit("Player");
    EXPECT_THAT(new_events({"active ", "destroy ", "sound ", "missing "}), IsEmpty());
    EXPECT_TRUE(gui().draws().empty());
    visit("Player");
    EXPECT_EQ(find("Trigger"), nullptr);
}

TEST_F(TriggerBox2Test, AFiringPlaysSendsAnimatesSpawnsAndSwitchesInThatOrder) {
    boot();
    play(StoryTest::level(R"({ "type": "SoundSource", "volume": 0.8, "playOnStart": false },
            { "type": "TriggerBox2", "playAudio": "sound:beep", "audioVolume": 0.5, "showText": "Contact",
              "textTime": 2, "sendMessage": "muteMusic", "messageTarget": "@Fade",
              "playAnimation": "Fall", "animationTarget": "@Dancer",
              "spawnSceneObject": "@Template", "spawnPosition": [1, 2, 3],
              "targetSceneObject": "@Door", "isEnabled": true })",
                          R"({ "id": "Music", "components": [ { "type": "SoundSource", "loop": true } ] },
        { "id": "Fade", "components": [ { "type": "LevelLoadFade", "levelMusic": "@Music" } ] },
        { "id": "Dancer", "components": [ { "type": "ClipPlayer", "clips": ["anim:clip_rise", "anim:clip_fall"] } ] },
        { "id": "Template", "tag": "Spawned", "position": [0, 0, -20], "rotation": [0, 90, 0] },
        { "id": "Door", "active": false })"));
    // The first clip plays from the start, so finding "Fall" later proves that the firing changed
    // it.
    ASSERT_TRUE(get<ClipPlayer>("Dancer").is_playing("Rise"));
    new_events();
    walk_in("Player");
    run_for(0.1);
    // Both prefixes go into one call, since new_events moves past every event, including those it
    // does not return. Music going inactive is the effect of the muteMusic message on Fade.
    EXPECT_THAT(new_events({"sound ", "active "}),
                ElementsAre("sound beep Trigger", "active Music false", "active Door true"));
    EXPECT_THAT(t->log(), ::testing::Contains("Muting music"));
    const auto& records = dynamic_cast<RecordingAudio&>(*t->world.service<AudioService>()).records();
    ASSERT_FALSE(records.empty());
    EXPECT_FLOAT_EQ(records.back().volume, 0.4f) << "the source's volume scaled by audioVolume";
    EXPECT_NE(subtitle("Contact"), nullptr);
    EXPECT_TRUE(get<ClipPlayer>("Dancer").is_playing("Fall"));
    const std::vector<SceneObject*> spawned = t->world.find_all_with_tag("Spawned");
    // The template carries the tag itself, so one spawn makes two. The copy takes spawnPosition
    // and no rotation, not the template's place or its 90 degree turn.
    ASSERT_EQ(spawned.size(), 2u);
    const Transform& copy = spawned.back()->transform();
    EXPECT_EQ(copy.position(), Vec3(1, 2, 3));
    EXPECT_EQ(copy.rotation(), Quat(1, 0, 0, 0));
}

// A missing sound source or clip player stops the firing there: nothing after it happens.
TEST_F(TriggerBox2Test, AMissingSourceOrClipPlayerStopsTheFiringThere) {
    struct Case {
        const char* fields;
        const char* missing;
        bool subtitle; // shown before the step that stopped
    };
    // The sound comes before the subtitle and the animation after it, so only the second case gets
    // as far as showing "Hi". Switching Spot comes last and must happen in neither.
    const Case cases[] = {
        {R"("playAudio": "sound:beep", "showText": "Hi", "textTime": 1)", "missing Trigger/SoundSource", false},
        {R"("playAnimation": "Fall", "animationTarget": "@Door", "showText": "Hi", "textTime": 1)",
         "missing Door/ClipPlayer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        boot();
        play(StoryTest::level(
            std::string(R"({ "type": "TriggerBox2", "targetSceneObject": "@Spot", "isEnabled": true, )") + c.fields +
                " }",
            R"({ "id": "Door" }, { "id": "Spot", "active": false })"));
        walk_in("Player");
        run_for(0.1);
        EXPECT_THAT(new_events({"missing ", "active "}), ElementsAre(c.missing));
        EXPECT_FALSE(active("Spot"));
        EXPECT_EQ(subtitle("Hi") != nullptr, c.subtitle);
    }
}

} // namespace
} // namespace fieldops::testing
