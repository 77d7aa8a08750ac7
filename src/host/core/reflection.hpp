#pragma once

#include "host/core/component.hpp"
#include "host/core/field_traits.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace fieldops {

class SceneObject;

// The argument of an operation called from data: none, bool, int, float, string or object.
using Arg = std::variant<std::monostate, bool, std::int32_t, float, std::string, SceneObject*>;
enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* arg_kind_name(ArgKind kind);
ArgKind arg_kind_of(const Arg& arg);

// One field of a component class, reached by name from scenes, watches and animation tracks.
class FieldInfo {
public:
    FieldInfo(std::string name, const std::type_info& type) : name_(std::move(name)), type_(&type) {}
    virtual ~FieldInfo() = default;

    const std::string& name() const { return name_; }
    const std::type_info& value_type() const { return *type_; }

    virtual void read(Component& c, const JsonAt& at, LoadContext& ctx) const = 0;
    virtual void print(const Component& c, std::string& out) const = 0;
    virtual void clone(Component& dst, const Component& src, const CloneMap& map) const = 0;
    virtual void forget(Component& c, const DyingSet& dying) const = 0;
    // Whether the field can hold a reference into the scene (only those need forget()).
    virtual bool refers() const = 0;
    // A float the field holds: part 0 for a float field, 'x', 'y', 'z', 'a' (and 'r', 'g', 'b') for parts.
    virtual float* float_part(Component& c, char part) const = 0;
    virtual const void* address(const Component& c) const = 0;
    // Whether the field or an element of it sits at address; suffix gets "[i]" for an element.
    virtual bool holds(const Component& c, const void* address, std::string& suffix) const = 0;

    template <class M> M* get(Component& c) const {
        return typeid(M) == *type_ ? static_cast<M*>(const_cast<void*>(address(c))) : nullptr;
    }
    std::string text(const Component& c) const {
        std::string s;
        print(c, s);
        return s;
    }

private:
    std::string name_;
    const std::type_info* type_;
};

// An operation that data may call: SceneEvent lists, UI bindings, animation events, named messages.
class OpInfo {
public:
    OpInfo(std::string name, ArgKind arg, FieldCheck::Names arg_names = FieldCheck::Names::Anything)
        : name_(std::move(name)), arg_(arg), arg_names_(arg_names) {}
    virtual ~OpInfo() = default;
    const std::string& name() const { return name_; }
    ArgKind arg() const { return arg_; }
    // What a string argument written in data must name (a scene of the build list), as for a field.
    FieldCheck::Names arg_names() const { return arg_names_; }
    // An absent argument calls with the parameter type's default value; a mismatched one returns false.
    virtual bool invoke(Component& c, const Arg& arg) const = 0;

private:
    std::string name_;
    ArgKind arg_;
    FieldCheck::Names arg_names_;
};

// A class-wide value: a static member shared by every instance of one class, surviving scene loads.
class ClassValueInfo {
public:
    explicit ClassValueInfo(std::string name) : name_(std::move(name)) {}
    virtual ~ClassValueInfo() = default;
    const std::string& name() const { return name_; }
    virtual void print(std::string& out) const = 0;
    // Back to the value it had when the class was registered (tests start from a fresh program state).
    virtual void reset() const = 0;
    std::string text() const {
        std::string s;
        print(s);
        return s;
    }

private:
    std::string name_;
};

class ClassDesc {
public:
    using Factory = std::unique_ptr<Component> (*)();

    // A class described without its type at hand takes part in every frame pass.
    ClassDesc(std::string name, Factory factory, const std::type_info& type, FrameHooks hooks = FrameHooks::all());
    const std::string& name() const { return name_; }
    const std::type_info& type() const { return *type_; }
    std::unique_ptr<Component> create() const;
    // The frame passes that visit this class's components: the hooks it overrides.
    FrameHooks frame_hooks() const { return frame_hooks_; }

