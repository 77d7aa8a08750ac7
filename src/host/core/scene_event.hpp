#pragma once

#include "host/core/reflection.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace fieldops {

class Component;
class OpInfo;

// A designer-configured list of calls held in a component field ("onDie", "onClick"). Firing it calls the
// bound operations in list order; each call is its own operation boundary.
class SceneEvent {
public:
    struct Call {
        Component* target = nullptr;
        const OpInfo* op = nullptr;
        Arg arg;
        bool has_arg = false; // without one, a dynamic value (a slider's new value) is passed on
    };

    // The operation of the list's own component that fires it, named where the list is declared
    // (`SceneEvent onValueChanged{SceneEvent::FiredBy{"SetValue"}};`): a call back to it from the list is a
    // loop the loader can see.
    struct FiredBy {
        std::string_view operation;
    };
    SceneEvent() = default;
    explicit SceneEvent(FiredBy by) : fired_by_(by.operation) {}
    std::string_view fired_by() const { return fired_by_; }

    void fire() const;
    // Calls without an argument of their own get value.
    void fire(const Arg& value) const;

    void add(Component& target, const OpInfo& op, Arg arg = {}, bool has_arg = false) {
        calls_.push_back(Call{&target, &op, std::move(arg), has_arg});
    }
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call>& calls() { return calls_; }
    bool empty() const { return calls_.empty(); }

private:
    std::vector<Call> calls_;
    std::string_view fired_by_;
};

// Read from `[{ "call": "@id/Type", "method": "Name", "arg": value }, ...]`.
template <> struct FieldTraits<SceneEvent> {
    static constexpr bool refers = true;
    static constexpr const char* type_name = "a list of calls";
    static void read(SceneEvent& out, const JsonAt& at, LoadContext& ctx);
    static void print(const SceneEvent& v, std::string& out);
    static void clone(SceneEvent& dst, const SceneEvent& src, const CloneMap& map);
    static void forget(SceneEvent& v, const DyingSet& dying);
    static float* float_part(SceneEvent&, char) { return nullptr; }
};

} // namespace fieldops
