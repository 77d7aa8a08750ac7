/*
 * Checks whom an NPC picks as its nearest hostile, which NPCs obey an order to move to a point,
 * and which faction numbers fight which. The first three tests build a small level with the rig's
 * load, set fields on the live AI objects, call the registry directly and read the outcome from
 * those same fields. Objects are looked up again after each load, because every case builds its
 * own level. The last test needs no level and asks is_hostile_faction about pairs of numbers.
 */
#include "npc_framework_rig.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using ::testing::UnorderedElementsAre;

using FactionRegistryTest = NpcFrameworkRig;

constexpr float k_range = 10.0f; // m, the caller's range in these cases

// The first six rows keep the player at z = -50, five times the range away, so only the NPCs
// compete. The later rows bring the player into play, mostly against an NPC at 8 m that wins
// whenever the player is not eligible.
TEST_F(FactionRegistryTest, FindNearestHostilePicksByFactionDistanceRollOrderAndTheSneakingPlayer) {
    enum class Stance { Standing, Crouched, Prone };
    const struct {
        const char* what;
        int faction;        // the caller's, at the origin
        std::string others; // NPCs
        float player_z;     // the player stands at (0, 0, player_z)
        // Sneaking shortens the distance at which the player can be picked: with a range of 10 m,
        // crouching leaves 4 m and lying prone 3 m. That is why 3.5 m appears twice, inside the
        // first limit and outside the second.
        Stance stance;
        bool heard_player;
        // Lifts both the range and the faction rule: a faction 1 caller, which otherwise ignores
        // the player, picks a prone player at 40 m over a hostile NPC at 2 m.
        bool hunting;
        const char* picked; // "none": the caller's fields stay as they were
    } cases[] = {
        {"equally near: the earlier on the roll", 1, npc("A", 2, 5, 0) + npc("B", 2, -5, 0), -50, Stance::Standing,
         false, false, "A"},
        {"the nearer, later on the roll", 1, npc("A", 2, 6, 0) + npc("B", 3, 0, 4), -50, Stance::Standing, false, false,
         "B"},
        {"a friend is passed over", 1, npc("A", 1, 2, 0) + npc("B", 3, 7, 0), -50, Stance::Standing, false, false, "B"},
        {"beyond range nothing is picked", 1, npc("A", 2, 10.5f, 0), -50, Stance::Standing, false, false, "none"},
        {"faction 3 fights all but 3", 3, npc("A", 3, 2, 0) + npc("B", 1, 8, 0), -50, Stance::Standing, false, false,
         "B"},
        {"another faction fights no NPC", 5, npc("A", 2, 3, 0), -50, Stance::Standing, false, false, "none"},
        {"the player nearer than the NPC", 2, npc("A", 1, 8, 0), 6, Stance::Standing, false, false, "Player"},
        {"the player crouching beyond 0.4 of the range", 2, npc("A", 1, 8, 0), 6, Stance::Crouched, false, false, "A"},
        {"the player crouching within it", 2, npc("A", 1, 8, 0), 3.5f, Stance::Crouched, false, false, "Player"},
        {"the player prone beyond 0.3 of the range", 2, npc("A", 1, 8, 0), 3.5f, Stance::Prone, false, false, "A"},
        {"the player prone within it", 2, npc("A", 1, 8, 0), 2.5f, Stance::Prone, false, false, "Player"},
        {"a heard player is seen sneaking from the whole range", 2, npc("A", 1, 8, 0), 6, Stance::Prone, true, false,
         "Player"},
        {"the player nearer than nothing", 2, "", 9, Stance::Standing, false, false, "Player"},
        {"a friend never picks the unprovoked player", 1, npc("A", 2, 8, 0), 1, Stance::Standing, false, false, "A"},
        {"a hunter picks the player however far", 1, npc("A", 2, 2, 0), 40, Stance::Prone, false, true, "Player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The NPCs join the level in the order of this string, which decides the tie in the first
        // row: A and B are both 5 m away and A is listed first.
        load(npc("Me", c.faction, 0, 0) + c.others, 0.0f, c.player_z);
        // The rig loads the player's motor switched off, so these flags stay as set here. Standing
        // is the case where both are false.
        motor().crouched = c.stance == Stance::Crouched;
        motor().prone = c.stance == Stance::Prone;
        AI& me = ai("Me");
        me.heardPlayer = c.heard_player;
        me.huntPlayer = c.hunting;
        // The fields start at values that no pick would leave behind, a negative eye height among
        // them. A call that picks nothing can then be told from one that wrote a result, and an
        // untouched field from a written one.
        me.target = nullptr;
        me.TargetAIComponent = nullptr;
        me.targetEyeHeight = -1.0f;
        me.lastVisibleTargetPosition = Vec3{-1.0f};

        // No frame is stepped between this call and the checks, so the fields show what the call
        // itself wrote and not what the AI's own update made of them afterwards.
        registry().FindNearestHostile(at("Me"), me, Vec3{0.0f}, k_range, c.faction);

        const std::string picked = c.picked;
        if (picked == "none") {
            EXPECT_EQ(me.target, nullptr);
            EXPECT_EQ(me.targetEyeHeight, -1.0f);
            EXPECT_EQ(me.lastVisibleTargetPosition, Vec3{-1.0f});
        } else if (picked == "Player") {
            EXPECT_EQ(me.target, &at("Player").transform());
            EXPECT_EQ(me.TargetAIComponent, nullptr);
            EXPECT_FLOAT_EQ(me.targetEyeHeight, k_capsule_height / 4.0f);
            EXPECT_EQ(me.lastVisibleTargetPosition, Vec3{-1.0f}) << "the player's sight test places it";
        } else {
            AI& other = ai(picked);
            EXPECT_EQ(me.target, &at(picked).transform());
            EXPECT_EQ(me.TargetAIComponent, &other);
            EXPECT_FLOAT_EQ(me.targetEyeHeight, other.eyeHeight);
            // For an NPC the last visible position is filled in by the pick itself, as its
            // position raised by its eye height. For the player it stays untouched.
            EXPECT_EQ(me.lastVisibleTargetPosition, at(picked).transform().position() + k_up * other.eyeHeight);
        }
    }
}

// Near stands at 2 m and Far at 6 m, both hostile and in range, so distance alone would choose
// Near. Picking Far shows that Near was passed over.
TEST_F(FactionRegistryTest, AnNpcThatLeftTheLevelIsNeverPicked) {
    const struct {
        const char* what;
        void (*leave)(NpcFrameworkRig&);
        // Being on the roll is not enough to be picked: a switched-off or deactivated NPC keeps
        // its entry, so the search has to skip it.
        bool still_on_roll;
    } cases[] = {
        {"destroyed", [](NpcFrameworkRig& r) { r.t.world.destroy(&r.at("Near")); }, false},
        {"switched off", [](NpcFrameworkRig& r) { r.ai("Near").set_enabled(false); }, true},
        {"deactivated", [](NpcFrameworkRig& r) { r.at("Near").set_active(false); }, true},
        {"killed", [](NpcFrameworkRig& r) { r.get<CharacterHealth>("Near").ApplyDamage(1000.0f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(npc("Me", 1, 0, 0) + npc("Near", 2, 2, 0) + npc("Far", 2, 6, 0));
        // Taken before the NPC leaves, because a destroyed one can no longer be looked up by name.
        // Afterwards the pointer is only compared with the roll's entries, never followed.
        const AI* near_npc = &ai("Near");
        c.leave(*this);
        t.step();
        const auto& roll = registry().Npcs;
        EXPECT_EQ(std::find(roll.begin(), roll.end(), near_npc) != roll.end(), c.still_on_roll);
        registry().FindNearestHostile(at("Me"), ai("Me"), Vec3{0.0f}, k_range, 1);
        EXPECT_EQ(ai("Me").TargetAIComponent, &ai("Far"));
    }
}

TEST_F(FactionRegistryTest, SendFollowersToOrdersTheFriendlyFollowersAndOneOfThemAnswersFlat) {
    // All five NPCs get reply clips, so the single sound counted at the end can't come from the
    // others having nothing to say.
    const std::string replies = R"(, "moveToFx1": "sound:follow1", "moveToFx2": "sound:follow2")";
    load(npc("Idle", 1, 0, 0, replies) + npc("Follower", 1, 1, 0, replies) + npc("Ordered", 1, 2, 0, replies) +
         npc("Leader", 1, 3, 0, replies) + npc("Hostile", 2, 4, 0, replies));
    // Each NPC differs in what decides the order. Ordered does not follow but is already on an
    // ordered move, so it is redirected. Leader follows but also leads, and Hostile follows but
    // belongs to faction 2, so both are left alone, as is Idle, which has no flag set.
    ai("Follower").followPlayer = true;
    ai("Ordered").orderedMove = true;
    ai("Leader").followPlayer = true;
    ai("Leader").leadPlayer = true;
    ai("Hostile").followPlayer = true;
    // The recorder may already hold sounds from the level's first frames, so replies are counted
    // from here.
    const std::size_t sounds_before = audio.records().size();

    const Vec3 point{3.0f, 0.0f, 4.0f};
    registry().SendFollowersTo(point);

    for (const char* sent : {"Follower", "Ordered"}) {
        SCOPED_TRACE(sent);
        EXPECT_EQ(ai(sent).startPosition, point);
        EXPECT_TRUE(ai(sent).orderedMove) << "running";
        EXPECT_FALSE(ai(sent).followPlayer);
    }
    for (const char* kept : {"Idle", "Leader", "Hostile"}) {
        SCOPED_TRACE(kept);
        EXPECT_NE(ai(kept).startPosition, point);
        EXPECT_FALSE(ai(kept).orderedMove);
    }
    EXPECT_TRUE(ai("Leader").followPlayer);
    EXPECT_TRUE(ai("Hostile").followPlayer);

    ASSERT_EQ(audio.records().size(), sounds_before + 1) << "one reply for the whole order";
    const SoundRecord& reply = audio.records().back();
    EXPECT_EQ(reply.source, "Follower") << "the first one sent";
    EXPECT_THAT(reply.clip, ::testing::AnyOf("follow1", "follow2"));
    EXPECT_EQ(reply.spatial_blend, 0.0f);
}

// The relation is not symmetric: faction 3 fights 0 and 4, while 0 and 4 fight nobody. Swapping
// the two arguments can therefore change the answer.
TEST(FactionTable, WhoFightsWhom) {
    const struct {
        int mine;
        std::vector<int> hostile; // among 0 to 4
    } cases[] = {{1, {2, 3}}, {2, {1, 3}}, {3, {0, 1, 2, 4}}, {0, {}}, {4, {}}};
    for (const auto& c : cases) {
        std::vector<int> fought;
        for (int theirs = 0; theirs <= 4; ++theirs)
            if (is_hostile_faction(c.mine, theirs)) fought.push_back(theirs);
        EXPECT_EQ(fought, c.hostile) << "faction " << c.mine;
    }
}

} // namespace
} // namespace fieldops::testing
