/*
 * Damages a character through direct calls and a scene message, then checks its hit points, what
 * its listener heard, what the scene still counts and what was traced. The listener sits on the
 * same object as the health and writes hits, the death and the scene's onDeath call into one
 * journal, so their relative order can be checked. Tests with several cases load the scene anew
 * for each, which starts the hit points and the journal afresh.
 */
#include "weapons_rig.hpp"

#include <gmock/gmock.h>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;

// An NPC's behaviour as the health tells it: hits and the death, in one journal with the kill count.
class ListenerProbe final : public Component, public DamageListener {
public:
    std::vector<std::string> journal;
    std::vector<bool> provoked; // one per hit
    void on_damaged(const DamageInfo& hit, bool was_provoked) override {
        // The cast drops the fraction, so a hit of 50.5 would read "hit 50". The attacker's name
        // is added only when there is one, as a hit from the scene carries a null attacker.
        journal.push_back("hit " + std::to_string(static_cast<int>(hit.amount)) +
                          (hit.attacker != nullptr ? " by " + hit.attacker->name() : ""));
        provoked.push_back(was_provoked);
    }
    void on_killed(const DamageInfo&) override { journal.push_back("killed"); }
    void Count() { journal.push_back("counted"); }
    static void describe(ClassInfo<ListenerProbe>& c) { c.op("Count", &ListenerProbe::Count); }
};

const Registry& registry() {
    // Built on the first call and shared by the tests after it.
    static const Registry r = [] {
        Registry reg;
        register_physics_components(reg);
        register_framework_components(reg);
        reg.add<ListenerProbe>("ListenerProbe");
        return reg;
    }();
    return r;
}

struct HealthTest : ::testing::Test {
    HealthTest() : t(registry()) {}

    // Two enemies a kill mission would count; the first carries the switches under test.
    void load(const std::string& switches) {
        // The switches are pasted straight after the number 80, so they must be empty or begin
        // with a comma to keep the JSON valid.
        const LoadResult r = t.load_text(R"({ "objects": [
            { "id": "Npc", "tag": "Enemy", "components": [ { "type": "ListenerProbe" },
                { "type": "CharacterHealth", "hitPoints": 80)" +
                                         switches + R"(,
                  "onDeath": [ { "call": "@Npc/ListenerProbe", "method": "Count" } ] } ] },
            { "id": "Other", "tag": "Enemy", "components": [ { "type": "CharacterHealth" } ] } ] })");
        // A failed assertion leaves only load(), not the test that called it. The message is built
        // only on failure, when front() has a problem to return.
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t.step();
    }
    // Looked up afresh on each call, so a test that loads again gets the component of the current
    // scene.
    CharacterHealth& health() { return *t.world.find_path("Npc")->get_component<CharacterHealth>(); }
    std::vector<std::string>& journal() { return t.world.find_path("Npc")->get_component<ListenerProbe>()->journal; }

    TestWorld t;
};

TEST_F(HealthTest, DiesOnceAtZeroAndFiresOnDeathOnce) {
    load("");
    EXPECT_EQ(health().initialHitPoints, 80.0f) << "taken from the designer's hit points";
    SceneObject& player = t.world.create_object("Player");
    // 80 - 30 leaves 50, which the next hit takes to exactly zero.
    health().apply_damage({30.0f, &player, false});
    // Through the registered operation, as a trap's event list calls it.
    t.world.send_message(*t.world.find_path("Npc"), "ApplyDamage", Arg{50.0f});
    EXPECT_TRUE(health().dead) << "exactly zero kills";
    EXPECT_EQ(health().hitPoints, 0.0f);
    health().ApplyDamage(10.0f);
    health().apply_damage({10.0f, &player, false});
    EXPECT_EQ(health().hitPoints, 0.0f) << "hits after death do nothing";
    // The listener hears of the death before the onDeath list runs, and the two late hits leave no
    // entry.
    EXPECT_THAT(journal(), ElementsAre("hit 30 by Player", "hit 50", "killed", "counted"));
}

TEST_F(HealthTest, TheDeathSwitchesLetAKillMissionCountTheDead) {
    const struct {
        const char* what;
        const char* switches;
        std::size_t enemies_after; // active objects tagged "Enemy" once the frame of the death is over
        bool object_left;
    } cases[] = {
        {"no switch: the body still counts", "", 2, true},
        {"a death tag", R"(, "deathTag": "Untagged")", 1, true},
        {"removed", R"(, "removeOnDeath": true)", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.switches);
        health().ApplyDamage(100.0f);
        t.step();
        // Other is not hit and keeps its tag, so 2 means the dead Npc is still counted and 1 means
        // that only Other is.
        EXPECT_EQ(t.world.count_with_tag("Enemy"), c.enemies_after);
        EXPECT_EQ(t.world.find_path("Npc") != nullptr, c.object_left);
    }
}

TEST_F(HealthTest, AHitProvokesOnlyFromAnAttackerWithoutExplosionOnceBelowTheShareOfTheInitialHitPoints) {
    // 80 initial hit points: the share is 52.
    const struct {
        const char* what;
        float hit_points_before;
        bool has_attacker;
        bool explosion;
        bool provoked;
    } cases[] = {
        {"badly hurt, shot", 51.0f, true, false, true},
        {"exactly at the share", 52.0f, true, false, false},
        {"barely hurt", 79.0f, true, false, false},
        {"badly hurt, by the scene", 51.0f, false, false, false},
        {"badly hurt, an explosion", 51.0f, true, true, false},
        {"the killing hit still counts", 10.0f, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load("");
        SceneObject& shooter = t.world.create_object("Shooter");
        // Written directly, this leaves initialHitPoints at 80, so the share stays at 52 in every
        // case.
        health().hitPoints = c.hit_points_before;
        // The share is compared with the hit points before the hit: 52 - 20 = 32 is well below it,
        // yet that case does not provoke.
        health().apply_damage({20.0f, c.has_attacker ? &shooter : nullptr, c.explosion});
        // The front entry, because the killing case adds "killed" and "counted" after its hit.
        EXPECT_THAT(journal().front(), ::testing::StartsWith("hit 20"));
        EXPECT_THAT(t.world.find_path("Npc")->get_component<ListenerProbe>()->provoked, ElementsAre(c.provoked));
    }
}

TEST_F(HealthTest, HitsAndTheDeathAreTracedOnceEach) {
    load("");
    health().ApplyDamage(30.0f);
    // Only 50 hit points are left, but the trace shows the full 50.5 of the hit, not the part that
    // was needed to kill.
    health().ApplyDamage(50.5f);
    health().ApplyDamage(5.0f); // dead already
    std::vector<std::string> fights;
    // Keeps only the hit and death lines, so other events in the trace cannot upset the exact
    // comparison.
    for (const std::string& e : t.events())
        if (e.starts_with("hit ") || e.starts_with("death ")) fights.push_back(e);
    EXPECT_THAT(fights, ElementsAre("hit Npc 30.000", "hit Npc 50.500", "death Npc"));
}

} // namespace
} // namespace fieldops::testing
