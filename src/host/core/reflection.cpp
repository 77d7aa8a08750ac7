/*
 * Keeps the by-name descriptions of component classes: a Registry owns the ClassDescs, and each of
 * those owns its fields, operations and class values. Lookups scan in registration order and
 * return null when nothing matches. The add functions use the same lookups to refuse a second
 * entry of the same name with a logic_error, so a name always means one thing within its list.
 */
#include "host/core/reflection.hpp"

#include "host/core/component.hpp"

#include <stdexcept>

namespace fieldops {

// The names carry their article so that they fit into a sentence. The switch has no default, which
// lets a compiler warn when a new ArgKind is left out.
const char* arg_kind_name(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a boolean";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object";
    }
    return "?";
}

// The numbers are positions in the Arg variant, so reordering its alternatives means changing
// these cases too. Index 0, the monostate, falls to the default.
ArgKind arg_kind_of(const Arg& arg) {
    switch (arg.index()) {
    case 1: return ArgKind::Bool;
    case 2: return ArgKind::Int;
    case 3: return ArgKind::Float;
    case 4: return ArgKind::String;
    case 5: return ArgKind::Object;
    default: return ArgKind::None;
    }
}

// Every component has "enabled"; setting it from a scene happens before any hook, so no hooks run here.
class EnabledField final : public FieldInfo {
public:
    EnabledField() : FieldInfo("enabled", typeid(bool)) {}
    void read(Component& c, const JsonAt& at, LoadContext& ctx) const override {
        FieldTraits<bool>::read(c.enabled_, at, ctx);
    }
    void print(const Component& c, std::string& out) const override { FieldTraits<bool>::print(c.enabled_, out); }
    void clone(Component& dst, const Component& src, const CloneMap&) const override { dst.enabled_ = src.enabled_; }
    void forget(Component&, const DyingSet&) const override {}
    bool refers() const override { return false; }
    float* float_part(Component&, char) const override { return nullptr; }
    const void* address(const Component& c) const override { return &c.enabled_; }
    // A bool has no elements, so the suffix is left untouched.
    bool holds(const Component& c, const void* address, std::string&) const override { return address == &c.enabled_; }
};

ClassDesc::ClassDesc(std::string name, Factory factory, const std::type_info& type, FrameHooks hooks)
    : name_(std::move(name)), factory_(factory), type_(&type), frame_hooks_(hooks) {
    // Goes in before describe() can add anything, so a class registering its own "enabled" is
    // refused as a duplicate. Skipping add_field loses nothing, because this field refers to
    // nothing.
    fields_.push_back(std::make_unique<EnabledField>());
}

std::unique_ptr<Component> ClassDesc::create() const {
    std::unique_ptr<Component> c = factory_();
    // Set only after the factory returns, so a component's constructor can't rely on it. The
    // pointer doesn't own the description, which must outlive the component.
    c->desc_ = this;
    return c;
}

const FieldInfo* ClassDesc::field(std::string_view name) const {
    for (const auto& f : fields_)
        if (f->name() == name) return f.get();
    return nullptr;
}

const OpInfo* ClassDesc::op(std::string_view name) const {
    for (const auto& o : ops_)
        if (o->name() == name) return o.get();
    return nullptr;
}

const ClassValueInfo* ClassDesc::class_value(std::string_view name) const {
    for (const auto& v : class_values_)
        if (v->name() == name) return v.get();
    return nullptr;
}

void ClassDesc::add_field(std::unique_ptr<FieldInfo> f) {
    if (field(f->name()) != nullptr) throw std::logic_error(name_ + " registers field " + f->name() + " twice");
    // Has to come before the move below, which empties f. The raw pointer stays good because
    // moving a unique_ptr leaves the object where it is.
    if (f->refers()) reference_fields_.push_back(f.get());
    fields_.push_back(std::move(f));
}

void ClassDesc::add_op(std::unique_ptr<OpInfo> o) {
    // Only operations are searched, so an operation may share its name with a field.
    if (op(o->name()) != nullptr) throw std::logic_error(name_ + " registers operation " + o->name() + " twice");
    ops_.push_back(std::move(o));
}

void ClassDesc::add_class_value(std::unique_ptr<ClassValueInfo> v) {
    if (class_value(v->name()) != nullptr)
        throw std::logic_error(name_ + " registers class value " + v->name() + " twice");
    class_values_.push_back(std::move(v));
}

// Only names are compared: one type registered under two names is accepted, and the lookup by type
// then finds the first.
ClassDesc& Registry::add(std::unique_ptr<ClassDesc> desc) {
    if (find(desc->name()) != nullptr) throw std::logic_error("component class " + desc->name() + " registered twice");
    classes_.push_back(std::move(desc));
    // The reference survives later additions, since a growing vector moves the unique_ptrs and not
    // the descriptions.
    return *classes_.back();
}

const ClassDesc* Registry::find(std::string_view name) const {
    for (const auto& c : classes_)
        if (c->name() == name) return c.get();
    return nullptr;
}

// Matches the exact type, so asking with a base class doesn't find a class derived from it.
const ClassDesc* Registry::find(const std::type_info& type) const {
    for (const auto& c : classes_)
        if (c->type() == type) return c.get();
    return nullptr;
}

// Can be const because the registry itself doesn't change; what is written are the values the
// entries point to.
void Registry::reset_class_values() const {
    for (const auto& c : classes_)
        for (const auto& v : c->class_values()) v->reset();
}

} // namespace fieldops
