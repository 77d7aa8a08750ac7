/*
 * Follows one value of a running world as text and reports it when the text changes. parse splits
 * a spec into path, type and field and rejects what it can check before the scene runs; read looks
 * the value up afresh on each call, so objects may come and go between frames; poll compares that
 * text with the last one it reported. read leans on the checks in parse and does not repeat them.
 */
#include "app/watch.hpp"

#include "host/anim/state_machine.hpp"
#include "host/core/format.hpp"
#include "host/core/world.hpp"

namespace fieldops {

namespace {

constexpr const char* kStateMachine = "StateMachine";
constexpr const char* kCurrentState = "state"; // PATH/StateMachine.state

} // namespace

// error is written only when nothing is returned.
std::optional<Watch> Watch::parse(const std::string& spec, const World& world, std::string& error) {
    Watch w;
    w.spec_ = spec;
    if (const auto colons = spec.find("::"); colons != std::string::npos) {
        w.type_ = spec.substr(0, colons);
        w.field_ = spec.substr(colons + 2);
        const ClassDesc* desc = world.registry().find(w.type_);
        if (desc == nullptr) {
            error = "--watch " + spec + ": no component class " + quoted_text(w.type_);
            return std::nullopt;
        }
        if (desc->class_value(w.field_) == nullptr) {
            error = "--watch " + spec + ": " + w.type_ + " has no class-wide value " + quoted_text(w.field_);
            return std::nullopt;
        }
        return w;
    }
    // The dot is sought after the last slash, so dots in object names do no harm.
    // "Level/Exit/EndUnlockLevel.releasedLevel" has its last slash at 10 and its dot at 25, giving
    // path "Level/Exit", type "EndUnlockLevel" and field "releasedLevel".
    const auto slash = spec.rfind('/');
    const auto dot = slash == std::string::npos ? std::string::npos : spec.find('.', slash);
    // A leading slash as the only one would leave the path empty, which read takes as the mark of
    // a class-wide value.
    if (slash == std::string::npos || slash == 0 || dot == std::string::npos || dot == slash + 1 ||
        dot + 1 == spec.size()) {
        error = "--watch " + spec + ": expected PATH/Type.field or Type::field";
        return std::nullopt;
    }
    w.path_ = spec.substr(0, slash);
    w.type_ = spec.substr(slash + 1, dot - slash - 1);
    w.field_ = spec.substr(dot + 1);
    if (w.type_ == "Transform") {
        if (w.field_ != "position" && w.field_ != "rotation" && w.field_ != "scale") {
            error = "--watch " + spec + ": a transform has position, rotation and scale";
            return std::nullopt;
        }
        return w;
    }
    const ClassDesc* desc = world.registry().find(w.type_);
    if (desc == nullptr) {
        error = "--watch " + spec + ": no component class " + quoted_text(w.type_);
        return std::nullopt;
    }
    // A state machine's parameters come with its controller, which only the running scene knows.
    if (desc->field(w.field_) == nullptr && w.type_ != kStateMachine) {
        error = "--watch " + spec + ": " + w.type_ + " has no field " + quoted_text(w.field_);
        return std::nullopt;
    }
    return w;
}

std::string Watch::read(const World& world) const {
    // Neither lookup is tested for null, because parse found both. The world must therefore have
    // the registry that parse was given, or one with the same class and value.
    if (path_.empty()) return world.registry().find(type_)->class_value(field_)->text();
    const SceneObject* o = world.find_path(path_);
    if (o == nullptr) return "missing";
    std::string out;
    if (type_ == "Transform") {
        const Transform& t = o->transform();
        if (field_ == "position") FieldTraits<Vec3>::print(t.local_position(), out);
        else if (field_ == "rotation") FieldTraits<Quat>::print(t.local_rotation(), out);
        else FieldTraits<Vec3>::print(t.local_scale(), out);
        return out;
    }
    const Component* c = o->component_named(type_);
    if (c == nullptr) return "missing";
    // A described field wins over a state machine parameter of the same name.
    if (const FieldInfo* field = c->class_desc().field(field_); field != nullptr) {
        field->print(*c, out);
        return out;
    }
    // A state machine's current state of its first layer, or one of its parameters by name.
    const auto& machine = static_cast<const StateMachine&>(*c);
    if (field_ == kCurrentState) {
        FieldTraits<std::string>::print(machine.current_state(), out);
        return out;
    }
    return machine.parameter_text(field_).value_or("missing");
}

std::optional<std::string> Watch::poll(const World& world) {
    std::string now = read(world);
    // last_ is empty at first, so the first poll reports even "missing". Values 3, 3, 4 over three
    // frames give lines for the first and third.
    if (last_ && *last_ == now) return std::nullopt;
    last_ = now;
    return "watch " + spec_ + " " + now;
}

} // namespace fieldops
