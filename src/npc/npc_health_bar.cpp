/*
 * Shows an NPC's remaining hit points on a slider and keeps its canvas facing the main camera.
 * Start fills in missing references and fixes the slider's maximum; update then copies the current
 * value each time.
 */
#include "npc/npc_health_bar.hpp"

#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/character_health.hpp"
#include "host/render/camera.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/slider.hpp"

namespace fieldops {
namespace {

// The first component of type T below `top`, not on it, active or not: the bar may be hidden at the start.
template <class T> T* first_below(const SceneObject& top) {
    for (const Transform* child : top.transform().children())
        if (T* found = child->object().get_component_in_children<T>(true)) return found;
    return nullptr;
}

} // namespace

void NpcHealthBar::describe(ClassInfo<NpcHealthBar>& c) {
    c.field("canvas", &NpcHealthBar::canvas)
        .field("slider", &NpcHealthBar::slider)
        .read_only("characterHealth", &NpcHealthBar::characterHealth);
}

void NpcHealthBar::on_start() {
    if (canvas == nullptr) canvas = first_below<Canvas>(owner());
    // Depends on the canvas lookup just above: without a canvas the slider stays unset.
    if (slider == nullptr && canvas != nullptr) slider = canvas->owner().get_component_in_children<Slider>(true);
    characterHealth = owner().get_component<CharacterHealth>();
    if (slider != nullptr && characterHealth != nullptr) slider->set_max_value(characterHealth->hitPoints);
}

void NpcHealthBar::update() {
    // Slider and health are both required here, while a missing canvas merely skips the turning.
    need(slider).set_value(need(characterHealth).hitPoints);
    if (canvas == nullptr) return;
    if (const Camera* camera = main_camera(world())) canvas->transform().look_at(camera->transform().position());
}

} // namespace fieldops
