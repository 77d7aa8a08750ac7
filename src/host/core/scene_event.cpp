/*
 * Fires and loads lists of operations bound to components. Reading an entry resolves the component
 * first, then looks the operation up in that component's class, then converts the argument to the
 * kind the operation declares. An entry with a problem is reported and left out, and the remaining
 * entries are still read. Calls hold plain pointers, so copying a component has to remap them, and
 * destroying one has to null them before the list fires again.
 */
#include "host/core/scene_event.hpp"

#include "host/core/component.hpp"
#include "host/core/format.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"

#include <algorithm>

namespace fieldops {

void SceneEvent::fire() const { fire(Arg{}); }

void SceneEvent::fire(const Arg& value) const {
    // A call may change the list (a copy of this component, a reload); walk a snapshot.
    const std::vector<Call> calls = calls_;
    for (const Call& call : calls) {
        if (call.target == nullptr || call.op == nullptr) continue; // its object was destroyed
        call.target->world().call(*call.target, *call.op, call.has_arg ? call.arg : value);
    }
}

namespace {

// On true, out holds the alternative that matches the operation's kind; on false the call must not
// be kept. The returns use the comma operator to assign and report success in one step.
bool read_arg(const OpInfo& op, const JsonAt& at, LoadContext& ctx, Arg& out) {
    const Json& v = at.value;
    const ArgKind kind = op.arg();
    switch (kind) {
    case ArgKind::None: ctx.problem(at, "this operation takes no argument"); return false;
    case ArgKind::Bool:
        if (v.is_boolean()) return out = v.get<bool>(), true;
        break;
    case ArgKind::Int:
        // Unsigned values are compared before any conversion: 18446744073709551615 read as a
        // signed 64-bit number would wrap to -1 and pass the range check. 2147483647 is accepted,
        // 2147483648 is not, and neither is 1.0, which JSON holds as a float.
        if (v.is_number_unsigned()
                ? v.get<std::uint64_t>() <= INT32_MAX
                : v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX)
            return out = static_cast<std::int32_t>(v.get<std::int64_t>()), true;
        break;
    case ArgKind::Float:
        if (v.is_number()) { // one a float cannot hold is a problem of its own, as it is for a field
            float f = 0.0f;
            if (!detail::read_number(at, ctx, f)) return false;
            return out = f, true;
        }
        break;
    case ArgKind::String:
        if (v.is_string()) {
            const std::string& text = v.get_ref<const std::string&>();
            // An empty name passes here, and so does any text for an operation whose argument is
            // not a scene name.
            if (op.arg_names() == FieldCheck::Names::Scene && !text.empty() && !ctx.scene_listed(text)) {
                detail::check_scene_name(text, at, ctx); // says which scene is missing
                return false;
            }
            return out = text, true;
        }
        break;
    case ArgKind::Object: {
        // The cast makes out hold a null SceneObject pointer rather than an empty Arg, so a null
        // written in the file counts as the call's own argument.
        if (v.is_null()) return out = static_cast<SceneObject*>(nullptr), true;
        SceneObject* o = ctx.object(at);
        if (o == nullptr) return false;
        return out = o, true;
    }
    }
    // Reached only by a break above: the JSON type is wrong, or an integer is out of range.
    ctx.problem(at, std::string("expected ") + arg_kind_name(kind) + ", got " + describe_json(v));
    return false;
}

// Whether the list is a field of target itself, so that a call to target's own firing operation comes back.
bool held_by(const SceneEvent& list, const Component& target) {
    std::string suffix;
    return std::ranges::any_of(target.class_desc().fields(),
                               [&](const auto& f) { return f->holds(target, &list, suffix); });
}

} // namespace

void FieldTraits<SceneEvent>::read(SceneEvent& out, const JsonAt& at, LoadContext& ctx) {
    // Clearing first also makes a prefab instance's list replace the one read from its prefab, not
    // add to it.
    out.calls().clear(); // what fires the list is the class's, not the file's
    if (!at.value.is_array()) {
        ctx.problem(at, "expected a list of calls [{ \"call\": \"@id/Type\", \"method\": \"Name\" }], got " +
                            describe_json(at.value));
        return;
    }
    for (std::size_t i = 0; i < at.value.size(); ++i) {
        const JsonAt entry = at.child(i);
        if (!entry.value.is_object()) {
            ctx.problem(entry, "expected a call { \"call\": \"@id/Type\", \"method\": \"Name\" }, got " +
                                   describe_json(entry.value));
            continue;
        }
        // An unknown key only marks the entry as bad, so the checks below still run and one load
        // can report several mistakes.
        bool ok = true;
        for (const auto& [key, value] : entry.value.items()) {
            if (key != "call" && key != "method" && key != "arg") {
                ctx.problem(entry.child(key),
                            "unknown key " + quoted_text(key) + " in a call (expected call, method, arg)");
                ok = false;
            }
        }
        if (!entry.value.contains("call") || !entry.value.contains("method")) {
            ctx.problem(entry, "a call needs \"call\": \"@id/Type\" and \"method\"");
            continue;
        }
        const JsonAt method = entry.child("method");
        if (!method.value.is_string()) {
            ctx.problem(method, "expected an operation name, got " + describe_json(method.value));
            continue;
        }
        std::string type;
        Component* target = ctx.component(entry.child("call"), type);
        if (target == nullptr) {
            // An empty type means a reference without a slash, such as "@door", which the context
            // returns without a report. With a type set, the problem has been told already.
            if (type.empty()) ctx.problem(entry.child("call"), "expected \"@id/Type\" naming a component");
            continue;
        }
        const std::string& name = method.value.get_ref<const std::string&>();
        const OpInfo* op = target->class_desc().op(name);
        if (op == nullptr) {
            std::string known;
            for (const auto& o : target->class_desc().ops()) known += (known.empty() ? "" : ", ") + o->name();
            ctx.problem(method, target->class_name() + " has no operation " + quoted_text(name) +
                                    (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")"));
            continue;
        }
        // With SetValue as the firing operation, a call to SetValue on the component that holds
        // this list is refused, while SetValue on another component of the same class is accepted.
        if (!out.fired_by().empty() && name == out.fired_by() && held_by(out, *target)) {
            ctx.problem(entry, "calls " + name + " on its own " + target->class_name() +
                                   ", which fires this list again: a loop");
            continue;
        }
        SceneEvent::Call call{target, op, Arg{}, false};
        if (entry.value.contains("arg")) {
            call.has_arg = true;
            // read_arg stands left of the && so that a bad argument is reported even when ok is
            // already false.
            ok = read_arg(*op, entry.child("arg"), ctx, call.arg) && ok;
        }
        if (ok) out.calls().push_back(std::move(call));
    }
}

void FieldTraits<SceneEvent>::print(const SceneEvent& v, std::string& out) {
    out += std::to_string(v.calls().size()) + " calls";
}

void FieldTraits<SceneEvent>::clone(SceneEvent& dst, const SceneEvent& src, const CloneMap& map) {
    // Copies the firing operation's name along with the calls. The op pointers can stay as they
    // are, since they belong to the class and not to one instance.
    dst = src;
    for (SceneEvent::Call& c : dst.calls()) {
        c.target = map.map(c.target);
        if (auto* o = std::get_if<SceneObject*>(&c.arg)) *o = map.map(*o);
    }
}

// Calls are nulled in place, not erased, and fire() skips those without a target. A call whose
// object argument dies stays bound and passes a null object from then on.
void FieldTraits<SceneEvent>::forget(SceneEvent& v, const DyingSet& dying) {
    for (SceneEvent::Call& c : v.calls()) {
        if (c.target != nullptr && dying.dying(c.target)) c.target = nullptr;
        if (auto* o = std::get_if<SceneObject*>(&c.arg); o != nullptr && *o != nullptr && dying.dying(*o)) *o = nullptr;
    }
}

} // namespace fieldops
