#pragma once

namespace fieldops {

class PlayerStatus;
class World;

// The PlayerStatus on the playerObj of the main camera's CameraControl; null when any link is missing.
PlayerStatus* main_player_status(const World& world);

} // namespace fieldops
