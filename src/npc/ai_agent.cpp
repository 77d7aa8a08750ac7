// Set-up, the spawn routine and the movement primitives every behaviour loop shares.
#include "host/anim/state_machine.hpp"
#include "host/audio/audio_service.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/physics/collider.hpp"
#include "host/render/camera.hpp"
#include "npc/ai.hpp"
#include "npc/faction_registry.hpp"
#include "npc/npc_weapon.hpp"
#include "npc/waypoint_route.hpp"
#include "view/camera_control.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

// SpawnNPC logs this when the agent is still off the mesh one frame after the first test; the
// routine then ends and the NPC gets no behaviour loop.
constexpr const char* k_no_navmesh_message =
    "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer to navmesh.";

// Every collider on the object and below it, active or not.
void collect_colliders(const SceneObject& object, std::vector<Collider*>& out) {
    // Appends the object's own colliders before those of its children, depth first, and never
    // empties the list, so the caller has to clear it.
    for (Collider* c : object.get_components<Collider>()) out.push_back(c);
    for (const Transform* child : object.transform().children()) collect_colliders(child->object(), out);
}

// A null root gives null, so on_activate can pass the camera's weapon object without testing it.
WeaponInventory* inventory_under(SceneObject* root) {
    return root == nullptr ? nullptr : root->get_component_in_children<WeaponInventory>(true);
}

// A voice or footstep source as the NPC builds them: fully positional, heard within a short radius, dry.
SoundSource& add_npc_source(World& world, SceneObject& object, float volume) {
    auto& source = world.add_component<SoundSource>(object);
    source.spatialBlend = 1.0f;
    source.pitch = 1.0f;
    source.doppler_level = 0.0f;
    source.bypass_effects = true;
    source.bypass_listener_effects = true;
    source.bypass_reverb_zones = true;
    source.maxDistance = ai_tuning::k_source_max_distance;
    source.rolloff = Rolloff::Linear;
    source.playOnStart = false;
    source.volume = volume;
    return source;
}

} // namespace

// Null when the world has no main camera. Callers test the result and leave their player
// references as they were when it is null.
CameraControl* AI::camera_control() const {
    Camera* camera = main_camera(world());
    return camera == nullptr ? nullptr : camera->owner().get_component<CameraControl>();
}

// Puts the NPC back into a known state, finds the components the routines lean on, and starts the
// spawn last, when those references are in place. It runs again on a re-activation, so each step
// has to cope with values left from before.
void AI::on_activate() {
    myTransform = &transform();
    upVec = k_up;
    startPosition = position();
    timeout = 0.0f;
    attackedTime = ai_tuning::k_never_attacked;
    // Dates the joke far enough back that CommandNPC does not take it for still playing. With a 3
    // second clip the value is -6, and -6 + 3 lies before any clock time from 0 on.
    if (jokeFx) jokePlaying = -2.0f * clip_length(jokeFx);
    collisionState = false;
    // The deactivation stopped the routines that own these hand-shakes, perhaps half-way: a turn or a shot
    // sequence cut short would otherwise hold the NPC for good.
    turning = false;
    // TravelToPoint does nothing while this is false, so a leftover false would pin the NPC in
    // place.
    attackFinished = true;

    // A re-activation builds its sources again only where the last ones went.
    if (footstepsFx == nullptr) footstepsFx = &add_npc_source(world(), owner(), footStepVol);
    if (vocalFx == nullptr) vocalFx = &add_npc_source(world(), owner(), vocalVol);
    searchMask = LayerMask::of(ai_tuning::k_search_layers);

    // The fallback has to come before the animator look-up, which goes through this transform, and
    // set_anim_state below needs that animator.
    if (objectWithAnims == nullptr) objectWithAnims = &transform();
    AnimatorComponent = objectWithAnims->object().get_component<StateMachine>();

    if (CameraControl* control = camera_control()) {
        playerObj = control->playerObj;
        playerTransform = playerObj == nullptr ? nullptr : &playerObj->transform();
        weaponInventory = inventory_under(control->weaponObj);
    }
    playerMotor = playerObj == nullptr ? nullptr : playerObj->get_component<PlayerMotor>();
    npcWeapon = owner().get_component<NpcWeapon>();
    characterHealth = owner().get_component<CharacterHealth>();
    // collect_colliders only appends; without the clear, a second activation would list the same
    // colliders twice.
    colliders.clear();
    collect_colliders(owner(), colliders);

    // AttackTarget measures against this working copy, not against attackRange.
    attackRangeAmt = attackRange;
    set_anim_state(ai_tuning::k_anim_idle);

    // With spawned set, activation starts no routine, and the NPC waits for a call to
    // start_spawn_npc. Stopping the old routines first keeps a second set of loops from running
    // beside the new one.
    if (!spawned) {
        stop_all_routines();
        start_spawn_npc();
    }
}

