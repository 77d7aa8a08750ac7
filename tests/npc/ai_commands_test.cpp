/*
 * Gives a friendly NPC orders by calling CommandNPC or its registered operations, with no key
 * input involved, and checks followPlayer, jokeCount and the clips played. Game time passes only
 * in settle() and run(), so the gaps between presses decide whether a press toggles, counts toward
 * the joke or restarts the count. place() has to come before press(), since it loads the NPC and
 * lets it spawn.
 */
#include "npc/ai_test_world.hpp"

#include <gtest/gtest.h>

namespace fieldops::testing {
namespace {

// A friendly NPC the player commands, with one reply of each kind and a 3 s joke.
struct AiCommands : AiTest {
    // Both variants of a reply name the same clip, so the counts do not depend on which variant is
    // played.
    static constexpr const char* k_replies =
        R"("stayFx1": "sound:stay1", "stayFx2": "sound:stay1", "followFx1": "sound:follow1",
           "followFx2": "sound:follow1", "jokeFx": "sound:joke1")";
    void place(const std::string& fields = std::string(R"("followOnUse": true, )") + k_replies) {
        load({npc("Npc", Vec3(0.0f), fields)}, Vec3(0.0f, 0.0f, 10.0f));
        settle();
    }
    // Presses the use key at this NPC every `gap` seconds, `times` times.
    void press(int times, float gap) {
        for (int i = 0; i < times; ++i) {
            // The gap goes between presses and not after the last one, so the clock still stands
            // at the last press when this returns.
            if (i > 0) run(gap);
            ai().CommandNPC();
        }
    }
};

TEST_F(AiCommands, EachAcceptedPressTogglesFollowAndStayWithHalfASecondBetween) {
    place();
    ai().CommandNPC();
    EXPECT_TRUE(ai().followPlayer);
    EXPECT_EQ(count_played("follow1"), 1);
    run(0.3f);
    ai().CommandNPC();
    EXPECT_TRUE(ai().followPlayer) << "too soon after the last toggle";
    run(3.0f);
    ai().CommandNPC();
    EXPECT_FALSE(ai().followPlayer);
    EXPECT_EQ(count_played("stay1"), 1);
    // Three seconds of following have moved the NPC, so its post is now this spot and not the one
    // where it was placed.
    EXPECT_EQ(ai().startPosition, where()) << "stays where it stands now";
    const Vec3 post = where();
    run(3.0f);
    EXPECT_EQ(where(), post);
}

TEST_F(AiCommands, OnlyAFriendlyNpcThatFollowsOnUseTakesCommands) {
    struct Case {
        const char* name;
        std::string fields;
    };
    const Case cases[] = {
        {.name = "not on use", .fields = std::string(R"("followOnUse": false, )") + k_replies},
        {.name = "hostile", .fields = std::string(R"("followOnUse": true, "factionNum": 2, )") + k_replies},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.fields);
        EXPECT_FALSE(ai().takes_commands());
        // Forty presses are more than the 34 that bring on the joke, so a count of 0 shows they
        // were refused.
        press(40, 0.1f);
        EXPECT_FALSE(ai().followPlayer);
        EXPECT_EQ(ai().jokeCount, 0);
        EXPECT_TRUE(clips_played().empty());
    }
}

TEST_F(AiCommands, TheJokePlaysOnThe34thRapidPressAndSilencesRepliesWhileItLasts) {
    place();
    EXPECT_TRUE(ai().takes_commands());
    press(33, 0.1f);
    EXPECT_EQ(count_played("joke1"), 0);
    EXPECT_EQ(ai().jokeCount, 33);
    run(0.1f);
    ai().CommandNPC();
    EXPECT_EQ(count_played("joke1"), 1);
    EXPECT_EQ(ai().jokeCount, 0);

    // Toggles went on all along, one every half second or so; while the joke plays they are silent.
    const long replies = count_played("follow1") + count_played("stay1");
    const bool following = ai().followPlayer;
    // Long enough to pass the half second between toggles, but well inside the 3 s joke, so the
    // next press toggles without a reply.
    run(0.6f);
    ai().CommandNPC();
    EXPECT_NE(ai().followPlayer, following);
    EXPECT_EQ(count_played("follow1") + count_played("stay1"), replies);
    run(3.0f);
    ai().CommandNPC();
    EXPECT_EQ(count_played("follow1") + count_played("stay1"), replies + 1) << "the joke is over";
}

TEST_F(AiCommands, APauseOfHalfASecondStartsTheJokeCountAgain) {
    place();
    press(20, 0.1f);
    run(0.6f);
    press(20, 0.1f);
    EXPECT_EQ(count_played("joke1"), 0);
    // The count is one short of the 20 presses, whereas the first press after spawning does count:
    // 33 presses leave 33 in the joke test.
    EXPECT_EQ(ai().jokeCount, 19) << "the press after the pause only set the count back to 0";
}

// What the content may call: the operations take at most one argument, an object standing for a point.
TEST_F(AiCommands, TheLevelsOrderAnNpcThroughItsOperations) {
    load({npc("Npc", Vec3(0.0f), std::string(R"("followOnUse": true, )") + k_replies),
          R"({ "id": "Point", "position": [5, 0, 5] })"},
         Vec3(0.0f, 0.0f, 10.0f));
    settle();
    const auto call = [this](const char* op, const Arg& arg) {
        const OpInfo* info = ai().class_desc().op(op);
        return info != nullptr && t.world.call(ai(), *info, arg);
    };
    ASSERT_TRUE(call("RotateTowards", Arg{&at("Point")}));
    EXPECT_TRUE(ai().turning);
    ASSERT_TRUE(call("GoToPosition", Arg{&at("Point")}));
    EXPECT_EQ(ai().startPosition, Vec3(5.0f, 0.0f, 5.0f));
    EXPECT_TRUE(ai().orderedMove);
    // The flag can still be seen because no frame has run since the order; the turn clears it when
    // it next runs.
    EXPECT_TRUE(ai().cancelRotate) << "the turn gives way to the order";
    ASSERT_TRUE(call("CommandNPC", Arg{}));
    EXPECT_TRUE(ai().followPlayer);
    EXPECT_FALSE(ai().orderedMove);
    const float spawned = ai().spawnTime;
    ASSERT_TRUE(call("SpawnNPC", Arg{}));
    // Covers the 0.1 s wait that the new spawn goes through before it stamps spawnTime again.
    run(0.2f);
    EXPECT_GT(ai().spawnTime, spawned);
}

TEST_F(AiCommands, WithoutAJokeNoPressIsCounted) {
    place(R"("followOnUse": true, "followFx1": "sound:follow1")");
    press(40, 0.1f);
    EXPECT_EQ(ai().jokeCount, 0);
}

} // namespace
} // namespace fieldops::testing