    const FieldInfo* field(std::string_view name) const;
    const OpInfo* op(std::string_view name) const;
    const ClassValueInfo* class_value(std::string_view name) const;
    const std::vector<std::unique_ptr<FieldInfo>>& fields() const { return fields_; }
    // The fields that can hold references into the scene, for clearing them when their targets go.
    const std::vector<const FieldInfo*>& reference_fields() const { return reference_fields_; }
    const std::vector<std::unique_ptr<OpInfo>>& ops() const { return ops_; }
    const std::vector<std::unique_ptr<ClassValueInfo>>& class_values() const { return class_values_; }

    void add_field(std::unique_ptr<FieldInfo> f);
    void add_op(std::unique_ptr<OpInfo> op);
    void add_class_value(std::unique_ptr<ClassValueInfo> v);

private:
    std::string name_;
    Factory factory_;
    const std::type_info* type_;
    FrameHooks frame_hooks_;
    std::vector<std::unique_ptr<FieldInfo>> fields_;
    std::vector<const FieldInfo*> reference_fields_;
    std::vector<std::unique_ptr<OpInfo>> ops_;
    std::vector<std::unique_ptr<ClassValueInfo>> class_values_;
};

// Who may set a field: scenes, or only the component itself (its own state, watched and copied all the same).
enum class FieldAccess { Scene, ReadOnly };

namespace detail {

template <class T, class M> class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, M T::*member, FieldCheck check = {}, FieldAccess access = FieldAccess::Scene)
        : FieldInfo(std::move(name), typeid(M)), member_(member), check_(check), access_(access) {}
    void read(Component& c, const JsonAt& at, LoadContext& ctx) const override {
        if (access_ == FieldAccess::ReadOnly) {
            ctx.problem(at, "is read-only: the component keeps it itself");
            return;
        }
        FieldTraits<M>::read(self(c).*member_, at, ctx);
        check_field(check_, self(c).*member_, at, ctx);
    }
    void print(const Component& c, std::string& out) const override { FieldTraits<M>::print(self(c).*member_, out); }
    void clone(Component& dst, const Component& src, const CloneMap& map) const override {
        FieldTraits<M>::clone(self(dst).*member_, self(src).*member_, map);
    }
    void forget(Component& c, const DyingSet& dying) const override { FieldTraits<M>::forget(self(c).*member_, dying); }
    bool refers() const override { return FieldTraits<M>::refers; }
    float* float_part(Component& c, char part) const override {
        return FieldTraits<M>::float_part(self(c).*member_, part);
    }
    const void* address(const Component& c) const override { return &(self(c).*member_); }
    bool holds(const Component& c, const void* address, std::string& suffix) const override {
        const M& value = self(c).*member_;
        if (static_cast<const void*>(&value) == address) return true;
        if constexpr (requires {
                          value.data();
                          value.size();
                      } &&
                      !std::is_same_v<M, std::string>) {
            using E = std::remove_cvref_t<decltype(*value.data())>;
            const auto* p = static_cast<const E*>(address);
            if (!value.empty() && std::less_equal<>{}(value.data(), p) &&
                std::less<>{}(p, value.data() + value.size())) {
                suffix = "[" + std::to_string(p - value.data()) + "]";
                return true;
            }
        }
        return false;
    }

private:
    static T& self(Component& c) { return static_cast<T&>(c); }
    static const T& self(const Component& c) { return static_cast<const T&>(c); }
    M T::*member_;
    FieldCheck check_;
    FieldAccess access_;
};

