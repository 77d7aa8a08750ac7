// The player's follow and stay commands, the joke, ordered moves and the faction change.
#include "host/audio/audio_service.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "npc/ai.hpp"

namespace fieldops {

using namespace ai_tuning;

// One key press feeds two things: the follow or stay toggle, limited by k_command_interval, and
// the joke counter, which is not. Quick repeated presses therefore skip the toggle and still count
// toward the joke.
void AI::CommandNPC() {
    const float t = now();
    const bool commandable = factionNum == 1 && followOnUse;

    if (commandable && t > commandedTime + k_command_interval) {
        orderedMove = false;
        cancelRotate = false;
        commandedTime = t;
        if (attackFinished && !turning)
            turn_towards(need(playerTransform).position(), k_command_turn_speed, k_turn_time, false);

        const SoundRef* first = &followFx1;
        const SoundRef* second = &followFx2;
        // Tests the state before the toggle: an NPC that was following is now told to stay.
        if (followPlayer) {
            first = &stayFx1;
            second = &stayFx2;
            startPosition = position(); // the new post
            followPlayer = false;
        } else {
            followPlayer = true;
        }

        // A joke begun at 40 with a 3 second clip mutes the replies up to 43.
        const bool joke_playing = jokeFx && !(jokePlaying + clip_length(jokeFx) < t);
        if ((*first || *second) && !joke_playing) {
            const SoundRef& reply = world().random().value() > k_even_chance ? *first : *second;
            if (reply) play_voice(reply, vocalVol);
        }
    }

    if (jokeFx && commandable) {
        if (jokeCount == 0) talkedTime = t;
        if (t < talkedTime + k_joke_press_interval) {
            talkedTime = t;
            ++jokeCount;
            // With jokeActivate 3, three quick presses return here and the fourth tells the joke.
            // A press that comes too late sets the count back to 0.
            if (jokeCount <= jokeActivate) return;
            const bool second = jokeFx2 && world().random().value() > k_even_chance;
            play_voice(second ? jokeFx2 : jokeFx, vocalVol);
            jokePlaying = t;
            jokeCount = 0;
        } else {
            jokeCount = 0;
        }
    }
}

// Moves the post rather than the agent, and raises cancelRotate so that a running RotateTowards
// lets go.
void AI::GoToPosition(Vec3 position, bool runToPos) {
    startPosition = position;
    orderedMove = runToPos;
    cancelRotate = true;
}

void AI::go_to_object(SceneObject* point) { GoToPosition(need(point).transform().position(), true); }

void AI::rotate_towards_object(SceneObject* point) {
    turn_towards(need(point).transform().position(), k_command_turn_speed, k_turn_time, false);
}

// A null target also makes a running AttackTarget end at its next check.
void AI::ChangeFaction(std::int32_t factionChange) {
    target = nullptr;
    factionNum = factionChange;
}

} // namespace fieldops