// Enters the NPC in the faction registry when there is one, then draws whether it stays in the
// world. A draw of 0.6 against a randomSpawnChance of 0.25 destroys the object, by then already
// registered.
void AI::on_start() {
    NPCMgrObj = world().find(ai_tuning::k_npc_manager_name);
    factionRegistry = NPCMgrObj == nullptr ? nullptr : NPCMgrObj->get_component<FactionRegistry>();
    if (factionRegistry != nullptr) factionRegistry->Npcs.push_back(this);

    if (CameraControl* control = camera_control()) playerObj = control->playerObj;
    agent = owner().get_component<NavAgent>();

    // The registry skips an NPC destroyed here: its queries never meet a destroyed or disabled entry.
    if (world().random().value() > randomSpawnChance) world().destroy(&owner());
}

// The crowd moves the NPC but leaves its facing alone: it looks where it walks, unless it turns on purpose.
void AI::update() {
    // While turning is set, RotateTowards owns the rotation, and writing it here as well would
    // pull against the turn.
    if (turning || agent == nullptr) return;
    Vec3 velocity = agent->velocity();
    velocity.y = 0.0f;
    if (glm::length(velocity) < ai_tuning::k_facing_min_speed) return;
    const float yaw = euler_angles(transform().rotation()).y;
    // Yaw 0 looks along +z, hence x before z: a velocity along +x gives 90 degrees.
    const float goal = glm::degrees(std::atan2(velocity.x, velocity.z));
    // Takes the short way round. From yaw 350 to goal 10 the plain difference is -340, which the
    // remainder turns into +20.
    const float gap = std::remainder(goal - yaw, 360.0f);
    const float step = ai_tuning::k_walk_turn_rate * frame_time();
    transform().set_rotation(euler(0.0f, yaw + std::clamp(gap, -step, step), 0.0f));
}

void AI::start_spawn_npc() { start_routine("SpawnNPC", SpawnNPC()); }

