#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

#include <vector>

namespace fieldops {

// The points an NPC patrols, in order; the NPC walks them there and back (or once, with patrolOnce).
class WaypointRoute final : public Component {
public:
    std::vector<Transform*> wayPoints;

    static void describe(ClassInfo<WaypointRoute>& c) { c.field("wayPoints", &WaypointRoute::wayPoints); }
};

} // namespace fieldops
