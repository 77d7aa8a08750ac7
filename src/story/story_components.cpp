#include "story/story_components.hpp"

#include "host/core/reflection.hpp"
#include "story/story_triggers.hpp"
#include "story/trigger_box2.hpp"

namespace fieldops {

namespace {
template <class... Members> void add_members(Registry& registry) { (registry.add<Members>(Members::names.type), ...); }
} // namespace

void register_story_components(Registry& registry) {
    registry.add<TriggerBox2>("TriggerBox2");
    // Timed text triggers.
    add_members<EndObjectiveTrigger, TextTriggerNew1, TextTriggerNew1A, TextTriggerNew2, TextTriggerNew3,
                TextTriggerNew3a, NewTriggerPhoto, NewTriggerPhotoEnd, NoTimeTextTrigger>(registry);
    // Switch triggers.
    add_members<CallToEndTrigger, NewTrigger, NewTrigger2, NewTrigger2a, NewTrigger3, New2TriggerSoldier,
                NewTriggerColonel, NewTriggerExp, NewTriggerFinal, NewTriggerKey1, NewTriggerSoldier, NewMFTextTrigger>(
        registry);
}

} // namespace fieldops
