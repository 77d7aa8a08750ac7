#include "physics_test_world.hpp"

#include "host/physics/capsule_controller.hpp"

#include <functional>
#include <string>

namespace fieldops::testing {
namespace {

// A floor with its top at y = 0 and a "Player" standing at the origin (capsule height 2, radius 0.4), with
// its own capsule collider as the stand-in player has. Extra objects go into `more`.
std::string level(const std::string& more, const std::string& player_extra = "") {
    return R"({ "objects": [
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [60, 1, 60] } ] },
        { "id": "Player", "tag": "Player", "position": [0, 1.01, 0], "components": [
            { "type": "Collider", "shape": "capsule", "radius": 0.4, "height": 2 },
            { "type": "CapsuleController", "radius": 0.4, "height": 2 } )" +
           player_extra + R"( ] })" + more + "] }";
}

class CapsuleControllerTest : public PhysicsWorldFixture {
protected:
    CapsuleController& controller() { return *at("Player").get_component<CapsuleController>(); }
    Vec3 position() { return at("Player").transform().position(); }
    // A walk of n moves of `each`, with gravity's pull as the player's motor adds it.
    void walk(Vec3 each, int n) {
        for (int i = 0; i < n; ++i) controller().move(each + Vec3(0, -0.05f, 0));
    }
    void settle() { walk(Vec3(0.0f), 3); }
};

TEST_F(CapsuleControllerTest, FallsToTheFloorAndStandsGrounded) {
    load(level(""));
    at("Player").transform().set_position({0, 3, 0});
    MoveContacts c = controller().move({0, -0.5f, 0});
    EXPECT_FALSE(c.below);
    EXPECT_NEAR(position().y, 2.5f, 1e-4f);
    c = controller().move({0, -5.0f, 0});
    EXPECT_TRUE(c.below);
    EXPECT_TRUE(controller().grounded());
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
    EXPECT_GE(position().y, 1.0f);
    // A jump leaves the ground.
    EXPECT_FALSE(controller().move({0, 0.2f, 0}).below);
    EXPECT_NEAR(position().y, 1.2f, 0.03f);
}

TEST_F(CapsuleControllerTest, SlidesAlongAWallItRunsInto) {
    // A long wall whose face is at x = 2.
    load(level(R"(, { "id": "Wall", "position": [2.5, 2, 0], "components": [
                        { "type": "Collider", "size": [1, 4, 40] } ] })"));
    settle();
    walk({0.1f, 0, 0.1f}, 40);
    EXPECT_TRUE(controller().contacts().sides);
    EXPECT_NEAR(position().x, 2.0f - 0.4f, 0.03f);
    EXPECT_LE(position().x, 2.0f - 0.4f);
    EXPECT_NEAR(position().z, 4.0f, 0.1f); // the move along the wall is kept whole
    EXPECT_NEAR(position().y, 1.0f, 0.02f);
    EXPECT_TRUE(controller().grounded());
}

TEST_F(CapsuleControllerTest, StepsUpALowLedgeAndStopsAtAHighOne) {
    struct Case {
        const char* what;
        float ledge;
        bool climbs;
    };
    for (const Case c : {Case{"0.3 ledge", 0.3f, true}, Case{"0.2 ledge", 0.2f, true}, Case{"0.5 ledge", 0.5f, false},
                         Case{"1.0 wall", 1.0f, false}}) {
        SCOPED_TRACE(c.what);
        // The ledge's near face is at x = 2; it runs on to x = 12.
        load(level(R"(, { "id": "Ledge", "position": [7, )" + std::to_string(c.ledge / 2) +
                   R"(, 0], "components": [ { "type": "Collider", "size": [10, )" + std::to_string(c.ledge) +
                   R"(, 10] } ] })"));
        settle();
        walk({0.1f, 0, 0}, 40);
        if (c.climbs) {
            EXPECT_NEAR(position().x, 4.0f, 0.05f);
            EXPECT_NEAR(position().y, 1.0f + c.ledge, 0.02f);
            EXPECT_TRUE(controller().grounded());
        } else {
            EXPECT_NEAR(position().x, 2.0f - 0.4f, 0.03f);
            EXPECT_LE(position().x, 2.0f - 0.4f);
            EXPECT_NEAR(position().y, 1.0f, 0.02f);
            EXPECT_TRUE(controller().contacts().sides);
        }
    }
}

