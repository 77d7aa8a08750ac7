/*
 * Shows or hides the hand icon as colliders whose owner is tagged "Player" enter or leave the
 * trigger.
 */
#include "interaction/use_icon.hpp"

#include "host/core/scene_object.hpp"

namespace fieldops {

void ShowUseIcon::on_trigger_enter(Component& other) {
    if (other.owner().compare_tag("Player")) activate(handIconObject);
}

void ShowUseIcon::on_trigger_exit(Component& other) {
    if (other.owner().compare_tag("Player")) deactivate(handIconObject);
}

} // namespace fieldops
