#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/player_status.hpp"
#include "host/physics/physics_service.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace fieldops {

class ActiveWeapon;
class CameraControl;
class CharacterHealth;
class ClipPlayer;
class Collider;
class FactionRegistry;
class NavAgent;
class NpcSpawnPoint;
class NpcWeapon;
class PlayerMotor;
class SoundSource;
class StateMachine;
class WaypointRoute;
class WeaponInventory;

// A ray-cast hit kept by a component: the game fills it, a scene never sets it. Watches print the collider.
template <> struct FieldTraits<Hit> {
    static constexpr bool refers = true;
    static constexpr const char* type_name = "a ray-cast hit";
    static void read(Hit& out, const JsonAt& at, LoadContext& ctx);
    static void print(const Hit& v, std::string& out);
    static void clone(Hit& dst, const Hit& src, const CloneMap& map);
    static void forget(Hit& v, const DyingSet& dying);
    static float* float_part(Hit&, char) { return nullptr; }
};

// Numbers the NPC's behaviour is tuned by.
namespace ai_tuning {
inline constexpr const char* k_npc_manager_name = "NPC Manager";
inline constexpr const char* k_anim_state_param = "AnimState";
inline constexpr const char* k_attack_trigger = "Attack";
inline constexpr std::int32_t k_anim_idle = 0;
inline constexpr std::int32_t k_anim_walk = 1;
inline constexpr std::int32_t k_anim_run = 2;
inline constexpr std::int32_t k_anim_attack = 3;
inline constexpr std::initializer_list<int> k_search_layers = {0, 10, 11, 13, 20}; // mask 1059841
inline constexpr float k_never_attacked = -16.0f;                                  // game time of a hit long ago, s
inline constexpr float k_source_max_distance = 10.0f; // m, the voice and footsteps fade out by it
inline constexpr float k_spawn_delay = 0.1f;          // s before the NPC looks for the mesh
inline constexpr float k_agent_acceleration = 60.0f;  // m/s^2
inline constexpr std::int32_t k_hunter_faction = 2;
inline constexpr float k_hunt_range = 2048.0f;          // m: the whole level
inline constexpr float k_chest_height_fraction = 0.25f; // of the player's capsule height
inline constexpr float k_standing_step_interval = -1.0f;
inline constexpr float k_pass_wait = 0.3f;           // s between passes of a looping routine
inline constexpr float k_grace_after_spawn = 1.0f;   // s in which perception changes nothing
inline constexpr float k_alert_time = 6.0f;          // s a hit, sighting or sound keeps the NPC alerted
inline constexpr float k_hit_range_factor = 6.0f;    // attackRange x this while alerted by a hit
inline constexpr float k_drop_deafness = 2.5f;       // s after the player let go of a carried object
inline constexpr float k_shot_heard_for = 2.0f;      // s a shot stays audible
inline constexpr float k_lean_distance = 2.0f;       // m: closer than this the lean is not targeted
inline constexpr float k_lean_threshold = 0.1f;      // |leanAmt| that counts as leaning
inline constexpr float k_behind_dot = -0.45f;        // facing . direction below it: behind the NPC
inline constexpr float k_min_direction = 1e-5f;      // m: shorter has no direction
inline constexpr float k_level_settle_time = 1.0f;   // s after a load before an attack pass runs
inline constexpr float k_attack_hold = 2.0f;         // s a shot keeps the NPC attacking
inline constexpr float k_attack_turn_speed = 20.0f;  // fraction per s of the attack's turn
inline constexpr float k_command_turn_speed = 10.0f; // fraction per s of a command's turn
inline constexpr float k_turn_time = 2.0f;           // s a turn lasts at most
inline constexpr float k_shot_pause_spread = 0.75f;  // s of random extra pause after a shot
inline constexpr float k_min_angle_lengths = 1e-15f; // product of lengths below which the angle is 0
inline constexpr float k_model_yaw_rate = 180.0f;    // degrees per s
inline constexpr float k_catch_up_factor = 2.0f;     // x pickNextDestDist: farther, the follower runs
inline constexpr float k_walk_after_run = 2.0f;      // s of not needing to run before walking again
inline constexpr float k_command_interval = 0.5f;    // s between accepted follow/stay presses
inline constexpr float k_joke_press_interval = 0.5f; // s within which presses count toward a joke
inline constexpr float k_voice_pitch_min = 0.94f;
inline constexpr float k_voice_pitch_max = 1.0f;
inline constexpr float k_even_chance = 0.5f;
inline constexpr float k_walk_turn_rate = 120.0f;      // degrees per s of turning toward where it walks
inline constexpr float k_facing_min_speed = 0.1f;      // m/s below which it keeps its facing
inline constexpr float k_debug_sphere_radius = 0.2f;   // m
inline constexpr float k_debug_facing_distance = 0.6f; // m ahead of the NPC
// Hits a look along the line of sight keeps, nearest first: the look stops at the first that is not on the NPC
// itself, and an NPC is a handful of colliders.
inline constexpr std::size_t k_sight_hits = 16;
} // namespace ai_tuning