// Waits, restarts the agent, checks that it stands on the mesh, and then hands over to one
// behaviour loop: AttackTarget for a hunter, Patrol with a usable first waypoint, StandWatch
// otherwise. Footsteps run beside whichever loop was chosen.
Routine AI::SpawnNPC() {
    co_await wait(ai_tuning::k_spawn_delay);

    agent = owner().get_component<NavAgent>();
    need(agent).set_enabled(false);
    agent->set_enabled(true);
    agent->set_speed(runSpeed);
    agent->set_acceleration(ai_tuning::k_agent_acceleration);

    if (!agent->on_mesh()) {
        co_await next_frame();
        if (!agent->on_mesh()) {
            log(k_no_navmesh_message);
            co_return;
        }
    }

    spawnTime = now();
    start_routine("PlayFootSteps", PlayFootSteps());
    // UpdateModelYaw overwrites the local rotation of objectWithAnims. Were that the NPC's own
    // transform, it would undo the facing that update and RotateTowards set.
    if (objectWithAnims != &transform()) start_routine("UpdateModelYaw", UpdateModelYaw());

    if (huntPlayer) {
        factionNum = ai_tuning::k_hunter_faction;
        target = playerTransform;
        // Must be set before aim_point_of below, which adds this height to the target's position.
        targetEyeHeight = player_chest_height();
        attackRange = ai_tuning::k_hunt_range;
        lastVisibleTargetPosition = aim_point_of(need(target));
        start_routine("AttackTarget", AttackTarget());
        speedAmt = runSpeed;
        TravelToPoint(need(playerTransform).position());
        co_return;
    }

    Transform* first = nullptr;
    if (!standWatch && waypointRoute != nullptr) {
        const auto& points = waypointRoute->wayPoints;
        // firstWaypoint counts from 1. On a route of four points, 1 gives index 0, while 0 or 5
        // falls outside the range, leaves first null and ends in StandWatch.
        const std::int32_t index = firstWaypoint - 1;
        if (index >= 0 && index < static_cast<std::int32_t>(points.size()))
            first = points[static_cast<std::size_t>(index)];
    }
    if (first != nullptr) {
        curWayPoint = first;
        speedAmt = runSpeed;
        startPosition = first->position();
        TravelToPoint(first->position());
        start_routine("Patrol", Patrol());
    } else {
        TravelToPoint(startPosition);
        start_routine("StandWatch", StandWatch());
    }
}

// Requests are dropped from the start of Shoot to its end, so no other routine can set the stopped
// agent walking in mid-attack. Callers set speedAmt beforehand, since it drives both the agent and
// the animation.
void AI::TravelToPoint(Vec3 point) {
    if (!attackFinished) return;
    need(agent).set_destination(point);
    agent->set_stopped(false);
    agent->set_speed(speedAmt);
    SetSpeed(speedAmt);
}

// Picks the animation and the footstep interval only; the agent's own speed is set elsewhere. With
// walkSpeed 2 and a path, 5 runs and 2 walks; without a path even 5 counts as standing.
void AI::SetSpeed(float speed) {
    const bool has_path = agent != nullptr && agent->has_path();
    if (speed > walkSpeed && has_path) {
        set_anim_state(ai_tuning::k_anim_run);
        stepInterval = runStepTime;
    } else if (speed > 0.0f && has_path) {
        set_anim_state(ai_tuning::k_anim_walk);
        stepInterval = walkStepTime;
    } else {
        // Idle is held back during a shot sequence and until attackTime has passed, so that
        // stopping to shoot does not replace the attack animation.
        if (attackFinished && attackTime < now()) set_anim_state(ai_tuning::k_anim_idle);
        stepInterval = ai_tuning::k_standing_step_interval;
    }
}

// The first call raises animInit, and later calls lower it as long as animInitialized stays set.
// AttackTarget reads animInit at the end of a pass to choose between waiting one frame and waiting
// k_pass_wait.
void AI::InitializeAnim() {
    if (animInit || animInitialized) {
        animInit = false;
    } else {
        animInit = true;
        animInitialized = true;
    }
}

// Shared helpers.

void AI::set_anim_state(std::int32_t state) { need(AnimatorComponent).set_int(ai_tuning::k_anim_state_param, state); }

void AI::stop_agent() { need(agent).set_stopped(true); }

Vec3 AI::position() const { return transform().position(); }

Vec3 AI::eye_point() const { return position() + upVec * eyeHeight; }

// Follows the target's own up direction, so the point tilts with it. targetEyeHeight is shared
// state and has to belong to the transform passed in.
Vec3 AI::aim_point_of(const Transform& t) const { return t.position() + t.up() * targetEyeHeight; }

float AI::player_chest_height() const {
    const PlayerMotor& motor = need(playerMotor);
    return motor.need(motor.capsule).height * ai_tuning::k_chest_height_fraction;
}

// Without an audio service the length is 0, and CommandNPC then treats a joke as over as soon as
// the clock moves past its start.
float AI::clip_length(const SoundRef& clip) const {
    AudioService* audio = world().service<AudioService>();
    return audio == nullptr ? 0.0f : audio->clip_length(clip);
}

} // namespace fieldops
