#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

#include <cstdint>
#include <vector>

namespace fieldops {

class AI;
class WaypointRoute;

// Brings NPCs into the level from a prefab at its own place and keeps `count` of them alive: the first at
// its start, then one more every `interval` seconds while fewer are alive. A new NPC either hunts the
// player or runs to waypoint `waypointNumber` (1-based) of the route and patrols it from there.
class NpcSpawnPoint final : public Component {
public:
    static constexpr float k_default_interval = 5.0f; // s

    SceneObject* prefab = nullptr; // "prefab:name"
    bool huntPlayer = false;
    WaypointRoute* waypointRoute = nullptr;
    std::int32_t waypointNumber = 1; // 1-based
    std::int32_t count = 1;          // NPCs kept alive
    float interval = k_default_interval;
    std::vector<AI*> spawnedNpcs; // alive, in spawn order; read-only

    // Takes a dead NPC off the spawner's list, so that another takes its place.
    void remove_npc(const AI& npc) {
        std::erase_if(spawnedNpcs, [&npc](const AI* entry) { return entry == nullptr || entry == &npc; });
    }
    std::size_t alive() const;

    static void describe(ClassInfo<NpcSpawnPoint>& c);

protected:
    void on_start() override;
    void on_activate() override;

private:
    Routine KeepNpcsAlive();
    void spawn();

    bool began_ = false; // the spawning started with the scene's first frame
};

} // namespace fieldops
