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
    joined_ = nav;
    slot_ = nav->add_agent(params(), transform().position());
    settle();
    if (wants_destination_) set_destination(asked_);
}

void NavAgent::leave() {
    if (joined_ != nullptr) joined_->remove_agent(slot_);
    joined_ = nullptr;
    slot_ = -1;
}

// Reads the crowd's word on the agent and puts the object where the agent stands.
void NavAgent::settle() {
    const NavAgentState now = joined_->agent_state(slot_);
    if (now.on_mesh) transform().set_position(now.position);
    written_position_ = transform().position();
}

bool NavAgent::set_destination(Vec3 target) {
    asked_ = target;
    destination_ = target;
    wants_destination_ = false;
    if (joined_ == nullptr) return false;
    const std::optional<Vec3> snapped = joined_->move_agent(slot_, target);
    if (!snapped) return false;
    destination_ = *snapped;
    wants_destination_ = true;
    return true;
}

void NavAgent::reset_path() {
    wants_destination_ = false;
    if (joined_ == nullptr) return;
    joined_->stop_agent(slot_);
}

void NavAgent::set_stopped(bool stopped) { stopped_ = stopped; }

bool NavAgent::warp(Vec3 position) {
    transform().set_position(position);
    if (joined_ == nullptr) return false;
    joined_->warp_agent(slot_, position);
    settle();
    return on_mesh();
}

// Read from the crowd at each call: a mesh that came after the agent joined has it in the crowd already.
NavAgentState NavAgent::state() const { return joined_ != nullptr ? joined_->agent_state(slot_) : NavAgentState{}; }

bool NavAgent::on_mesh() const { return state().on_mesh; }

bool NavAgent::has_path() const { return wants_destination_ && state().has_path; }

Vec3 NavAgent::velocity() const { return state().velocity; }

float NavAgent::remaining_distance() const { return has_path() ? state().remaining_distance : 0.0f; }

// The crowd moves in the physics step, before the physics world steps: trigger volumes and casts of the same
// step see the agent where the crowd put it, and the fixed step keeps headless runs the same at any frame rate.
// The object's position is written here only, from the crowd, on the mesh surface.
void NavAgent::physics_step() {
    if (joined_ == nullptr) return;
    Transform& t = transform();
    const Vec3 moved = t.position() - written_position_;
    // Game code put the object somewhere (a spawn, a teleport): the agent goes there too.
    if (glm::dot(moved, moved) > k_moved_by_code * k_moved_by_code) joined_->warp_agent(slot_, t.position());
    const NavAgentState now = joined_->step_agent(slot_, params(), stopped_);
    if (now.on_mesh) t.set_position(now.position);
    written_position_ = t.position();
}

} // namespace fieldops
