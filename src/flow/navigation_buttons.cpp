/*
 * Buttons that move between slides and scenes: some load a scene named by content or by a
 * constant, one swaps objects within the current scene. No press is recorded in a field, so
 * repeating one asks for the same result.
 */
#include "flow/navigation_buttons.hpp"

#include "flow/flow_switches.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

namespace fieldops {

void SlideButton::ButtonNextLevel() {
    world().load_scene(nextLevel);
    // These lines still touch this scene's objects after the load was requested, so the loading
    // picture covers the wait until the new scene takes over.
    need(slideImage).set_active(false);
    need(loadingImage).set_active(true);
}

void SlideButton::ButtonMenu() { world().load_scene(k_mission_menu_scene); }

void SlideButton::describe(ClassInfo<SlideButton>& c) {
    c.class_value("releasedLevelStatic", &releasedLevelStatic)
        .field("releasedLevel", &SlideButton::releasedLevel)
        .field("nextLevel", &SlideButton::nextLevel, {.names = FieldCheck::Names::Scene})
        .field("slideImage", &SlideButton::slideImage)
        .field("loadingImage", &SlideButton::loadingImage)
        .op("ButtonNextLevel", &SlideButton::ButtonNextLevel)
        .op("ButtonMenu", &SlideButton::ButtonMenu);
}

// One way only: the old slide and its level object go off, the new pair on. Pressing again sets
// the same states.
void NextSlideButton::ButtonNextSlide() {
    need(slideImage).set_active(false);
    need(slide2Image).set_active(true);
    need(nextSlideLevel).set_active(true);
    need(oldSlideLevel).set_active(false);
}

void NextSlideButton::describe(ClassInfo<NextSlideButton>& c) {
    c.field("slideImage", &NextSlideButton::slideImage)
        .field("slide2Image", &NextSlideButton::slide2Image)
        .field("nextSlideLevel", &NextSlideButton::nextSlideLevel)
        .field("oldSlideLevel", &NextSlideButton::oldSlideLevel)
        .op("ButtonNextSlide", &NextSlideButton::ButtonNextSlide);
}

// The target is whatever scene content names; nothing here tracks the scene the player came from.
void BackButton::BackButtonMenu() { world().load_scene(nextLevel); }

void BackButton::describe(ClassInfo<BackButton>& c) {
    c.field("nextLevel", &BackButton::nextLevel, {.names = FieldCheck::Names::Scene})
        .op("BackButtonMenu", &BackButton::BackButtonMenu);
}

} // namespace fieldops
