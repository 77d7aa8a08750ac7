/*
 * Enters the story triggers in the host's registry: the subtitle box as a class of its own, the
 * others as instances of one template, each driven by a constant table.
 */
#include "story/story_components.hpp"

#include "host/core/reflection.hpp"
#include "story/story_triggers.hpp"
#include "story/trigger_box2.hpp"

namespace fieldops {

namespace {
// Each table is bound by reference as a template argument, so it yields its own class; listing it
// here instantiates that class and gets its steps checked at compile time.
template <const StoryTriggerNames&... Members> void add_members(Registry& registry) {
    (registry.add<StoryTriggerOf<Members>>(Members.type), ...);
}
} // namespace

void register_story_components(Registry& registry) {
    registry.add<TriggerBox2>("TriggerBox2");
    // Timed text triggers.
    add_members<k_end_objective_trigger, k_text_trigger_new1, k_text_trigger_new1a, k_text_trigger_new2,
                k_text_trigger_new3, k_text_trigger_new3a, k_new_trigger_photo, k_new_trigger_photo_end,
                k_no_time_text_trigger>(registry);
    // Switch triggers.
    add_members<k_call_to_end_trigger, k_new_trigger, k_new_trigger2, k_new_trigger2a, k_new_trigger3,
                k_new2_trigger_soldier, k_new_trigger_colonel, k_new_trigger_exp, k_new_trigger_final,
                k_new_trigger_key1, k_new_trigger_soldier, k_new_mf_text_trigger>(registry);
}

} // namespace fieldops
