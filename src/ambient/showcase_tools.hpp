#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace fieldops {

class ClipPlayer;

// One weapon kind of the animation viewer's model: the clips whose names start with name show its models.
struct WeaponState {
    std::string name;
    std::vector<SceneObject*> weaponModels;
};

// { "name": "Bow", "weaponModels": ["@bow", "@arrow"] } in a scene; the viewer builds its own before its first
// frame all the same.
template <> struct FieldTraits<WeaponState> {
    static constexpr bool refers = true;
    static constexpr const char* type_name = "a weapon slot { \"name\", \"weaponModels\" }";
    static void read(WeaponState& out, const JsonAt& at, LoadContext& ctx);
    static void print(const WeaponState& v, std::string& out);
    static void clone(WeaponState& dst, const WeaponState& src, const CloneMap& map);
    static void forget(WeaponState& v, const DyingSet& dying);
    static float* float_part(WeaponState&, char) { return nullptr; }
};

// Steps an armed character through every clip of its ClipPlayer with an on-screen slider, showing only the
// weapon models of the current clip's weapon kind.
class TestAnimations final : public Component {
public:
    std::int32_t weaponIndex = k_unarmed_slot;
    std::vector<WeaponState> weapons;
    std::int32_t currentAnimIndex = 0;
    std::int32_t totalAnimations = 0;
    std::vector<std::string> animationNames;

    static constexpr std::size_t k_slot_count = 9;
    static constexpr std::int32_t k_unarmed_slot = 8; // "UN", no models

    static void describe(ClassInfo<TestAnimations>& c);

    void ChangeWeaponState();

protected:
    void on_start() override;
    void on_ui() override;

private:
    ClipPlayer& clip_player() const;
    const std::string& current_clip() const;
    void sort_into_slots(SceneObject& object);

    std::string clip_label_; // "Animation: NAME", rebuilt when the clip changes
};

// Recolours its object's material (its Model), or without one its Lamp: channel by channel from UI sliders,
// or all at random when the pointer clicks it.
class ChangeColor final : public Component {
public:
    static void describe(ClassInfo<ChangeColor>& c);

    void SetRed(float value) { OnValueChanged(value, k_red); }
    void SetGreen(float value) { OnValueChanged(value, k_green); }
    void SetBlue(float value) { OnValueChanged(value, k_blue); }
    // channel 0 red, 1 green, 2 blue, 3 alpha; any other throws std::out_of_range and changes nothing.
    void OnValueChanged(float value, std::int32_t channel);
    void OnPointerClick();

private:
    static constexpr std::int32_t k_red = 0;
    static constexpr std::int32_t k_green = 1;
    static constexpr std::int32_t k_blue = 2;
    static constexpr std::int32_t k_alpha = 3;

    Color target_color() const;
    void set_target_color(Color color);
};

// Shows a timed routine that logs a count of three and starts itself again, switched on and off by "Fire".
class CorroutineExamples final : public Component {
public:
    bool startCou = false; // the next "Fire" starts the count

    static constexpr float k_count_interval = 1.0f; // s between log lines

    static void describe(ClassInfo<CorroutineExamples>& c);

protected:
    void update() override;

private:
    Routine CoroutineExample();
    // Starts the count over as a fresh routine: each round ends by starting the next.
    void start_count();
};

} // namespace fieldops
