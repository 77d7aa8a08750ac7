#pragma once

#include "host/core/component.hpp"
#include "host/core/math.hpp"
#include "host/core/reflection.hpp"
#include "host/nav/navigation_service.hpp"
#include "host/physics/runtime_mover.hpp"

namespace fieldops {

// An agent walking the scene's navigation mesh in the crowd of the navigation service. The crowd owns the
// agent's position: the object follows it every physics step, its origin at the agent's feet on the mesh
// surface; the agent does not turn its object. Game code moves it by destination, stops it with
// set_stopped() and places it anew with warp() (or by moving the object, which the agent takes as a warp).
// Disabling the component takes the agent out of the crowd; enabling puts it back where its object stands.
// Without a navigation service, or off the mesh, the agent stands and answers as having no path.
class NavAgent final : public Component, public RuntimeMover {
public:
    float speed = 3.5f;            // m/s, top speed along the path
    float acceleration = 8.0f;     // m/s^2, change of velocity
    float height = 2.0f;           // m, head room the agent needs
    float stoppingDistance = 0.0f; // m, from the destination: the path is finished within it

    static void describe(ClassInfo<NavAgent>& c);

    // The point the agent walks to, taken to the nearest mesh polygon within a search box around it; a point
    // with no polygon near it leaves the agent standing, without a path. Returns whether a polygon was found.
    bool set_destination(Vec3 target);
    // The destination on the mesh (as asked when none was found).
    Vec3 destination() const { return destination_; }
    // Drops the destination: the agent stands.
    void reset_path();

    void set_stopped(bool stopped);
    bool stopped() const { return stopped_; }
    void set_speed(float value) { speed = value; }
    void set_acceleration(float value) { acceleration = value; }
    float radius() const { return radius_; }
    void set_radius(float value) { radius_ = value; }

    // Puts the agent, and its object, on the mesh at the nearest polygon to position; false when none is near.
    bool warp(Vec3 position);

    // The agent stands on the navigation mesh (it is in the crowd).
    bool on_mesh() const;
    // A path to the current destination exists and is not finished (the agent is not yet within
    // stoppingDistance of it). False for a destination the agent cannot reach.
    bool has_path() const;
    // m/s, the crowd's velocity of the agent; zero when it stands, slowing to zero at acceleration when stopped.
    Vec3 velocity() const;
    // m along the path to the destination (the straight distance when the path is not yet known); 0 without one.
    float remaining_distance() const;

protected:
    void on_activate() override;
    void on_deactivate() override;
    void physics_step() override;

private:
    NavigationService* service() const;
    NavAgentParams params() const;
    NavAgentState state() const;
    void join();
    void leave();
    void settle();

    float radius_ = 0.5f; // m; read through radius(): a field of that name would hide it
    Vec3 asked_{0.0f};    // the destination as game code gave it
    Vec3 destination_{0.0f};
    bool wants_destination_ = false; // set_destination found a polygon and the path is not dropped
    bool stopped_ = false;
    int slot_ = -1;                       // the agent's slot in the service's crowd
    NavigationService* joined_ = nullptr; // the service that gave slot_; null while disabled or without one
    Vec3 written_position_{0.0f};         // what the agent last wrote to its object, to tell a move by game code
};

} // namespace fieldops
