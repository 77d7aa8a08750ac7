/*
 * Sends one NPC to a point when a tagged object stays in the zone, and turns it toward the player
 * on arrival. The trigger gives the order and sets ordered_; until then update does nothing, and
 * afterwards it measures the distance to the goal on each call.
 */
#include "npc/move_order_zone.hpp"

#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "npc/ai.hpp"

namespace fieldops {

void MoveOrderZone::describe(ClassInfo<MoveOrderZone>& c) {
    c.field("npc", &MoveOrderZone::npc)
        .field("point", &MoveOrderZone::point)
        .field("tag", &MoveOrderZone::tag)
        .field("run", &MoveOrderZone::run)
        .field("clips", &MoveOrderZone::clips);
}

void MoveOrderZone::on_trigger_stay(Component& other) {
    if (ordered_ || !other.owner().compare_tag(tag)) return;
    AI& ordered = need(npc);
    // ordered_ stays false here, so the order is tried again for as long as the object remains
    // inside.
    if (!ordered.enabled() || ordered.followed) return;
    ordered.GoToPosition(need(point).transform().position(), run);
    if (!clips.empty()) {
        const SoundRef& line =
            clips[static_cast<std::size_t>(world().random().range(0, static_cast<int>(clips.size())))];
        if (ordered.vocalFx != nullptr) ordered.vocalFx->play_one_shot(line);
        else play_clip_at(world(), line, ordered.transform().position());
    }
    ordered.followed = true;
    ordered_ = true;
}

void MoveOrderZone::update() {
    if (!ordered_) return;
    AI& ordered = need(npc);
    const Vec3 goal = need(point).transform().position();
    if (glm::distance(ordered.transform().position(), goal) > ordered.pickNextDestDist) return;
    ordered.cancelRotate = false;
    const Vec3 player = ordered.need(ordered.playerTransform).position();
    // The arrival's turn toward the player is a command's turn.
    ordered.stop_routines("RotateTowards");
    ordered.start_routine(
        "RotateTowards", ordered.RotateTowards(player, ai_tuning::k_command_turn_speed, ai_tuning::k_turn_time, false));
    ordered.followed = false;
    ordered_ = false;
    set_enabled(false);
}

} // namespace fieldops
