#include "host/framework/player_body.hpp"

#include "host/core/scene_object.hpp"

namespace fieldops {

void PlayerBody::set_visible(bool visible) { set_active(bodyModel, visible); }

bool PlayerBody::visible() const { return bodyModel != nullptr && bodyModel->active_self(); }

} // namespace fieldops
