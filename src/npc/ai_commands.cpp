// The player's follow and stay commands, the joke, ordered moves and the faction change.
#include "host/audio/audio_service.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "npc/ai.hpp"

namespace fieldops {

using namespace ai_tuning;

void AI::GoToPosition(Vec3 position, bool runToPos) {
    startPosition = position;
    orderedMove = runToPos;
    cancelRotate = true;
}

void AI::go_to_object(SceneObject* point) { GoToPosition(need(point).transform().position(), true); }

void AI::ChangeFaction(std::int32_t factionChange) {
    target = nullptr;
    factionNum = factionChange;
}

} // namespace fieldops
