#include "npc/npc_weapon.hpp"

#include "host/audio/audio_service.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/character_health.hpp"
#include "host/framework/player_status.hpp"
#include "host/framework/view_ray.hpp"
#include "npc/ai.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace fieldops {
namespace {

constexpr float k_min_aim_length = 1e-5f; // m: an aim point closer than this to the eye has no direction
constexpr float k_near_vertical = 0.99f;  // |aim.y| above which the cone's side axis is taken off world right

// A direction inside the cone of half-angle spread_degrees around aim (a unit vector), uniform over the
// cone's solid angle.
Vec3 strayed(Vec3 aim, float spread_degrees, Random& random) {
    if (spread_degrees <= 0.0f) return aim;
    const float cos_max = std::cos(glm::radians(spread_degrees));
    const float cos_off = random.range(cos_max, 1.0f);
    const float sin_off = std::sqrt(std::max(0.0f, 1.0f - cos_off * cos_off));
    const float around = random.range(0.0f, glm::two_pi<float>());
    const Vec3 side = glm::normalize(glm::cross(aim, std::abs(aim.y) < k_near_vertical ? k_up : k_right));
    const Vec3 other = glm::cross(aim, side);
    return glm::normalize(aim * cos_off + (side * std::cos(around) + other * std::sin(around)) * sin_off);
}

} // namespace

void NpcWeapon::FireShot() {
    const AI* ai = owner().get_component<AI>();
    if (ai == nullptr) return;
    world().trace().shot(owner());
    const Vec3 position = transform().position();
    play_clip_at(world(), fireSound, position);

    const Vec3 eye = position + k_up * ai->eyeHeight;
    const Vec3 to_aim = ai->lastVisibleTargetPosition - eye;
    if (glm::length(to_aim) <= k_min_aim_length) return;
    const Vec3 direction = strayed(glm::normalize(to_aim), spread, world().random());
    const std::optional<Hit> hit = first_hit_past(world(), eye, direction, range, &owner());
    if (!hit || hit->object == nullptr) return;
    if (CharacterHealth* health = hit->object->get_component_in_parent<CharacterHealth>())
        health->apply_damage(DamageInfo{damage, &owner(), false});
    else if (PlayerStatus* player = hit->object->get_component_in_parent<PlayerStatus>()) player->ApplyDamage(damage);
}

} // namespace fieldops