// The non-player character: it spawns onto the navigation mesh, stands watch at its post or patrols a route,
// sees and hears its enemies, fights them, hunts the player, and follows the player's commands. Everything it
// does runs in timed routines on itself; exactly one behaviour loop (StandWatch, Patrol or AttackTarget in hunt
// mode) runs at a time beside the footstep and model-yaw routines.
//
// Fields are in the order the content knows them. Those marked "read-only" are the component's own state:
// watched and copied, never set by a scene.
class AI final : public Component, public DamageListener, public CommandTarget {
public:
    bool spawned = false;
    SceneObject* playerObj = nullptr;
    Transform* playerTransform = nullptr;
    SceneObject* NPCMgrObj = nullptr;
    SceneObject* weaponObj = nullptr; // carried for the content
    PlayerMotor* playerMotor = nullptr;
    NpcWeapon* npcWeapon = nullptr;
    WeaponInventory* weaponInventory = nullptr;
    ActiveWeapon* activeWeapon = nullptr;             // read-only
    CharacterHealth* targetCharacterHealth = nullptr; // carried for the content
    CharacterHealth* characterHealth = nullptr;
    NpcSpawnPoint* npcSpawnPoint = nullptr;
    FactionRegistry* factionRegistry = nullptr;
    AI* TargetAIComponent = nullptr;
    NavAgent* agent = nullptr;
    std::vector<Collider*> colliders;
    bool collisionState = false;              // read-only
    ClipPlayer* AnimationComponent = nullptr; // carried for the content
    StateMachine* AnimatorComponent = nullptr;
    float animSpeed = 0.0f;            // read-only; carried for the content
    bool recycleNpcObjOnDeath = false; // carried for the content
    Transform* objectWithAnims = nullptr;
    float randomSpawnChance = 1.0f;
    float runSpeed = 6.0f;
    float walkSpeed = 1.0f;
    float walkAnimSpeed = 1.0f; // carried for the content
    float runAnimSpeed = 1.0f;  // carried for the content
    float speedAmt = 1.0f;      // read-only
    float lastRunTime = 0.0f;   // read-only
    float idleYaw = 0.0f;       // degrees
    float movingYaw = 0.0f;     // degrees
    float yawAmt = 0.0f;        // read-only; degrees
    std::int32_t factionNum = 1;
    bool ignoreFriendlyFire = false;
    bool playerAttacked = false;
    float attackedTime = -16.0f;
    Transform* myTransform = nullptr;
    Vec3 upVec{0.0f}; // read-only
    bool huntPlayer = false;
    bool patrolOnce = false;
    bool walkOnPatrol = true;
    Transform* curWayPoint = nullptr; // read-only
    WaypointRoute* waypointRoute = nullptr;
    std::int32_t firstWaypoint = 1; // 1-based
    bool standWatch = false;
    bool followPlayer = false;
    bool followOnUse = false;
    bool leadPlayer = false;
    bool orderedMove = false;
    bool playerFollow = false;    // carried for the content
    bool animInit = false;        // read-only
    bool animInitialized = false; // read-only
    float commandedTime = 0.0f;   // read-only
    float talkedTime = 0.0f;      // read-only
    bool countBackwards = false;  // read-only
    float pickNextDestDist = 2.5f;
    Vec3 startPosition{0.0f}; // read-only
    float spawnTime = 0.0f;   // read-only
    float vocalVol = 0.7f;
    SoundRef stayFx1;
    SoundRef stayFx2;
    SoundRef followFx1;
    SoundRef followFx2;
    SoundRef moveToFx1;
    SoundRef moveToFx2;
    SoundRef jokeFx;
    SoundRef jokeFx2;
    std::int32_t jokeActivate = 33;
    float jokePlaying = 0.0f;   // read-only
    std::int32_t jokeCount = 0; // read-only
    std::vector<SoundRef> tauntSnds;
    bool cancelAttackTaunt = false;
    float lastTauntTime = 0.0f; // read-only
    float tauntDelay = 2.0f;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    std::vector<SoundRef> alertSnds;
    float alertVol = 0.7f;
    bool alertTaunt = false; // read-only
    SoundSource* vocalFx = nullptr;
    SoundSource* footstepsFx = nullptr; // read-only
    std::vector<SoundRef> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1.0f;
    float runStepTime = 1.0f;
    float stepInterval = 0.0f; // read-only; -1 while standing
    float stepTime = 0.0f;     // read-only; carried for the content
    float shootRange = 15.0f;
    float attackRange = 30.0f;
    float listenRange = 30.0f;
    float shotDuration = 0.0f;
    float shootAnimSpeed = 1.0f; // carried for the content
    float attackRangeAmt = 30.0f;
    float sneakRangeMod = 0.4f;
    float shootAngle = 3.0f; // read-only; degrees
    float delayShootTime = 0.35f;
    float randShotDelay = 0.75f; // carried for the content
    float eyeHeight = 0.4f;
    bool drawDebugGizmos = false;
    Transform* target = nullptr;
    bool targetVisible = false;
    float lastVisibleTime = 0.0f; // read-only; carried for the content
    Vec3 targetPos{0.0f};         // read-only
    float targetRadius = 0.0f;    // carried for the content
    float attackTime = -16.0f;
    bool attackFinished = true; // read-only
    bool turning = false;       // read-only
    bool cancelRotate = false;
    bool followed = false;
    float targetDistance = 0.0f; // read-only
    Vec3 targetDirection{0.0f};  // read-only
    std::vector<Hit> hits;       // read-only
    bool sightBlocked = false;   // read-only
    bool playerIsBehind = false;
    float targetEyeHeight = 0.0f;
    bool pursueTarget = false; // read-only
    Vec3 lastVisibleTargetPosition{0.0f};
    float timeout = 0.0f;
    bool heardPlayer = false;
    bool heardTarget = false;
    bool damaged = false;
    bool damagedState = false;   // read-only; carried for the content
    float lastDamageTime = 0.0f; // carried for the content
    LayerMask searchMask;
    Hit attackHit;

