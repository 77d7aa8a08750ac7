/*
 * Checks the operations that take the player out of a scene, driven by one table of rows. Each row
 * builds a small scene from JSON with a single component of the named type, freezes and mutes the
 * world, then finds the operation by name in the class description and calls it. Time scale and
 * volume are read right after the call, while the current scene is read only after one more step,
 * when the load has taken effect.
 */
#include "flow_test_world.hpp"

#include "host/core/reflection.hpp"

namespace fieldops::testing {
namespace {

class SceneFlowTest : public FlowTest {};

// Every operation that leaves a scene, from a frozen, muted "LevelB" (build index 3): the scene it loads and
// the time scale and volume it leaves before the load.
TEST_F(SceneFlowTest, EveryExitLoadsItsScene) {
    struct Case {
        const char* type;
        // Spliced in straight after the closing quote of the type, so a non-empty value has to
        // begin with a comma. The BackButton row becomes { "type": "BackButton", "nextLevel":
        // "MenuLevel" }.
        const char* fields; // JSON members after "type"
        const char* op;
        const char* arg; // a string argument, or null
        const char* scene;
        // Read between the call and the step. A 0 here means that the operation left the frozen
        // clock alone, a 1 that it restored normal speed itself.
        float time_before_load;
        float volume_before_load;
    };
    // Where neither the fields nor the argument mention the expected scene, the component has to
    // supply it, as in SlideButton.ButtonMenu. Rows that expect "LevelB" reload the scene they
    // started in. "@Music" refers to the second object of the JSON below, which fills the object
    // references a component needs.
    const Case cases[] = {
        {"ButtonSettings", "", "ButtonMenu", nullptr, "level0", 0, 0},
        {"ButtonSettings1", "", "ButtonMenu1", nullptr, "level0", 0, 0},
        {"ButtonSettings2", "", "ButtonMenu2", nullptr, "level0", 0, 0},
        {"LevelEndNextMM", "", "mainMenu", nullptr, "level0", 0, 0},
        {"LevelEndNextMM1", R"(, "LevelSound": "@Music")", "mainMenu", nullptr, "level0", 0, 0},
        {"LevelEndNextMM1", R"(, "LevelSound": "@Music")", "ButtonMenu1", nullptr, "level0", 0, 0},
        {"LevelEndNextMM2", R"(, "LevelSound": "@Music")", "mainMenu", nullptr, "level0", 0, 0},
        {"LevelEndNextMM2", R"(, "LevelSound": "@Music")", "ButtonMenu2", nullptr, "level0", 0, 0},
        {"MissionFailedNew", "", "mainMenu", nullptr, "level0", 1, 0},
        {"PauseMenu", R"(, "pauseMenu": "@Music", "LevelSound": "@Music")", "MainMenu", nullptr, "level0", 0, 0},
        {"SlideButton", "", "ButtonMenu", nullptr, "MenuLevel", 0, 0},
        {"EndAutoUnlockLevel", "", "ButtonMenu", nullptr, "MenuLevel", 0, 0},
        {"EndUnlockLevel", "", "ButtonMenu", nullptr, "MenuLevel", 0, 0},
        {"EnterUnlockLevel", "", "ButtonMenu", nullptr, "MenuLevel", 0, 0},
        {"ButtonSettings", R"(, "nextLevel": "MenuLevel")", "ButtonNextLevel", nullptr, "MenuLevel", 0, 0},
        {"ButtonSettings1", R"(, "nextLevel1": "MenuLevel")", "ButtonNextLevel1", nullptr, "MenuLevel", 0, 0},
        {"ButtonSettings2", R"(, "nextLevel2": "MenuLevel")", "ButtonNextLevel2", nullptr, "MenuLevel", 0, 0},
        {"SlideButton", R"(, "nextLevel": "MenuLevel", "slideImage": "@Music", "loadingImage": "@Music")",
         "ButtonNextLevel", nullptr, "MenuLevel", 0, 0},
        {"BackButton", R"(, "nextLevel": "MenuLevel")", "BackButtonMenu", nullptr, "MenuLevel", 0, 0},
        {"LevelEndNextMM", R"(, "nextLevel": "MenuLevel")", "StartNewLevel", nullptr, "MenuLevel", 1, 1},
        {"LevelEndNextMM1", R"(, "nextLevel1": "MenuLevel", "LevelSound": "@Music")", "StartNewLevel1", nullptr,
         "MenuLevel", 0, 0},
        {"LevelEndNextMM2", R"(, "nextLevel2": "MenuLevel", "LevelSound": "@Music")", "StartNewLevel2", nullptr,
         "MenuLevel", 0, 0},
        {"EndAutoUnlockLevel", R"(, "nextLevel": "MenuLevel")", "OnFadeComplete", nullptr, "MenuLevel", 0, 0},
        {"EndUnlockLevel", R"(, "nextLevel": "MenuLevel")", "OnFadeComplete", nullptr, "MenuLevel", 0, 0},
        {"EndUnlockLevelNew", R"(, "nextLevel": "MenuLevel")", "OnFadeComplete", nullptr, "MenuLevel", 0, 0},
        {"EnterUnlockLevel", R"(, "nextLevel": "MenuLevel")", "OnFadeComplete", nullptr, "MenuLevel", 0, 0},
        {"LevelManagerUnlocked", "", "LevelSelect", "MenuLevel", "MenuLevel", 0, 0},
        {"LevelManagerUnlocked1", "", "LevelSelect1", "MenuLevel", "MenuLevel", 0, 0},
        {"LevelManagerUnlocked2", "", "LevelSelect2", "MenuLevel", "MenuLevel", 0, 0},
        {"LoadHalvoMapExplore", "", "LevelSelect", "MenuLevel", "MenuLevel", 0, 0},
        {"LevelEndNextMM", "", "RestartLevel", nullptr, "LevelB", 0, 0},
        {"MissionFailedNew", "", "replayLevel", nullptr, "LevelB", 0, 0},
        {"PauseMenu", R"(, "pauseMenu": "@Music", "LevelSound": "@Music")", "replayLevel", nullptr, "LevelB", 0, 0},
        {"LevelLoadFade", "", "RetGame", nullptr, "LevelB", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.op);
        // The case before has usually ended in a different scene, so each pass boots and plays the
        // start scene again.
        boot();
        // The component sits on an inactive object, so that only the operation acts.
        play(std::string(R"({ "objects": [ { "id": "Host", "active": false, "components": [ { "type": ")") + c.type +
                 R"(")" + c.fields + R"( } ] }, { "id": "Music" } ] })",
             3);
        at("Host").set_active(true); // the creation hooks (a pause menu restores time and volume) come first
        // Zeroed after the activation, since a hook that restores time and volume would otherwise
        // overwrite the zeros and the PauseMenu rows would read 1 instead of 0.
        t->world.set_time_scale(0.0f);
        t->world.service<AudioService>()->set_listener_volume(0.0f);
        Component& host = *at("Host").component_named(c.type);
        const OpInfo* op = host.class_desc().op(c.op);
        // A misspelt operation stops the whole test here, before the pointer is dereferenced, and
        // the rows after it do not run.
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(t->world.call(host, *op, c.arg != nullptr ? Arg(std::string(c.arg)) : Arg{}));
        EXPECT_EQ(time_scale(), c.time_before_load);
        EXPECT_EQ(volume(), c.volume_before_load);
        // The operation only asks for the load; this step carries it out. The two checks above
        // must stay before it to see the values the operation itself left.
        t->step();
        EXPECT_EQ(scene(), c.scene);
    }
}

} // namespace
} // namespace fieldops::testing