// Enums are written by name in scenes; the names are given at registration.
template <class T, class E> class EnumField final : public FieldInfo {
public:
    EnumField(std::string name, E T::*member, std::vector<std::pair<std::string, E>> names)
        : FieldInfo(std::move(name), typeid(E)), member_(member), names_(std::move(names)) {}
    void read(Component& c, const JsonAt& at, LoadContext& ctx) const override {
        if (at.value.is_string()) {
            for (const auto& [n, v] : names_)
                if (n == at.value.get_ref<const std::string&>()) {
                    self(c).*member_ = v;
                    return;
                }
        }
        std::string expected = "one of";
        for (std::size_t i = 0; i < names_.size(); ++i) expected += (i == 0 ? " \"" : ", \"") + names_[i].first + "\"";
        ctx.problem(at, "expected " + expected + ", got " + describe_json(at.value));
    }
    void print(const Component& c, std::string& out) const override {
        for (const auto& [n, v] : names_)
            if (v == self(c).*member_) {
                out += n;
                return;
            }
        out += std::to_string(static_cast<long long>(self(c).*member_));
    }
    void clone(Component& dst, const Component& src, const CloneMap&) const override {
        self(dst).*member_ = self(src).*member_;
    }
    void forget(Component&, const DyingSet&) const override {}
    bool refers() const override { return false; }
    float* float_part(Component&, char) const override { return nullptr; }
    const void* address(const Component& c) const override { return &(self(c).*member_); }
    bool holds(const Component& c, const void* address, std::string&) const override {
        return address == this->address(c);
    }

private:
    static T& self(Component& c) { return static_cast<T&>(c); }
    static const T& self(const Component& c) { return static_cast<const T&>(c); }
    E T::*member_;
    std::vector<std::pair<std::string, E>> names_;
};

template <class P> constexpr ArgKind arg_kind_for() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::int32_t>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_same_v<D, SceneObject*>) return ArgKind::Object;
    else static_assert(sizeof(P) == 0, "operations take bool, int, float, string or SceneObject*");
}

// Converts an argument to the parameter type; ints and floats convert to each other.
template <class D> bool convert_arg(const Arg& arg, D& out) {
    if (std::holds_alternative<std::monostate>(arg)) return true;
    if constexpr (std::is_same_v<D, float>) {
        if (const auto* i = std::get_if<std::int32_t>(&arg)) return out = static_cast<float>(*i), true;
    } else if constexpr (std::is_same_v<D, std::int32_t>) {
        if (const auto* f = std::get_if<float>(&arg)) {
            if (!(*f >= -2147483648.0f && *f < 2147483648.0f)) return false; // an int cannot hold it
            return out = static_cast<std::int32_t>(*f), true;
        }
    }
    if (const auto* v = std::get_if<D>(&arg)) return out = *v, true;
    return false;
}

template <class T, class R> class NullaryOp final : public OpInfo {
public:
    NullaryOp(std::string name, R (T::*fn)()) : OpInfo(std::move(name), ArgKind::None), fn_(fn) {}
    bool invoke(Component& c, const Arg&) const override {
        (static_cast<T&>(c).*fn_)();
        return true;
    }

private:
    R (T::*fn_)();
};

template <class T, class R, class P> class UnaryOp final : public OpInfo {
public:
    UnaryOp(std::string name, R (T::*fn)(P), FieldCheck::Names arg_names = FieldCheck::Names::Anything)
        : OpInfo(std::move(name), arg_kind_for<P>(), arg_names), fn_(fn) {}
    bool invoke(Component& c, const Arg& arg) const override {
        using D = std::conditional_t<std::is_same_v<std::remove_cvref_t<P>, std::string_view>, std::string,
                                     std::remove_cvref_t<P>>;
        D value{};
        if (!convert_arg(arg, value)) return false;
        (static_cast<T&>(c).*fn_)(value);
        return true;
    }

private:
    R (T::*fn_)(P);
};

template <class V> class StaticValue final : public ClassValueInfo {
public:
    StaticValue(std::string name, V* address)
        : ClassValueInfo(std::move(name)), address_(address), initial_(*address) {}
    void print(std::string& out) const override { FieldTraits<V>::print(*address_, out); }
    void reset() const override { *address_ = initial_; }

private:
    V* address_;
    V initial_;
};

} // namespace detail

