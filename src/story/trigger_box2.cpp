/*
 * Runs a trigger volume that spends a count on each entry and, when the entry is accepted, fires a
 * chain of effects. The subtitle is the one effect this class ends itself: firing sets gotext and
 * starts textCount, on_ui draws while the flag is up, and the routine lowers it after textTime.
 * The text's look must be set before on_create, which copies it into the style that on_ui uses.
 */
#include "story/trigger_box2.hpp"

#include "host/anim/clip_player.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/missing_reference.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/physics/collider.hpp"
#include "host/render/debug_shapes.hpp"
#include "host/ui/gui.hpp"

namespace fieldops {

namespace {

// Equal to k_subtitle_height, which is what puts the rectangle's bottom on the screen's edge;
// change the two together.
constexpr float k_subtitle_lift = 100.0f;         // px from the screen's bottom edge to the rectangle's top
const Quat k_no_rotation{1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z

// The outline of a volume, in the collider's own frame before its object's scale.
Vec3 outline_size(const Collider& c) {
    // A capsule is outlined as standing along y, so radius 0.5 and height 2 give 1 x 2 x 1; boxes
    // and meshes use the collider's stored size.
    switch (c.shape) {
    case ColliderShape::Sphere: return Vec3(2.0f * c.radius);
    case ColliderShape::Capsule: return {2.0f * c.radius, c.height, 2.0f * c.radius};
    case ColliderShape::Box:
    case ColliderShape::Mesh: break;
    }
    return c.size;
}

} // namespace

Rect TriggerBox2::subtitle_rect(int screen_width, int screen_height) {
    // The half width is a whole number of pixels: an odd width drops its remainder.
    const int half_width = screen_width / 2;
    // On a 1281 x 720 screen the half width is 640, so x is 540 and y is 620.
    return {.x = static_cast<float>(half_width) - k_subtitle_width * 0.5f,
            .y = static_cast<float>(screen_height) - k_subtitle_lift,
            .width = k_subtitle_width,
            .height = k_subtitle_height};
}

void TriggerBox2::on_create() {
    style_.align = TextAlign::Center;
    style_.vertical = TextVAlign::Middle;
    style_.size = textSize;
    style_.color = textColor;
    style_.font_style = textFontStyle;
    style_.font = textFont;
}

void TriggerBox2::on_trigger_enter(Component& other) {
    // The count is spent on every entry, accepted or not.
    --triggerCount;
    // With triggerCount 1 the first entry leaves 0 and can still fire; the second leaves -1 and
    // removes the trigger whatever its tag. Matching either tag is enough.
    if (triggerCount < 0 || (!other.owner().compare_tag(triggerByTag1) && !other.owner().compare_tag(triggerByTag2))) {
        world().destroy(&owner());
        return;
    }
    fire();
}

void TriggerBox2::fire() {
    if (playAudio) {
        SoundSource* source = owner().get_component<SoundSource>();
        // Thrown ahead of the other effects, so a sound with no SoundSource on this object stops
        // the whole chain, with the count already spent.
        if (source == nullptr) throw MissingReference(owner().path() + "/SoundSource");
        source->play_one_shot(playAudio, audioVolume);
    }
    if (showText != k_no_subtitle) {
        // Raised before the routine starts: the other way round, a routine that finished within
        // the call would have its false overwritten and the subtitle would stay.
        gotext = true;
        start_routine("textCount", textCount());
    }
    if (!sendMessage.empty() && messageTarget != nullptr) world().send_message(*messageTarget, sendMessage);
    if (!playAnimation.empty() && animationTarget != nullptr) {
        ClipPlayer* clips = animationTarget->get_component<ClipPlayer>();
        if (clips == nullptr) throw MissingReference(animationTarget->path() + "/ClipPlayer");
        clips->cross_fade(playAnimation, k_cross_fade);
    }
    if (spawnSceneObject != nullptr) world().instantiate(*spawnSceneObject, spawnPosition, k_no_rotation);
    set_active(targetSceneObject, isEnabled);
}

Routine TriggerBox2::textCount() {
    co_await wait(textTime);
    gotext = false;
}

void TriggerBox2::on_ui() {
    if (!gotext) return;
    Gui* gui = world().service<Gui>();
    if (gui == nullptr) return;
    // The screen size and showText are read at each draw, so changes to them show while the
    // subtitle is up.
    gui->label(subtitle_rect(gui->screen_width(), gui->screen_height()), showText, style_);
}

void TriggerBox2::on_debug_draw() {
    DebugShapes* shapes = world().service<DebugShapes>();
    const Collider* volume = owner().get_component<Collider>();
    if (shapes == nullptr || volume == nullptr) return;
    const Transform& t = transform();
    // The centre goes through the full transform, but the size takes only the scale, because the
    // rotation is passed separately: a sphere of radius 0.5 under scale (2, 1, 1) becomes a 2 x 1
    // x 1 box.
    shapes->box(t.transform_point(volume->center), outline_size(*volume) * t.lossy_scale(), t.rotation(),
                triggerboxColor);
}

void TriggerBox2::describe(ClassInfo<TriggerBox2>& c) {
    c.field("animationTarget", &TriggerBox2::animationTarget)
        .field("audioVolume", &TriggerBox2::audioVolume)
        .field("isEnabled", &TriggerBox2::isEnabled)
        .read_only("gotext", &TriggerBox2::gotext)
        .field("messageTarget", &TriggerBox2::messageTarget)
        .field("playAnimation", &TriggerBox2::playAnimation)
        .field("playAudio", &TriggerBox2::playAudio)
        .field("sendMessage", &TriggerBox2::sendMessage)
        .field("showText", &TriggerBox2::showText)
        .field("spawnSceneObject", &TriggerBox2::spawnSceneObject)
        .field("spawnPosition", &TriggerBox2::spawnPosition)
        .field("targetSceneObject", &TriggerBox2::targetSceneObject)
        .field("textColor", &TriggerBox2::textColor)
        .field("textFont", &TriggerBox2::textFont)
        .field("textFontStyle", &TriggerBox2::textFontStyle,
               {{"normal", FontStyle::Normal},
                {"bold", FontStyle::Bold},
                {"italic", FontStyle::Italic},
                {"boldAndItalic", FontStyle::BoldAndItalic}})
        .field("textSize", &TriggerBox2::textSize)
        .field("textTime", &TriggerBox2::textTime)
        .field("triggerByTag1", &TriggerBox2::triggerByTag1)
        .field("triggerByTag2", &TriggerBox2::triggerByTag2)
        .field("triggerCount", &TriggerBox2::triggerCount)
        .field("triggerboxColor", &TriggerBox2::triggerboxColor)
        .read_only("onetime", &TriggerBox2::onetime)
        .read_only("last", &TriggerBox2::last);
}

} // namespace fieldops