    static void describe(ClassInfo<AI>& c);

    // Operations the content calls.
    void start_spawn_npc(); // "SpawnNPC": starts the spawn routine
    void ChangeFaction(std::int32_t factionChange);
    void CommandNPC();
    void GoToPosition(Vec3 position, bool runToPos);
    void go_to_object(SceneObject* point);          // "GoToPosition" from data: runs to the object's position
    void rotate_towards_object(SceneObject* point); // "RotateTowards" from data: a command's turn toward it

    // What its CharacterHealth tells it: each hit, and the death (npc_health.cpp).
    void on_damaged(const DamageInfo& hit, bool provoked) override;
    void on_killed(const DamageInfo& hit) override;

    // The player's use action: a friendly NPC that follows on use takes it as CommandNPC.
    bool takes_commands() const override { return active_and_enabled() && factionNum == 1 && followOnUse; }
    void command() override { CommandNPC(); }

    // Routines the framework starts on the NPC (a spawner, a move-order zone).
    Routine SpawnNPC();
    Routine RotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking);

    // Movement primitives shared by the routines.
    void TravelToPoint(Vec3 position);
    void SetSpeed(float speed);
    void InitializeAnim();

    // The next waypoint after the one at index curWaypointNumber, walking the route back and forth.
    Transform* PickNextWaypoint(Transform* currentWaypoint, std::int32_t curWaypointNumber);
    void CanSeeTarget();
    void SearchTarget(Vec3 position);

protected:
    void on_activate() override;
    void on_start() override;
    void update() override;
    void on_debug_draw() override;

private:
    // Perception's view of the current target.
    enum class TargetKind { None, Player, LeanObject, Npc, Other };
    TargetKind target_kind() const;
    bool target_npc_enabled() const;
    bool targets_player() const; // the player's transform or its lean object

    Routine StandWatch();
    Routine Patrol();
    Routine AttackTarget();
    Routine Shoot();
    Routine UpdateModelYaw();
    Routine PlayFootSteps();

    // Steps the watch and patrol passes share.
    void update_range();
    void switch_off_player_collisions();
    bool target_perceived() const;
    void look_for_hostiles();
    void stop_moving();
    void follow_player(bool initialize_anim);
    // Start a RotateTowards the NPC's own way: only while not turning, after stopping any other.
    void turn_towards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking);

    CameraControl* camera_control() const;
    void set_anim_state(std::int32_t state);
    void play_voice(const SoundRef& clip, float volume);
    void play_random_voice(const std::vector<SoundRef>& clips, float volume);
    void stop_agent();
    Vec3 position() const;
    Vec3 eye_point() const;
    Vec3 aim_point_of(const Transform& t) const;
    float player_chest_height() const; // a quarter of the capsule's height
    Vec3 lean_position() const;        // of the player's lean object
    float clip_length(const SoundRef& clip) const;
    bool loaded_long_enough() const;
};

} // namespace fieldops