TEST_F(CapsuleControllerTest, WalksSlopesUpToTheLimit) {
    struct Case {
        float angle;
        bool climbs;
    };
    for (const Case c : {Case{30.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.angle);
        // A long ramp rising toward +x, its foot near x = 2.
        const float a = glm::radians(c.angle);
        const float cx = 2.0f + 10.0f * std::cos(a), cy = 10.0f * std::sin(a) - 0.5f * std::cos(a);
        load(level(R"(, { "id": "Ramp", "position": [)" + std::to_string(cx) + ", " + std::to_string(cy) +
                   R"(, 0], "rotation": [0, 0, )" + std::to_string(c.angle) +
                   R"(], "components": [ { "type": "Collider", "size": [20, 1, 10] } ] })"));
        settle();
        walk({0.1f, 0, 0}, 50);
        if (c.climbs) {
            EXPECT_GT(position().y, 1.0f + 1.0f); // well up the ramp
            EXPECT_TRUE(controller().grounded());
            EXPECT_NEAR(controller().ground_normal().y, std::cos(a), 0.02f);
        } else {
            EXPECT_LT(position().y, 1.0f + 0.35f); // no higher than a step
            EXPECT_LT(position().x, 2.5f);
        }
    }
}

TEST_F(CapsuleControllerTest, ALargeMoveStopsAtAThinWall) {
    load(level(R"(, { "id": "Thin", "position": [3, 1, 0], "components": [
                        { "type": "Collider", "size": [0.05, 2, 10] } ] })"));
    settle();
    controller().move({20.0f, 0, 0});
    EXPECT_NEAR(position().x, 3.0f - 0.025f - 0.4f, 0.03f);
}

TEST_F(CapsuleControllerTest, PassesWhatItDoesNotCollideWith) {
    // A box 1 m ahead on layer 4; each case but the first makes it passable in its own way.
    const std::string box = R"(, { "id": "Box", "layer": 4, "position": [2, 1, 0], "components": [
                                   { "type": "Collider", "size": [1, 2, 4] } ] })";
    const std::string trigger_box = R"(, { "id": "Box", "position": [2, 1, 0], "components": [
                                   { "type": "Collider", "size": [1, 2, 4], "trigger": true } ] })";
    const std::string own_child = R"( ], "children": [ { "id": "Shield", "position": [1.5, 0, 0], "components": [
                                   { "type": "Collider", "size": [0.5, 2, 2] } ] } )";
    struct Case {
        const char* what;
        std::string objects;
        std::string player_extra;
        std::function<void(PhysicsWorldFixture&)> setup;
        bool passes;
    };
    const auto nothing = [](PhysicsWorldFixture&) {};
    const Case cases[] = {
        {"a solid box blocks", box, "", nothing, false},
        {"a trigger", trigger_box, "", nothing, true},
        {"the mover's own child", "", own_child, nothing, true},
        {"an ignored pair", box, "",
         [](PhysicsWorldFixture& f) {
             f.physics.ignore_collision(*f.at("Player").get_component<Collider>(),
                                        *f.at("Box").get_component<Collider>());
         },
         true},
        {"layers that do not collide", box, "",
         [](PhysicsWorldFixture& f) { f.physics.set_layer_collision(0, 4, false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(level(c.objects, c.player_extra));
        c.setup(*this);
        settle();
        walk({0.1f, 0, 0}, 40);
        if (c.passes) {
            EXPECT_NEAR(position().x, 4.0f, 0.05f);
        } else {
            EXPECT_LT(position().x, 1.5f);
        }
        physics.set_layer_collision(0, 4, true);
    }
}

TEST_F(CapsuleControllerTest, PushedOutOfABoxPlacedOverIt) {
    load(level(R"(, { "id": "Crate", "position": [0.6, 1, 0], "components": [
                        { "type": "Collider", "size": [1, 1, 1] } ] })"));
    controller().move({0, -0.01f, 0});
    // The crate's face is at x = 0.1: the capsule ends clear of it, on the floor.
    EXPECT_LE(position().x, 0.1f - 0.4f + 1e-3f);
    EXPECT_NEAR(position().y, 1.0f, 0.03f);
}

// A door: a kinematic body hinged at its object, its leaf offset by the collider's centre. It blocks where the
// transform last put it, closed across the way or swung aside, and swinging into the capsule pushes it out.
TEST_F(CapsuleControllerTest, AKinematicBodyBlocksWhereItsTransformMovedIt) {
    load(level(R"(, { "id": "Door", "position": [2, 1, -1], "components": [
                        { "type": "Collider", "size": [0.1, 2, 2], "center": [0, 0, 1] },
                        { "type": "Body", "kinematic": true } ] })"));
    settle();
    walk({0.1f, 0, 0}, 40);
    EXPECT_NEAR(position().x, 2.0f - 0.05f - 0.4f, 0.03f) << "closed";

    at("Door").transform().set_local_rotation(euler(0, -90, 0)); // the leaf now lies along x, behind z = -1
    walk({0.1f, 0, 0}, 40);
    EXPECT_NEAR(position().x, 5.55f, 0.05f) << "open";

    at("Door").transform().set_position({5.5f, 1, -1}); // the hinge moves onto the capsule: the leaf sweeps in
    at("Door").transform().set_local_rotation(euler(0, 0, 0));
    settle();
    EXPECT_GT(std::abs(position().x - 5.5f), 0.05f + 0.4f - 0.01f) << "pushed out of the leaf";
}

} // namespace
} // namespace fieldops::testing
