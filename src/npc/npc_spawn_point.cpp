#include "npc/npc_spawn_point.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "npc/ai.hpp"
#include "npc/waypoint_route.hpp"

#include <algorithm>

namespace fieldops {

void NpcSpawnPoint::describe(ClassInfo<NpcSpawnPoint>& c) {
    c.field("prefab", &NpcSpawnPoint::prefab)
        .field("huntPlayer", &NpcSpawnPoint::huntPlayer)
        .field("waypointRoute", &NpcSpawnPoint::waypointRoute)
        .field("waypointNumber", &NpcSpawnPoint::waypointNumber)
        .field("count", &NpcSpawnPoint::count)
        .field("interval", &NpcSpawnPoint::interval, {.range = ValueRange{.min = 0.0f, .max = 1e6f}})
        .read_only("spawnedNpcs", &NpcSpawnPoint::spawnedNpcs);
}

void NpcSpawnPoint::on_start() {
    began_ = true;
    start_routine("KeepNpcsAlive", KeepNpcsAlive());
}

void NpcSpawnPoint::on_activate() {
    // Switched off and on again: the spawning goes on. The first start waits for the scene's first frame,
    // when everything a new NPC looks for at its activation is there.
    if (began_) start_routine("KeepNpcsAlive", KeepNpcsAlive());
}

std::size_t NpcSpawnPoint::alive() const {
    return static_cast<std::size_t>(std::count_if(spawnedNpcs.begin(), spawnedNpcs.end(), [](const AI* npc) {
        return npc != nullptr && !npc->owner().destroy_pending();
    }));
}

Routine NpcSpawnPoint::KeepNpcsAlive() {
    for (;;) {
        if (alive() < static_cast<std::size_t>(std::max(count, 0))) spawn();
        co_await wait(interval); // 0: every frame
    }
}

void NpcSpawnPoint::spawn() {
    SceneObject& copy = world().instantiate(need(prefab), transform().position(), transform().rotation());
    AI* npc = copy.get_component<AI>();
    if (npc == nullptr) return;
    spawnedNpcs.push_back(npc);
    npc->npcSpawnPoint = this;
    if (huntPlayer) npc->huntPlayer = true;
    npc->spawned = true;
    npc->waypointRoute = waypointRoute;
    npc->walkOnPatrol = false;
    npc->standWatch = false;
    npc->firstWaypoint = waypointNumber;
    // Its activation inside the copy took it for a placed NPC and started the spawn already.
    npc->stop_all_routines();
    npc->start_routine("SpawnNPC", npc->SpawnNPC());

    const Transform* goal = nullptr;
    if (huntPlayer) goal = npc->playerTransform;
    else if (waypointRoute != nullptr && waypointNumber >= 1 &&
             static_cast<std::size_t>(waypointNumber) <= waypointRoute->wayPoints.size())
        goal = waypointRoute->wayPoints[static_cast<std::size_t>(waypointNumber) - 1];
    if (goal != nullptr) npc->GoToPosition(goal->position(), true);
}

} // namespace fieldops
