// The cost of a level full of NPCs: whole frames (navigation, physics, perception, combat, patrol, the health
// bars) of a level built as scene text from the bundled prefabs, with NPCs watching, patrolling, fighting each
// other and the player, and following the player. Every allocation of the program is counted: a steady-state
// NPC frame must make none, or the program fails.

#include "app/command_line.hpp"
#include "app/registration.hpp"
#include "counting_allocator.hpp"
#include "host/anim/anim_library.hpp"
#include "host/audio/audio_service.hpp"
#include "host/audio/clip_lengths.hpp"
#include "host/core/content.hpp"
#include "host/core/scene_loader.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/input/scripted_input.hpp"
#include "host/nav/recast_navigation.hpp"
#include "host/physics/bullet_physics.hpp"
#include "npc/ai.hpp"
#include "npc/faction_registry.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 1.0 / 60.0;    // s: the headless fixed step
constexpr int kWarmUpFrames = 600;           // 10 s x 60: spawned, alerted, engaged and caught up with the player
constexpr float kUnkillable = 1e9f;          // hit points: nobody dies while the frames are timed
constexpr float kNpcSpacing = 2.0f;          // m between NPCs standing in a row
constexpr float kFollowerAttackRange = 1.0f; // m: followers keep following instead of joining a fight
constexpr float kPatrolLeg = 12.0f;          // m between a route's two waypoints
constexpr float kFloorSize = 240.0f;         // m: the square level

// How many NPCs of each kind the level holds. Every group stands in its own part of the level, out of the
// others' ranges (22 m), except the player's attackers, who face the player and the followers behind it.
struct NpcMix {
    int watching;   // hostile guards at their posts, nobody in range
    int patrolling; // hostile guards walking a route there and back
    int fighting;   // pairs of a friendly and a hostile NPC 10 m apart
    int attackers;  // hostile NPCs 12 m in front of the player
    int following;  // friendly NPCs commanded to follow the player
    int total() const { return watching + patrolling + fighting * 2 + attackers + following; }
};
constexpr NpcMix kSmallLevel{.watching = 6, .patrolling = 6, .fighting = 4, .attackers = 2, .following = 3};
constexpr NpcMix kLargeLevel{.watching = 25, .patrolling = 25, .fighting = 15, .attackers = 5, .following = 15};

std::string vec(float x, float y, float z) {
    return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
}

std::string npc(const std::string& id, const char* prefab, float x, float z, float yaw, const std::string& ai) {
    const std::string health = R"({ "type": "CharacterHealth", "hitPoints": )" + std::to_string(kUnkillable) + " }";
    return R"(, { "id": ")" + id + R"(", "prefab": ")" + prefab + R"(", "position": )" + vec(x, 0.0f, z) +
           R"(, "rotation": )" + vec(0.0f, yaw, 0.0f) + R"(, "components": [ { "type": "AI")" +
           (ai.empty() ? "" : ", " + ai) + " }, " + health + " ] }\n";
}

// x of the i-th of n NPCs in a row centred on centre_x.
float in_row(int i, int n, float centre_x) { return centre_x + (static_cast<float>(i) - (n - 1) / 2.0f) * kNpcSpacing; }

