/*
 * Ties each UI component class to the string that names it in the registry; a class left out here
 * has no name to be found by.
 */
#include "host/ui/ui_components.hpp"

#include "host/core/reflection.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/label.hpp"
#include "host/ui/picture.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"

namespace fieldops {

void register_ui_components(Registry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<Label>("Label");
    registry.add<Picture>("Picture");
    registry.add<PushButton>("PushButton");
    registry.add<Slider>("Slider");
}

} // namespace fieldops
