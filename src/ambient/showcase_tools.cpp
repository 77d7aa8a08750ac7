/*
 * Implements an animation viewer, a recolouring tool and a repeating count. The viewer sorts the
 * model's parts into weapon slots by object name at start, then lets a slider pick a clip; the
 * start of the clip's name decides which slot's models are shown. on_start has to fill the slots
 * before ChangeWeaponState runs, and weaponIndex carries the shown kind from there to on_ui, which
 * uses it to avoid needless switching. The count keeps itself going by starting a new round under
 * the same routine name, and that name is how update stops it.
 */
#include "ambient/showcase_tools.hpp"

#include "ambient/ambient_components.hpp"
#include "host/anim/clip_player.hpp"
#include "host/core/format.hpp"
#include "host/core/transform.hpp"
#include "host/core/world.hpp"
#include "host/input/input_layer.hpp"
#include "host/render/model.hpp"
#include "host/ui/gui.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace fieldops {

// ---------------------------------------------------------------------------------------------------------
// WeaponState as a field

void FieldTraits<WeaponState>::read(WeaponState& out, const JsonAt& at, LoadContext& ctx) {
    // A wrong type is reported and leaves out as it was. Either key may be left out, and its
    // member then keeps its present value.
    if (!at.value.is_object()) {
        ctx.problem(at, std::string("expected a weapon slot { \"name\", \"weaponModels\" }, got ") +
                            describe_json(at.value));
        return;
    }
    if (at.value.contains("name")) FieldTraits<std::string>::read(out.name, at.child("name"), ctx);
    if (at.value.contains("weaponModels"))
        FieldTraits<std::vector<SceneObject*>>::read(out.weaponModels, at.child("weaponModels"), ctx);
}

void FieldTraits<WeaponState>::print(const WeaponState& v, std::string& out) {
    out += quoted_text(v.name);
    out += ' ';
    FieldTraits<std::vector<SceneObject*>>::print(v.weaponModels, out);
}

// The name is plain data, but the object pointers go through map, so that a cloned slot can refer
// to the cloned objects.
void FieldTraits<WeaponState>::clone(WeaponState& dst, const WeaponState& src, const CloneMap& map) {
    dst.name = src.name;
    FieldTraits<std::vector<SceneObject*>>::clone(dst.weaponModels, src.weaponModels, map);
}

void FieldTraits<WeaponState>::forget(WeaponState& v, const DyingSet& dying) {
    FieldTraits<std::vector<SceneObject*>>::forget(v.weaponModels, dying);
}

// ---------------------------------------------------------------------------------------------------------
// TestAnimations

namespace {

// Both kinds are case-sensitive: Contains finds "Bow" in "BowString" but not in "Longbow".
enum class NameMatch { Contains, Equals };
// Whether a match starts the slot afresh (only the last match stays) or adds to the slot once it exists.
enum class SlotRecord { MadeAnew, MadeWhenEmpty };

// An object whose name fits part goes into weapons[slot], which is labelled slot_name. Rows that
// share a slot must agree on slot_name, because whichever matches first names it. slot must stay
// below k_slot_count, and k_unarmed_slot is not for rules, since on_start overwrites it.
struct SlotRule {
    std::string_view part;
    NameMatch match;
    std::size_t slot;
    std::string_view slot_name;
    SlotRecord record;
};

// Which weapon slot a part of the model joins, by its object's name; every rule is tried.
constexpr std::array k_slot_rules = {
    SlotRule{.part = "Broadsword02",
             .match = NameMatch::Contains,
             .slot = 0,
             .slot_name = "1H",
             .record = SlotRecord::MadeAnew},
    SlotRule{.part = "Longsword",
             .match = NameMatch::Contains,
             .slot = 1,
             .slot_name = "2H",
             .record = SlotRecord::MadeAnew},
    SlotRule{.part = "Bow",
             .match = NameMatch::Contains,
             .slot = 2,
             .slot_name = "Bow",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "Arrow",
             .match = NameMatch::Contains,
             .slot = 2,
             .slot_name = "Bow",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "gladius02",
             .match = NameMatch::Contains,
             .slot = 3,
             .slot_name = "Dual",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "Gladius",
             .match = NameMatch::Contains,
             .slot = 3,
             .slot_name = "Dual",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "SpacePistol",
             .match = NameMatch::Contains,
             .slot = 4,
             .slot_name = "Pistol",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "SpaceRifle",
             .match = NameMatch::Contains,
             .slot = 5,
             .slot_name = "Rifle",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "Spear",
             .match = NameMatch::Contains,
             .slot = 6,
             .slot_name = "Spear",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "Broadsword",
             .match = NameMatch::Equals,
             .slot = 7,
             .slot_name = "SS",
             .record = SlotRecord::MadeWhenEmpty},
    SlotRule{.part = "Shield01",
             .match = NameMatch::Equals,
             .slot = 7,
             .slot_name = "SS",
             .record = SlotRecord::MadeWhenEmpty},
};

constexpr std::string_view k_unarmed_name = "UN";

bool matches(const SlotRule& rule, const std::string& name) {
    return rule.match == NameMatch::Equals ? name == rule.part : name.find(rule.part) != std::string::npos;
}

// An empty slot is one no rule has made: it has no name.
bool empty_slot(const WeaponState& slot) { return slot.name.empty(); }

// The viewer's slider and labels, in screen pixels.
constexpr Rect k_clip_slider{.x = 10, .y = 60, .width = 900, .height = 20};
constexpr Rect k_clip_name_label{.x = 400, .y = 80, .width = 1000, .height = 20};
constexpr Rect k_hint_label{.x = 10, .y = 80, .width = 1000, .height = 20};
constexpr float k_clip_change_fade = 0.0f; // s: the clip changes at once
constexpr std::string_view k_clip_label_prefix = "Animation: ";
constexpr std::string_view k_hint = "use this slider to change the current animation";

} // namespace

