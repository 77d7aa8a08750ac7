#include "host/nav/nav_agent.hpp"

#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/nav/navigation_service.hpp"

#include <cmath>

namespace fieldops {

namespace {

// Past these an agent is a typing slip, as a capsule is.
constexpr float k_max_extent = 1.0e4f;       // m, radius, height, stopping distance
constexpr float k_max_speed = 1.0e3f;        // m/s
constexpr float k_max_acceleration = 1.0e4f; // m/s^2
const FieldCheck k_positive_extent{.range =
                                       ValueRange{.min = 0.0f, .max = k_max_extent, .low = ValueRange::Low::Above}};
const FieldCheck k_distance{.range = ValueRange{.min = 0.0f, .max = k_max_extent}};
const FieldCheck k_speed{.range = ValueRange{.min = 0.0f, .max = k_max_speed}};
const FieldCheck k_acceleration{.range = ValueRange{.min = 0.0f, .max = k_max_acceleration}};

// A move of the object by game code smaller than this is the float noise of our own write.
constexpr float k_moved_by_code = 1e-4f; // m

} // namespace

void NavAgent::describe(ClassInfo<NavAgent>& c) {
    c.field("speed", &NavAgent::speed, k_speed)
        .field("acceleration", &NavAgent::acceleration, k_acceleration)
        .field("radius", &NavAgent::radius_, k_positive_extent)
        .field("height", &NavAgent::height, k_positive_extent)
        .field("stoppingDistance", &NavAgent::stoppingDistance, k_distance);
}

NavigationService* NavAgent::service() const { return world().service<NavigationService>(); }

NavAgentParams NavAgent::params() const {
    return {.radius = radius_,
            .height = height,
            .speed = std::max(speed, 0.0f),
            .acceleration = std::max(acceleration, 0.0f),
            .stopping_distance = std::max(stoppingDistance, 0.0f)};
}

void NavAgent::on_activate() { join(); }
void NavAgent::on_deactivate() { leave(); }

void NavAgent::join() {
    leave();
    NavigationService* nav = service();
    if (nav == nullptr) return;
    slot_ = nav->add_agent(params(), transform().position());
    if (slot_ < 0) return;
    joined_ = nav;
    state_ = nav->agent_state(slot_);
    written_position_ = state_.position;
    transform().set_position(state_.position);
    if (wants_destination_) set_destination(asked_);
}

void NavAgent::leave() {
    if (joined_ != nullptr && slot_ >= 0) joined_->remove_agent(slot_);
    joined_ = nullptr;
    slot_ = -1;
    state_ = {};
}

bool NavAgent::set_destination(Vec3 target) {
    asked_ = target;
    destination_ = target;
    wants_destination_ = false;
    if (joined_ == nullptr) {
        // Kept for when the agent joins a crowd.
        NavigationService* nav = service();
        if (nav == nullptr) return false;
        const std::optional<Vec3> snapped = nav->nearest_point(target);
        if (!snapped) return false;
        destination_ = *snapped;
        wants_destination_ = true;
        return true;
    }
    const std::optional<Vec3> snapped = joined_->move_agent(slot_, target);
    if (!snapped) {
        joined_->stop_agent(slot_);
        state_ = joined_->agent_state(slot_);
        return false;
    }
    destination_ = *snapped;
    wants_destination_ = true;
    state_ = joined_->agent_state(slot_);
    return true;
}

void NavAgent::reset_path() {
    wants_destination_ = false;
    if (joined_ != nullptr) {
        joined_->stop_agent(slot_);
        state_ = joined_->agent_state(slot_);
    }
}

void NavAgent::set_stopped(bool stopped) { stopped_ = stopped; }

bool NavAgent::warp(Vec3 position) {
    transform().set_position(position);
    if (!active_and_enabled()) return false;
    join();
    return on_mesh();
}

bool NavAgent::on_mesh() const { return joined_ != nullptr; }

bool NavAgent::has_path() const { return joined_ != nullptr && wants_destination_ && state_.has_path; }

Vec3 NavAgent::velocity() const { return joined_ != nullptr && !stopped_ ? state_.velocity : Vec3{0.0f}; }

float NavAgent::remaining_distance() const { return has_path() ? state_.remaining_distance : 0.0f; }

// The crowd moves in the physics step, before the physics world steps: trigger volumes and casts of the
// same step see the agent where the crowd put it, and a fixed step keeps headless runs the same at any
// frame rate.
void NavAgent::physics_step() {
    if (joined_ == nullptr) return;
    Transform& t = transform();
    const Vec3 at = t.position();
    const Vec3 moved = at - written_position_;
    if (glm::dot(moved, moved) > k_moved_by_code * k_moved_by_code) {
        join(); // game code put the object somewhere: the agent follows it there
        if (joined_ == nullptr) return;
    }
    state_ = joined_->step_agent(slot_, params(), stopped_);
    written_position_ = state_.position;
    t.set_position(state_.position);
}

} // namespace fieldops
