/*
 * Loads two bodies from one scene text, one with a model object and one without, and switches them
 * on through set_visible. The first check comes after one frame and before any such call, so it
 * sees the state the body takes by itself.
 */
#include "host/framework/player_body.hpp"

#include "weapons_rig.hpp"

namespace fieldops::testing {
namespace {

TEST(PlayerBody, StartsHiddenAndShowsItsModelOnlyWhenAsked) {
    TestWorld t(rig_registry());
    const LoadResult r = t.load_text(R"({ "objects": [
        { "id": "Body", "components": [ { "type": "PlayerBody", "bodyModel": "@Model" } ] },
        { "id": "Model" },
        { "id": "NoModel", "components": [ { "type": "PlayerBody" } ] } ] })");
    ASSERT_TRUE(r.problems.empty());
    t.step();
    PlayerBody& body = *t.world.find_path("Body")->get_component<PlayerBody>();
    EXPECT_FALSE(t.world.find_path("Model")->active_self()) << "the view starts in first person";
    body.set_visible(true);
    EXPECT_TRUE(body.visible());
    EXPECT_TRUE(t.world.find_path("Model")->active_self());
    body.set_visible(false);
    EXPECT_FALSE(body.visible());

    PlayerBody& bare = *t.world.find_path("NoModel")->get_component<PlayerBody>();
    // Without a bodyModel there is nothing to show, so visible() stays false even after the
    // request.
    bare.set_visible(true);
    EXPECT_FALSE(bare.visible());
}

} // namespace
} // namespace fieldops::testing