void TestAnimations::describe(ClassInfo<TestAnimations>& c) {
    c.field("weaponIndex", &TestAnimations::weaponIndex)
        .field("weapons", &TestAnimations::weapons)
        .field("currentAnimIndex", &TestAnimations::currentAnimIndex)
        .field("totalAnimations", &TestAnimations::totalAnimations)
        .field("animationNames", &TestAnimations::animationNames)
        .op("ChangeWeaponState", &TestAnimations::ChangeWeaponState);
}

ClipPlayer& TestAnimations::clip_player() const {
    ClipPlayer* clips = owner().get_component<ClipPlayer>();
    if (clips == nullptr) throw MissingReference(owner().path() + "/ClipPlayer");
    return *clips;
}

const std::string& TestAnimations::current_clip() const {
    // A static, because the function returns a reference that must outlive the call.
    static const std::string none;
    const auto i = static_cast<std::size_t>(currentAnimIndex);
    // The sign is tested as well as the size, since the index is a public field; out of range
    // gives the empty name.
    return currentAnimIndex >= 0 && i < animationNames.size() ? animationNames[i] : none;
}

// Walks the hierarchy depth first, parent before children. An inactive object is skipped together
// with everything below it, so its parts join no slot and ChangeWeaponState leaves them as they
// are.
void TestAnimations::sort_into_slots(SceneObject& object) {
    if (!object.active_in_hierarchy()) return;
    const std::size_t renderers = object.get_components<Model>().size();
    for (std::size_t i = 0; i < renderers; ++i) {
        for (const SlotRule& rule : k_slot_rules) {
            if (!matches(rule, object.name())) continue;
            WeaponState& slot = weapons[rule.slot];
            // Two "Longsword" parts leave only the later in slot 1, as the slot is remade each
            // time. "Bow" then "Arrow" both stay in slot 2: the first names the slot and the
            // second finds it named.
            if (rule.record == SlotRecord::MadeAnew || empty_slot(slot))
                slot = WeaponState{.name = std::string(rule.slot_name), .weaponModels = {}};
            slot.weaponModels.push_back(&object);
        }
    }
    for (Transform* child : object.transform().children()) sort_into_slots(child->object());
}

void TestAnimations::on_start() {
    // 1-3: the slots, from the model's parts, and the unarmed one.
    weapons.assign(k_slot_count, WeaponState{});
    sort_into_slots(owner());
    // Set after the sort, so the slot is unarmed whatever the rules did. Its name marks it as
    // made, and its empty list means it never switches a model.
    weapons[k_unarmed_slot] = WeaponState{.name = std::string(k_unarmed_name), .weaponModels = {}};
    weaponIndex = k_unarmed_slot;
    // 4-5: the clips, and the first of them.
    ClipPlayer& clips = clip_player();
    animationNames = clips.clip_names();
    totalAnimations = static_cast<std::int32_t>(animationNames.size());
    currentAnimIndex = 0;
    ChangeWeaponState();
}

// Shows the models whose slot name begins the current clip's name and hides those of the other
// slots, then records the kind in weaponIndex. A clip called "2H_Idle", say, shows slot 1 and sets
// weaponIndex to 1; one that fits no slot with a model hides them all and gives 8. Slots are
// visited in order, so a part listed in two takes the state set by the later one.
void TestAnimations::ChangeWeaponState() {
    const std::string& clip = current_clip();
    log("changing weapon state for " + clip);
    clip_label_ = std::string(k_clip_label_prefix) + clip;
    bool shown = false;
    for (std::size_t i = 0; i < weapons.size() && i < k_slot_count; ++i) {
        const WeaponState& slot = weapons[i];
        if (empty_slot(slot)) continue;
        const bool this_kind = clip.starts_with(slot.name);
        for (SceneObject* part : slot.weaponModels) {
            Model* model = part == nullptr ? nullptr : part->get_component<Model>();
            if (model == nullptr) continue;
            model->set_enabled(this_kind);
            if (!this_kind) continue;
            // Set only once a model was really switched on, so a fitting slot without usable
            // models still ends as unarmed.
            weaponIndex = static_cast<std::int32_t>(i);
            shown = true;
        }
    }
    if (!shown) weaponIndex = k_unarmed_slot;
}