// The registration builder a component class's describe() fills, in declaration order.
template <class T> class ClassInfo {
public:
    explicit ClassInfo(ClassDesc& desc) : desc_(&desc) {}

    // A field of a kind of its own, for a class whose reading needs more than the value (see Collider).
    ClassInfo& field(std::unique_ptr<FieldInfo> custom) {
        desc_->add_field(std::move(custom));
        return *this;
    }

    template <class M, class B>
    requires std::is_base_of_v<B, T> &&(!std::is_enum_v<M>)ClassInfo& field(std::string name, M B::*member) {
        desc_->add_field(std::make_unique<detail::MemberField<T, M>>(std::move(name), static_cast<M T::*>(member)));
        return *this;
    }
    // A field whose value must also pass a check: a range, or the name of a scene on the build list.
    template <class M, class B>
    requires std::is_base_of_v<B, T> &&
        (!std::is_enum_v<M>)ClassInfo& field(std::string name, M B::*member, FieldCheck check) {
        static_assert(detail::Checkable<M>, "a FieldCheck applies to float, Vec2, Vec3 and string fields");
        desc_->add_field(
            std::make_unique<detail::MemberField<T, M>>(std::move(name), static_cast<M T::*>(member), check));
        return *this;
    }
    // A field the component keeps to itself: watched and copied, but a scene that sets it has a problem.
    template <class M, class B>
    requires std::is_base_of_v<B, T> &&(!std::is_enum_v<M>)ClassInfo& read_only(std::string name, M B::*member) {
        desc_->add_field(std::make_unique<detail::MemberField<T, M>>(std::move(name), static_cast<M T::*>(member),
                                                                     FieldCheck{}, FieldAccess::ReadOnly));
        return *this;
    }
    template <class E, class B>
    requires std::is_base_of_v<B, T> && std::is_enum_v<E> ClassInfo&
    field(std::string name, E B::*member, std::vector<std::pair<std::string, E>> names) {
        desc_->add_field(
            std::make_unique<detail::EnumField<T, E>>(std::move(name), static_cast<E T::*>(member), std::move(names)));
        return *this;
    }
    template <class R, class B>
    requires std::is_base_of_v<B, T> ClassInfo& op(std::string name, R (B::*fn)()) {
        desc_->add_op(std::make_unique<detail::NullaryOp<T, R>>(std::move(name), static_cast<R (T::*)()>(fn)));
        return *this;
    }
    template <class R, class P, class B>
    requires std::is_base_of_v<B, T> ClassInfo& op(std::string name, R (B::*fn)(P)) {
        desc_->add_op(std::make_unique<detail::UnaryOp<T, R, P>>(std::move(name), static_cast<R (T::*)(P)>(fn)));
        return *this;
    }
    // An operation whose string argument, written in data, must name a scene on the build list.
    template <class R, class P, class B>
    requires std::is_base_of_v<B, T> ClassInfo& op(std::string name, R (B::*fn)(P), FieldCheck::Names arg_names) {
        static_assert(detail::arg_kind_for<P>() == ArgKind::String, "only a string argument names something");
        desc_->add_op(
            std::make_unique<detail::UnaryOp<T, R, P>>(std::move(name), static_cast<R (T::*)(P)>(fn), arg_names));
        return *this;
    }
    template <class V> ClassInfo& class_value(std::string name, V* address) {
        desc_->add_class_value(std::make_unique<detail::StaticValue<V>>(std::move(name), address));
        return *this;
    }

private:
    ClassDesc* desc_;
};

// Every component class the content can name. One registration list per module fills it (see
// register_*_components); nothing else can be created or called from data.
class Registry {
public:
    template <class T> ClassDesc& add(std::string name) {
        auto desc = std::make_unique<ClassDesc>(
            std::move(name), []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }, typeid(T),
            HookProbe::frame_hooks<T>());
        ClassInfo<T> info(*desc);
        T::describe(info);
        return add(std::move(desc));
    }

    const ClassDesc* find(std::string_view name) const;
    const ClassDesc* find(const std::type_info& type) const;
    const std::vector<std::unique_ptr<ClassDesc>>& classes() const { return classes_; }
    void reset_class_values() const;

private:
    ClassDesc& add(std::unique_ptr<ClassDesc> desc);
    std::vector<std::unique_ptr<ClassDesc>> classes_;
};

} // namespace fieldops