std::string npc_level(const NpcMix& mix) {
    std::string s = R"({ "settings": { "navmesh": { "agentRadius": 0.4, "agentHeight": 1.8 } }, "objects": [
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": )" +
                    vec(kFloorSize, 1.0f, kFloorSize) + R"( } ] },
        { "id": "Crate1", "position": [70, 1, 6], "components": [ { "type": "Collider", "size": [2, 2, 2] } ] },
        { "id": "Crate2", "position": [-4, 1, 8], "components": [ { "type": "Collider", "size": [1, 2, 1] } ] },
        { "id": "NPC Manager", "components": [ { "type": "FactionRegistry" } ] },
        { "id": "player", "prefab": "player", "position": [0, 0.92, 0],
          "components": [ { "type": "PlayerStatus", "hitPoints": )" +
                    std::to_string(kUnkillable) + R"( } ] },
        { "id": "wpA", "position": [-20, 0, 80] }, { "id": "wpB", "position": )" +
                    vec(-20.0f, 0.0f, 80.0f + kPatrolLeg) + R"( },
        { "id": "route", "components": [ { "type": "WaypointRoute", "wayPoints": ["@wpA", "@wpB"] } ] }
)";
    for (int i = 0; i < mix.watching; ++i)
        s += npc("watch" + std::to_string(i), "hostile_soldier", in_row(i % 10, 10, -80.0f), -60.0f + (i / 10) * 4.0f,
                 static_cast<float>(i * 37 % 360), "");
    for (int i = 0; i < mix.patrolling; ++i)
        s += npc("patrol" + std::to_string(i), "hostile_soldier", in_row(i, mix.patrolling, -20.0f),
                 80.0f + (i % 2) * kPatrolLeg, 0.0f,
                 R"("standWatch": false, "waypointRoute": "@route/WaypointRoute", "firstWaypoint": )" +
                     std::to_string(1 + i % 2));
    for (int i = 0; i < mix.fighting; ++i) {
        s += npc("ally" + std::to_string(i), "friendly_soldier", in_row(i, mix.fighting, 70.0f), 0.0f, 0.0f,
                 R"("followOnUse": false)");
        s += npc("enemy" + std::to_string(i), "hostile_soldier", in_row(i, mix.fighting, 70.0f), 10.0f, 180.0f, "");
    }
    for (int i = 0; i < mix.attackers; ++i)
        s += npc("attacker" + std::to_string(i), "hostile_soldier", in_row(i, mix.attackers, 0.0f), 12.0f, 180.0f, "");
    for (int i = 0; i < mix.following; ++i)
        s += npc("follower" + std::to_string(i), "friendly_soldier", in_row(i % 5, 5, 0.0f), -4.0f - (i / 5) * 2.0f,
                 0.0f, R"("followPlayer": true, "attackRange": )" + std::to_string(kFollowerAttackRange));
    return s + "] }";
}

// Sound without a device: voices "play" for their clip's length in game time, kept in a fixed table, so the
// sound side of the frame costs nothing the NPCs' own code does not.
class QuietAudio final : public AudioService {
public:
    explicit QuietAudio(World& world) : world_(&world), lengths_(world.content().dir() / "sounds", world.log()) {}

    float listener_volume() const override { return 1.0f; }
    void set_listener_volume(float) override {}
    void play_clip_at(const SoundRef&, Vec3, float) override {}
    float clip_length(const SoundRef& clip) override { return lengths_.length(clip); }
    VoiceId start_voice(const SoundRef& clip, std::string_view, Vec3, const VoiceSettings& settings) override {
        if (clip.empty()) return 0;
        const VoiceId voice = next_++;
        const double length = settings.loop ? std::numeric_limits<double>::infinity() : lengths_.length(clip);
        ends_[voice % kVoices] = world_->clock().game_time() + length;
        return voice;
    }
    void stop_voice(VoiceId voice) override { ends_[voice % kVoices] = 0.0; }
    bool voice_playing(VoiceId voice) const override {
        return voice != 0 && world_->clock().game_time() < ends_[voice % kVoices];
    }
    void move_voice(VoiceId, Vec3) override {}

private:
    static constexpr std::size_t kVoices = 4096; // far more than ever sound at once
    World* world_;
    ClipLengths lengths_;
    std::array<double, kVoices> ends_{};
    VoiceId next_ = 1;
};

struct NpcWorld {
    Content content;
    World world;
    BulletPhysics physics{world};
    RecastNavigation nav{world, std::filesystem::temp_directory_path() / "fieldops-npc-bench"};
    AnimLibrary anims{world.content().dir()};
    QuietAudio audio{world};
    ScriptedInput input{world, InputScript{}};
    ServiceHandle input_installed = world.install<InputLayer>(input);
    ServiceHandle physics_installed = world.install<PhysicsService>(physics);
    ServiceHandle nav_installed = world.install<NavigationService>(nav);
    ServiceHandle anims_installed = world.install<AnimLibrary>(anims);
    ServiceHandle audio_installed = world.install<AudioService>(audio);
    std::string error;

    explicit NpcWorld(Content c) : content(std::move(c)), world(game_registry(), content) {}
    ~NpcWorld() { world.end_scene(); }
    NpcWorld(const NpcWorld&) = delete;
    NpcWorld& operator=(const NpcWorld&) = delete;

    bool load(const NpcMix& mix) {
        SceneLoader loader(world);
        LoadResult r = loader.load_text(npc_level(mix), "npc_bench.json", "npc_bench", -1);
        if (!r.scene) {
            error = r.problems.empty() ? "the level did not load" : r.problems.front().text;
            return false;
        }
        world.start_scene(std::move(r.scene));
        for (int i = 0; i < kWarmUpFrames; ++i) world.step(kFrameStep);
        return true;
    }
};

// What the NPCs are doing, counted over the roll once the frames are timed.
struct States {
    int fighting = 0, patrolling = 0, following = 0, watching = 0, on_roll = 0;
};
States states_of(const World& world) {
    States s;
    const SceneObject* manager = world.find("NPC Manager");
    const FactionRegistry* roll = manager == nullptr ? nullptr : manager->get_component<FactionRegistry>();
    if (roll == nullptr) return s;
    for (const AI* ai : roll->Npcs) {
        if (ai == nullptr) continue;
        ++s.on_roll;
        if (ai->target != nullptr && !ai->followPlayer) ++s.fighting;
        else if (ai->followPlayer) ++s.following;
        else if (ai->waypointRoute != nullptr && !ai->standWatch) ++s.patrolling;
        else ++s.watching;
    }
    return s;
}

// Arg: 0 the small level (25 NPCs), 1 the large one (100).
void BM_NpcFrame(benchmark::State& state) {
    const NpcMix& mix = state.range(0) == 0 ? kSmallLevel : kLargeLevel;
    std::string error;
    std::optional<Content> content = Content::open(default_content_dir(), error);
    if (!content) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto bench = std::make_unique<NpcWorld>(std::move(*content));
    if (!bench->load(mix)) {
        state.SkipWithError(bench->error.c_str());
        return;
    }

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench->world.step(kFrameStep);
    if (!allocations.check(state, "allocs_per_frame")) return;

    const States s = states_of(bench->world);
    state.SetLabel(std::to_string(mix.total()) + " NPCs");
    state.counters["npcs"] = s.on_roll;
    state.counters["fighting"] = s.fighting;
    state.counters["patrolling"] = s.patrolling;
    state.counters["following"] = s.following;
    state.counters["watching"] = s.watching;
    if (s.on_roll != mix.total()) state.SkipWithError("not every NPC is on the roll");
}
BENCHMARK(BM_NpcFrame)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench_support::run_benchmarks(argc, argv); }
