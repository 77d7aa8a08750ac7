#include "host/physics/capsule_controller.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/physics/physics_service.hpp"

#include <algorithm>
#include <cmath>

namespace fieldops {

namespace {

constexpr float k_tiny = 1e-5f;
constexpr int k_slides = 4; // enough for a corner of two walls and a floor
// Past this a capsule or a step is a typing slip, as it is for a collider.
constexpr float k_max_extent = 1.0e4f;     // m, the radius, height or step height
constexpr float k_max_slope_limit = 90.0f; // degrees: a wall
const FieldCheck k_positive_extent{.range =
                                       ValueRange{.min = 0.0f, .max = k_max_extent, .low = ValueRange::Low::Above}};
const FieldCheck k_step{.range = ValueRange{.min = 0.0f, .max = k_max_extent}};
const FieldCheck k_slope{.range = ValueRange{.min = 0.0f, .max = k_max_slope_limit}};

Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }

} // namespace

void CapsuleController::describe(ClassInfo<CapsuleController>& c) {
    c.field("radius", &CapsuleController::radius, k_positive_extent)
        .field("height", &CapsuleController::height, k_positive_extent)
        .field("stepHeight", &CapsuleController::stepHeight, k_step)
        .field("slopeLimit", &CapsuleController::slopeLimit, k_slope);
}

MoveContacts CapsuleController::move(Vec3 motion) {
    Transform& t = transform();
    PhysicsService* physics = world().service<PhysicsService>();
    if (!std::isfinite(glm::dot(motion, motion))) return contacts_;
    if (physics == nullptr) {
        t.translate(motion);
        contacts_ = {};
        ground_normal_ = k_up;
        return contacts_;
    }
    const bool was_grounded = contacts_.below;
    const float min_ground_y = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
    const float step = std::max(stepHeight, 0.0f);
    const Vec3 across = flat(motion);

    // 1. Out of anything the capsule was put into (a door closing on it, a teleport).
    Vec3 start = t.position();
    start += physics->capsule_push_out(owner(), {start, radius, height});
    const float start_feet = start.y - height / 2.0f;

    struct Outcome {
        Vec3 center;
        MoveContacts touched;
        Vec3 ground{k_up};
        bool step_failed = false;
    };

    auto attempt = [&](bool stepping) {
        Outcome out{start, {}, k_up, false};
        Capsule capsule{start, radius, height};
        // Sweeps the capsule along d as far as it goes, keeping the skin; the surface it stopped at, if any.
        auto advance = [&](Vec3 d) -> std::optional<Hit> {
            const float len = glm::length(d);
            if (len <= k_tiny) return std::nullopt;
            std::optional<Hit> hit = physics->sweep_capsule(owner(), capsule, d);
            capsule.center += hit ? d / len * std::max(hit->distance - k_skin, 0.0f) : d;
            return hit;
        };
        auto walkable = [&](Vec3 normal) { return normal.y >= min_ground_y - k_tiny; };
        // A capsule meets an edge with the rounded normal of its own end; what it stands on is the surface
        // just beyond the edge, found by a thin probe, when that is no higher than a step above the feet.
        auto ground_under = [&](const Hit& hit) -> std::optional<Vec3> {
            if (walkable(hit.normal)) return hit.normal;
            if (hit.point.y > start_feet + step + 2.0f * k_skin) return std::nullopt;
            Vec3 inward = flat(hit.point - capsule.center);
            if (glm::length(inward) <= k_tiny) return std::nullopt;
            inward = glm::normalize(inward) * (2.0f * k_skin);
            const Capsule probe{hit.point + inward + Vec3(0.0f, 5.0f * k_skin, 0.0f), k_tiny * 100.0f, 0.0f};
            const std::optional<Hit> below = physics->sweep_capsule(owner(), probe, Vec3(0.0f, -10.0f * k_skin, 0.0f));
            if (below && walkable(below->normal)) return below->normal;
            return std::nullopt;
        };

        // 2. Up: a jump, and the step height when walking, so that a low ledge is passed above.
        const float wanted_rise = std::max(motion.y, 0.0f) + (stepping ? step + k_skin : 0.0f);
        if (advance(Vec3(0.0f, wanted_rise, 0.0f))) out.touched.above = true;
        const float step_rise = std::max(capsule.center.y - start.y - std::max(motion.y, 0.0f), 0.0f);

        // 3. Across, sliding along what it meets: up a walkable slope, along a wall.
        Vec3 remaining = across;
        for (int i = 0; i < k_slides && glm::length(remaining) > k_tiny; ++i) {
            const Vec3 from = capsule.center;
            const std::optional<Hit> hit = advance(remaining);
            if (!hit) break;
            remaining -= capsule.center - from;
            Vec3 n = hit->normal;
            if (!walkable(n)) {
                out.touched.sides = true;
                n = flat(n);
                if (glm::length(n) <= k_tiny) break;
                n = glm::normalize(n);
            }
            remaining -= n * glm::dot(remaining, n);
            // Never slide back against the wanted direction (the corner jitter).
            if (glm::dot(flat(remaining), across) <= 0.0f) break;
        }

        // 4. Down: the fall, what the step raised, and while grounded a step's height more to keep to the
        // ground.
        if (motion.y <= 0.0f) {
            const float fall = std::max(-motion.y, 0.0f) + step_rise;
            const float snap = was_grounded ? step : 0.0f;
            const Vec3 from = capsule.center;
            const std::optional<Hit> hit =
                physics->sweep_capsule(owner(), capsule, Vec3(0.0f, -(fall + snap + 2.0f * k_skin), 0.0f));
            const std::optional<Vec3> ground = hit ? ground_under(*hit) : std::nullopt;
            if (ground) {
                capsule.center.y -= std::min(std::max(hit->distance - k_skin, 0.0f), fall + snap);
                out.touched.below = true;
                out.ground = *ground;
            } else if (hit && hit->distance - k_skin < fall) {
                // Too steep to stand on: down as far as it goes, then slide off it.
                out.step_failed = step_rise > 0.0f;
                const float down = std::max(hit->distance - k_skin, 0.0f);
                capsule.center.y -= down;
                out.touched.sides = true;
                Vec3 slide(0.0f, -(fall - down), 0.0f);
                slide -= hit->normal * glm::dot(slide, hit->normal);
                advance(slide);
            } else {
                capsule.center = from - Vec3(0.0f, fall, 0.0f);
            }
        }
        out.center = capsule.center;
        return out;
    };

    const bool walking = was_grounded && glm::length(across) > k_tiny && motion.y <= 0.0f;
    Outcome outcome = attempt(walking);
    // A step that found nothing to stand on is undone: the move is made again at the ground's height.
    if (outcome.step_failed) outcome = attempt(false);

    t.set_position(outcome.center);
    contacts_ = outcome.touched;
    ground_normal_ = outcome.ground;
    return contacts_;
}

} // namespace fieldops