void TestAnimations::on_ui() {
    Gui* gui = world().service<Gui>();
    if (gui == nullptr) return;
    const float value = gui->horizontal_slider_for(owner(), k_clip_slider, static_cast<float>(currentAnimIndex), 0.0f,
                                                   static_cast<float>(totalAnimations));
    // The cast drops the fraction, so the clip changes at whole steps: 2.9 is still clip 2.
    const auto picked = static_cast<std::int32_t>(value);
    if (picked != currentAnimIndex) {
        // The slider's right end is one past the last clip.
        currentAnimIndex = std::min(picked, totalAnimations - 1);
        // Rebuilt here too, because ChangeWeaponState is skipped when the weapon kind stays the
        // same.
        clip_label_ = std::string(k_clip_label_prefix) + current_clip();
        clip_player().cross_fade(current_clip(), k_clip_change_fade);
        const auto slot = static_cast<std::size_t>(weaponIndex);
        const bool same_kind = slot < weapons.size() && current_clip().starts_with(weapons[slot].name);
        if (!same_kind) ChangeWeaponState();
    }
    gui->label(k_clip_name_label, clip_label_);
    gui->label(k_hint_label, k_hint);
}

// ---------------------------------------------------------------------------------------------------------
// ChangeColor

void ChangeColor::describe(ClassInfo<ChangeColor>& c) {
    c.op("SetRed", &ChangeColor::SetRed)
        .op("SetGreen", &ChangeColor::SetGreen)
        .op("SetBlue", &ChangeColor::SetBlue)
        .op("OnPointerClick", &ChangeColor::OnPointerClick);
}

// Model comes before Lamp here and in set_target_color; the two must keep the same order, or a
// channel change would read one and write the other. With neither, the default colour is returned.
Color ChangeColor::target_color() const {
    if (const Model* model = owner().get_component<Model>()) return model->color;
    if (const Lamp* lamp = owner().get_component<Lamp>()) return lamp->color;
    return Color{};
}

void ChangeColor::set_target_color(Color color) {
    if (Model* model = owner().get_component<Model>()) model->set_color(color);
    else if (Lamp* lamp = owner().get_component<Lamp>()) lamp->color = color;
}

void ChangeColor::OnValueChanged(float value, std::int32_t channel) {
    // The whole colour is read, one channel replaced and all of it written back, so the other
    // three keep their values.
    Color color = target_color();
    switch (channel) {
    case k_red: color.r = value; break;
    case k_green: color.g = value; break;
    case k_blue: color.b = value; break;
    case k_alpha: color.a = value; break;
    default: throw std::out_of_range("Invalid Color index(" + std::to_string(channel) + ")!");
    }
    set_target_color(color);
}

void ChangeColor::OnPointerClick() {
    Random& random = world().random();
    const float red = random.value(); // drawn in this order, so a seed gives the same colours
    const float green = random.value();
    const float blue = random.value();
    set_target_color(Color{.r = red, .g = green, .b = blue, .a = 1.0f});
}

// ---------------------------------------------------------------------------------------------------------
// CorroutineExamples

namespace {
constexpr std::string_view k_count_routine = "CoroutineExample";
constexpr std::string_view k_toggle_button = "Fire";
} // namespace

void CorroutineExamples::describe(ClassInfo<CorroutineExamples>& c) {
    c.field("startCou", &CorroutineExamples::startCou);
}

void CorroutineExamples::update() {
    const InputLayer* input = world().service<InputLayer>();
    if (input == nullptr || !input->button_down(k_toggle_button)) return;
    // startCou says what this press does and is then flipped. From its default false, the first
    // press stops the routine, the second starts it and the third stops it again.
    if (startCou) start_count();
    else stop_routines(k_count_routine);
    startCou = !startCou;
}

// Logs 1, 2 and 3 at about one, two and three seconds; the next round's 1 follows a second later,
// at four.
Routine CorroutineExamples::CoroutineExample() {
    co_await wait(k_count_interval);
    log("1");
    co_await wait(k_count_interval);
    log("2");
    co_await wait(k_count_interval);
    log("3");
    // Starting the next round is the last step, so the finished one has nothing left to do when
    // its name is taken over.
    start_count();
}

void CorroutineExamples::start_count() { start_routine(k_count_routine, CoroutineExample()); }

void register_showcase_tools(Registry& registry) {
    registry.add<TestAnimations>("TestAnimations");
    registry.add<ChangeColor>("ChangeColor");
    registry.add<CorroutineExamples>("CorroutineExamples");
}

} // namespace fieldops
