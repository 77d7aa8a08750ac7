/*
 * Tells the host's field system how to handle the NPC component and the ray-cast hits it holds.
 * The hit functions cover loading, printing, copying and the death of a referenced object;
 * describe then binds names to the members and to the callable operations. Members bound through
 * the own helper are read-only to scenes, and the rest can be set by them. A settable member is
 * not always a lasting one, since on_activate and the routines overwrite several with values they
 * work out themselves.
 */
#include "host/anim/clip_player.hpp"
#include "host/anim/state_machine.hpp"
#include "host/audio/sound_source.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/player_motor.hpp"
#include "host/framework/weapon_inventory.hpp"
#include "host/nav/nav_agent.hpp"
#include "host/physics/collider.hpp"
#include "npc/ai.hpp"
#include "npc/faction_registry.hpp"
#include "npc/npc_spawn_point.hpp"
#include "npc/npc_weapon.hpp"
#include "npc/waypoint_route.hpp"

namespace fieldops {

// Reports the attempt against its place in the scene and leaves the hit untouched.
void FieldTraits<Hit>::read(Hit&, const JsonAt& at, LoadContext& ctx) {
    ctx.problem(at, "a ray-cast hit is the game's own, a scene cannot set it");
}

// Prints the collider reference alone; the rest of the hit does not show in the text.
void FieldTraits<Hit>::print(const Hit& v, std::string& out) { print_component_ref(v.collider, out); }

// Copies the plain values first, then redirects the three references through the clone map.
// Without that second step the copied NPC would go on pointing at the objects of the original's
// hit. The mapped collider comes back under a more general type, hence the cast.
void FieldTraits<Hit>::clone(Hit& dst, const Hit& src, const CloneMap& map) {
    dst = src;
    dst.collider = src.collider == nullptr ? nullptr : dynamic_cast<Collider*>(map.map(src.collider));
    dst.object = map.map(src.object);
    dst.body_object = map.map(src.body_object);
}

// One dying reference clears the whole hit, not just that pointer, because a position or distance
// without its object would look like a valid result. It has to catch all three, or a dangling
// pointer would remain.
void FieldTraits<Hit>::forget(Hit& v, const DyingSet& dying) {
    if ((v.collider != nullptr && dying.dying(static_cast<const Component*>(v.collider))) ||
        (v.object != nullptr && dying.dying(v.object)) || (v.body_object != nullptr && dying.dying(v.body_object)))
        v = Hit{};
}

// The strings are the names by which scenes reach the members, so changing one cuts off the scenes
// that use it, even if the member keeps its name.
void AI::describe(ClassInfo<AI>& c) {
    // The component's own state: watched and copied, never set by a scene.
    const auto own = [&c](std::string name, auto member) -> ClassInfo<AI>& {
        // Returns the class info, as field does, so calls can be chained.
        return c.read_only(std::move(name), member);
    };

    // spawned is open to scenes because on_activate reads it: set in advance, it holds back the
    // automatic spawn.
    c.field("spawned", &AI::spawned)
        .field("playerObj", &AI::playerObj)
        .field("playerTransform", &AI::playerTransform)
        .field("NPCMgrObj", &AI::NPCMgrObj)
        .field("weaponObj", &AI::weaponObj)
        .field("playerMotor", &AI::playerMotor)
        .field("npcWeapon", &AI::npcWeapon)
        .field("weaponInventory", &AI::weaponInventory);
    own("activeWeapon", &AI::activeWeapon);
    c.field("targetCharacterHealth", &AI::targetCharacterHealth)
        .field("characterHealth", &AI::characterHealth)
        .field("npcSpawnPoint", &AI::npcSpawnPoint)
        .field("factionRegistry", &AI::factionRegistry)
        .field("TargetAIComponent", &AI::TargetAIComponent)
        .field("agent", &AI::agent)
        .field("colliders", &AI::colliders);
    own("collisionState", &AI::collisionState);
    c.field("AnimationComponent", &AI::AnimationComponent).field("AnimatorComponent", &AI::AnimatorComponent);
    own("animSpeed", &AI::animSpeed);
    // objectWithAnims may stay empty; on_activate then uses the NPC's own transform, and SpawnNPC
    // leaves out the model yaw routine.
    c.field("recycleNpcObjOnDeath", &AI::recycleNpcObjOnDeath)
        .field("objectWithAnims", &AI::objectWithAnims)
        .field("randomSpawnChance", &AI::randomSpawnChance)
        .field("runSpeed", &AI::runSpeed)
        .field("walkSpeed", &AI::walkSpeed)
        .field("walkAnimSpeed", &AI::walkAnimSpeed)
        .field("runAnimSpeed", &AI::runAnimSpeed);
    // A working value: the routines write it just before TravelToPoint, which passes it on to the
    // agent.
    own("speedAmt", &AI::speedAmt);
    own("lastRunTime", &AI::lastRunTime);
    // Degrees, applied to the model and not to the NPC itself. UpdateModelYaw moves yawAmt from
    // one to the other.
    c.field("idleYaw", &AI::idleYaw).field("movingYaw", &AI::movingYaw);
    own("yawAmt", &AI::yawAmt);
    c.field("factionNum", &AI::factionNum)
        .field("ignoreFriendlyFire", &AI::ignoreFriendlyFire)
        .field("playerAttacked", &AI::playerAttacked)
        .field("attackedTime", &AI::attackedTime)
        .field("myTransform", &AI::myTransform);
    own("upVec", &AI::upVec);
    c.field("huntPlayer", &AI::huntPlayer)
        .field("patrolOnce", &AI::patrolOnce)
        .field("walkOnPatrol", &AI::walkOnPatrol);
    // SpawnNPC fills this from the route once firstWaypoint proves usable.
    own("curWayPoint", &AI::curWayPoint);
    // standWatch outranks the route: with it set, SpawnNPC does not look at the waypoints at all.
    c.field("waypointRoute", &AI::waypointRoute)
        .field("firstWaypoint", &AI::firstWaypoint)
        .field("standWatch", &AI::standWatch)
        .field("followPlayer", &AI::followPlayer)
        .field("followOnUse", &AI::followOnUse)
        .field("leadPlayer", &AI::leadPlayer)
        .field("orderedMove", &AI::orderedMove)
        .field("playerFollow", &AI::playerFollow);
    // This pair belongs to InitializeAnim and makes sense only together.
    own("animInit", &AI::animInit);
    own("animInitialized", &AI::animInitialized);
    own("commandedTime", &AI::commandedTime);
    own("talkedTime", &AI::talkedTime);
    own("countBackwards", &AI::countBackwards);
    c.field("pickNextDestDist", &AI::pickNextDestDist);
    // The post the NPC keeps to. Activation sets it to the current position, and a first waypoint,
    // a stay command or GoToPosition replaces it later.
    own("startPosition", &AI::startPosition);
    own("spawnTime", &AI::spawnTime);
    c.field("vocalVol", &AI::vocalVol)
        .field("stayFx1", &AI::stayFx1)
        .field("stayFx2", &AI::stayFx2)
        .field("followFx1", &AI::followFx1)
        .field("followFx2", &AI::followFx2)
        .field("moveToFx1", &AI::moveToFx1)
        .field("moveToFx2", &AI::moveToFx2)
        .field("jokeFx", &AI::jokeFx)
        .field("jokeFx2", &AI::jokeFx2)
        .field("jokeActivate", &AI::jokeActivate);
    // Holds a start time, not a flag, in spite of its name; CommandNPC adds the clip length to
    // find the end.
    own("jokePlaying", &AI::jokePlaying);
    own("jokeCount", &AI::jokeCount);
    c.field("tauntSnds", &AI::tauntSnds).field("cancelAttackTaunt", &AI::cancelAttackTaunt);
    own("lastTauntTime", &AI::lastTauntTime);
    // tauntChance is held against a fresh random draw on each pass once tauntDelay is over: at 0.3
    // a draw of 0.2 speaks and one of 0.5 stays silent.
    c.field("tauntDelay", &AI::tauntDelay)
        .field("tauntChance", &AI::tauntChance)
        .field("tauntVol", &AI::tauntVol)
        .field("alertSnds", &AI::alertSnds)
        .field("alertVol", &AI::alertVol);
    own("alertTaunt", &AI::alertTaunt);
    // A source set here is kept, as on_activate builds one only where the pointer is null.
    c.field("vocalFx", &AI::vocalFx);
    own("footstepsFx", &AI::footstepsFx);
    c.field("footSteps", &AI::footSteps)
        .field("footStepVol", &AI::footStepVol)
        .field("walkStepTime", &AI::walkStepTime)
        .field("runStepTime", &AI::runStepTime);
    // Written by SetSpeed along with the animation, so the pace of the steps matches the gait.
    own("stepInterval", &AI::stepInterval);
    own("stepTime", &AI::stepTime);
    // The two ranges nest: inside shootRange the NPC stops, turns and fires, between the two it
    // closes in on a visible target, and beyond attackRangeAmt it drops the target. Activation
    // copies attackRange over attackRangeAmt, so tune the former.
    c.field("shootRange", &AI::shootRange)
        .field("attackRange", &AI::attackRange)
        .field("listenRange", &AI::listenRange)
        .field("shotDuration", &AI::shotDuration)
        .field("shootAnimSpeed", &AI::shootAnimSpeed)
        .field("attackRangeAmt", &AI::attackRangeAmt)
        .field("sneakRangeMod", &AI::sneakRangeMod);
    // Degrees to either side of the facing, compared on the level only.
    own("shootAngle", &AI::shootAngle);
    // delayShootTime counts twice in Shoot, once before the shot and once in the pause after it.
    c.field("delayShootTime", &AI::delayShootTime)
        .field("randShotDelay", &AI::randShotDelay)
        .field("eyeHeight", &AI::eyeHeight)
        .field("drawDebugGizmos", &AI::drawDebugGizmos)
        .field("target", &AI::target)
        .field("targetVisible", &AI::targetVisible);
    own("lastVisibleTime", &AI::lastVisibleTime);
    own("targetPos", &AI::targetPos);
    c.field("targetRadius", &AI::targetRadius).field("attackTime", &AI::attackTime);
    // These two are the hand-shakes between the routines. A scene that could set them might stop
    // the NPC from moving or turning.
    own("attackFinished", &AI::attackFinished);
    own("turning", &AI::turning);
    c.field("cancelRotate", &AI::cancelRotate).field("followed", &AI::followed);
    own("targetDistance", &AI::targetDistance);
    own("targetDirection", &AI::targetDirection);
    own("hits", &AI::hits);
    own("sightBlocked", &AI::sightBlocked);
    c.field("playerIsBehind", &AI::playerIsBehind).field("targetEyeHeight", &AI::targetEyeHeight);
    own("pursueTarget", &AI::pursueTarget);
    c.field("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition)
        .field("timeout", &AI::timeout)
        .field("heardPlayer", &AI::heardPlayer)
        .field("heardTarget", &AI::heardTarget)
        .field("damaged", &AI::damaged);
    own("damagedState", &AI::damagedState);
    // searchMask is rebuilt from k_search_layers on every activation, so a scene's value does not
    // last.
    c.field("lastDamageTime", &AI::lastDamageTime)
        .field("searchMask", &AI::searchMask)
        .field("attackHit", &AI::attackHit);

    // Three names lead to wrappers. SpawnNPC needs one to start its routine; the other two take a
    // scene object in place of a point and fill in the remaining arguments, so GoToPosition called
    // this way always sets orderedMove.
    c.op("SpawnNPC", &AI::start_spawn_npc)
        .op("ChangeFaction", &AI::ChangeFaction)
        .op("CommandNPC", &AI::CommandNPC)
        .op("GoToPosition", &AI::go_to_object)
        .op("RotateTowards", &AI::rotate_towards_object);
}

} // namespace fieldops
