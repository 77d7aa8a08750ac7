#pragma once

#include "host/core/json_arena.hpp"
#include "host/core/math.hpp"

#include <concepts>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace fieldops {

class Component;
class SceneObject;
class Transform;

// Every JSON value takes its memory through JsonAllocator, so that a document read whole can sit in an arena.
using Json =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double, JsonAllocator>;

// A set of layers, as queries and filters take them.
struct LayerMask {
    std::uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u) != 0; }
    static LayerMask everything() { return LayerMask{~0u}; }
    static LayerMask of(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers) m.bits |= 1u << l;
        return m;
    }
    bool operator==(const LayerMask&) const = default;
};

enum class AssetKind { Sound, Texture, Anim, Mesh };

// A named asset under content/sounds, content/textures, content/anims or content/meshes; written "sound:name"
// in scenes.
template <AssetKind K> struct AssetRef {
    std::string name;
    bool empty() const { return name.empty(); }
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AssetRef&) const = default;
};
using SoundRef = AssetRef<AssetKind::Sound>;
using TextureRef = AssetRef<AssetKind::Texture>;
using AnimRef = AssetRef<AssetKind::Anim>;
using MeshRef = AssetRef<AssetKind::Mesh>;

const char* asset_prefix(AssetKind kind); // "sound"
const char* asset_folder(AssetKind kind); // "sounds"

class JsonSource;

// A JSON value and where it sits in its document (its node there), so a problem can name its line and column.
// A value the loader made itself stands where the value it came from stood.
struct JsonAt {
    const Json& value;
    const JsonSource* source = nullptr; // null: a value of no document
    std::uint32_t node = 0;             // in source

    JsonAt child(std::string_view key) const;
    JsonAt child(std::size_t index) const;
    // The same place, holding another value.
    JsonAt holding(const Json& other) const { return JsonAt{other, source, node}; }
};

// The numbers a field accepts, each component of a vector alike.
struct ValueRange {
    enum class Low { AtLeast, Above }; // whether min itself is allowed
    float min = 0.0f;
    float max = 0.0f;
    Low low = Low::AtLeast;
};

// What a field's value must be beyond its type: numbers in a range, a string naming a scene of the build list.
struct FieldCheck {
    enum class Names { Anything, Scene };
    std::optional<ValueRange> range = std::nullopt;
    Names names = Names::Anything;
};

// What a field reader needs from the loader: resolving ids, checking assets, reporting problems.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual void problem(const JsonAt& at, const std::string& message) = 0;
    // "@id" to an object of this document, "prefab:name" to a prefab template; reports and returns null.
    virtual SceneObject* object(const JsonAt& at) = 0;
    // "@id/Type" (or "@id" for the first component of the wanted type, checked by the caller).
    virtual Component* component(const JsonAt& at, std::string& type_out) = 0;
    virtual bool asset_exists(AssetKind kind, const std::string& name) = 0;
    // Further checks of an asset that exists: where its file leads, and what it holds.
    virtual void check_asset(AssetKind kind, const std::string& name, const JsonAt& at) = 0;
    // Whether a scene of this name is on the build list (any name when the folder has no list).
    virtual bool scene_listed(const std::string& name) = 0;
    // The registered name of a component class, for messages; empty for a class the registry lacks.
    virtual std::string class_name(const std::type_info& type) = 0;
};

// Maps references inside a copied tree to the copies; references outside stay as they are.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    virtual SceneObject* map(SceneObject* original) const = 0;
    virtual Component* map(Component* original) const = 0;
    virtual Transform* map(Transform* original) const = 0;
};

// Tells which objects and components are going away, so references to them can be cleared.
class DyingSet {
public:
    virtual ~DyingSet() = default;
    virtual bool dying(const SceneObject* object) const = 0;
    virtual bool dying(const Component* component) const = 0;
    virtual bool dying(const Transform* transform) const = 0;
};

std::string describe_json(const Json& value); // short form of a value for messages
std::string object_path_or_none(const SceneObject* object);
std::string format_watch_float(double v);

// How each field type is read from a scene, printed for --watch, copied and cleared. Specialised per type.
template <class M> struct FieldTraits;

template <class M>
concept Reflectable = requires {
    FieldTraits<M>::type_name;
};

namespace detail {
template <class M> struct PlainTraits {
    static constexpr bool refers = false; // holds no reference into the scene
    static void clone(M& dst, const M& src, const CloneMap&) { dst = src; }
    static void forget(M&, const DyingSet&) {}
    static float* float_part(M&, char) { return nullptr; }
};
bool read_number(const JsonAt& at, LoadContext& ctx, float& out);
bool read_floats(const JsonAt& at, LoadContext& ctx, float* out, std::size_t min_count, std::size_t count,
                 const char* what);
void print_floats(const float* v, std::size_t count, std::string& out);
void check_floats(const ValueRange& range, const float* v, std::size_t count, const JsonAt& at, LoadContext& ctx);
void check_scene_name(const std::string& name, const JsonAt& at, LoadContext& ctx);

// The field types a FieldCheck applies to: numbers and vectors take ranges, strings take names.
template <class M>
concept Checkable =
    std::is_same_v<M, float> || std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> || std::is_same_v<M, std::string>;

// The checks a field's registration asks for, on the value just read.
template <class M> void check_field(const FieldCheck& check, M& value, const JsonAt& at, LoadContext& ctx) {
    if constexpr (std::is_same_v<M, float>) {
        if (check.range) check_floats(*check.range, &value, 1, at, ctx);
    } else if constexpr (std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3>) {
        if (check.range) check_floats(*check.range, glm::value_ptr(value), M::length(), at, ctx);
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (check.names == FieldCheck::Names::Scene) check_scene_name(value, at, ctx);
    }
}
} // namespace detail

template <> struct FieldTraits<bool> : detail::PlainTraits<bool> {
    static constexpr const char* type_name = "a boolean";
    static void read(bool& out, const JsonAt& at, LoadContext& ctx);
    static void print(const bool& v, std::string& out) { out += v ? "true" : "false"; }
};

template <> struct FieldTraits<std::int32_t> : detail::PlainTraits<std::int32_t> {
    static constexpr const char* type_name = "an integer";
    static void read(std::int32_t& out, const JsonAt& at, LoadContext& ctx);
    static void print(const std::int32_t& v, std::string& out) { out += std::to_string(v); }
};

template <> struct FieldTraits<float> : detail::PlainTraits<float> {
    static constexpr const char* type_name = "a number";
    static void read(float& out, const JsonAt& at, LoadContext& ctx);
    static void print(const float& v, std::string& out) { out += format_watch_float(v); }
    static float* float_part(float& v, char part) { return part == 0 ? &v : nullptr; }
};

template <> struct FieldTraits<std::string> : detail::PlainTraits<std::string> {
    static constexpr const char* type_name = "a string";
    static void read(std::string& out, const JsonAt& at, LoadContext& ctx);
    static void print(const std::string& v, std::string& out);
};

template <> struct FieldTraits<Vec2> : detail::PlainTraits<Vec2> {
    static constexpr const char* type_name = "[x, y]";
    static void read(Vec2& out, const JsonAt& at, LoadContext& ctx) {
        detail::read_floats(at, ctx, glm::value_ptr(out), 2, 2, type_name);
    }
    static void print(const Vec2& v, std::string& out) { detail::print_floats(glm::value_ptr(v), 2, out); }
    static float* float_part(Vec2& v, char part);
};

template <> struct FieldTraits<Vec3> : detail::PlainTraits<Vec3> {
    static constexpr const char* type_name = "[x, y, z]";
    static void read(Vec3& out, const JsonAt& at, LoadContext& ctx) {
        detail::read_floats(at, ctx, glm::value_ptr(out), 3, 3, type_name);
    }
    static void print(const Vec3& v, std::string& out) { detail::print_floats(glm::value_ptr(v), 3, out); }
    static float* float_part(Vec3& v, char part);
};

template <> struct FieldTraits<Color> : detail::PlainTraits<Color> {
    static constexpr const char* type_name = "a colour [r, g, b, a]";
    static void read(Color& out, const JsonAt& at, LoadContext& ctx);
    static void print(const Color& v, std::string& out) {
        const float rgba[4] = {v.r, v.g, v.b, v.a};
        detail::print_floats(rgba, 4, out);
    }
    static float* float_part(Color& v, char part);
};

// Rotations are written as Euler degrees [x, y, z] in the game's convention.
template <> struct FieldTraits<Quat> : detail::PlainTraits<Quat> {
    static constexpr const char* type_name = "Euler degrees [x, y, z]";
    static void read(Quat& out, const JsonAt& at, LoadContext& ctx);
    static void print(const Quat& v, std::string& out);
};

// A layer mask is written as its bits (an integer) or as a list of layer numbers 0 to 31.
template <> struct FieldTraits<LayerMask> : detail::PlainTraits<LayerMask> {
    static constexpr const char* type_name = "a layer mask (bits, or a list of layers 0 to 31)";
    static void read(LayerMask& out, const JsonAt& at, LoadContext& ctx);
    static void print(const LayerMask& v, std::string& out) { out += std::to_string(v.bits); }
};

template <AssetKind K> struct FieldTraits<AssetRef<K>> : detail::PlainTraits<AssetRef<K>> {
    static constexpr const char* type_name = "an asset reference";
    static void read(AssetRef<K>& out, const JsonAt& at, LoadContext& ctx);
    static void print(const AssetRef<K>& v, std::string& out) {
        out += v.empty() ? std::string("none") : std::string(asset_prefix(K)) + ":" + v.name;
    }
};
void read_asset_name(AssetKind kind, std::string& out, const JsonAt& at, LoadContext& ctx);
template <AssetKind K> void FieldTraits<AssetRef<K>>::read(AssetRef<K>& out, const JsonAt& at, LoadContext& ctx) {
    read_asset_name(K, out.name, at, ctx);
}

template <> struct FieldTraits<SceneObject*> {
    static constexpr bool refers = true;
    static constexpr const char* type_name = "an object reference \"@id\"";
    static void read(SceneObject*& out, const JsonAt& at, LoadContext& ctx);
    static void print(SceneObject* const& v, std::string& out) { out += object_path_or_none(v); }
    static void clone(SceneObject*& dst, SceneObject* const& src, const CloneMap& map) { dst = map.map(src); }
    static void forget(SceneObject*& v, const DyingSet& d) {
        if (v != nullptr && d.dying(v)) v = nullptr;
    }
    static float* float_part(SceneObject*&, char) { return nullptr; }
};

template <> struct FieldTraits<Transform*> {
    static constexpr bool refers = true;
    static constexpr const char* type_name = "a transform reference \"@id\"";
    static void read(Transform*& out, const JsonAt& at, LoadContext& ctx);
    static void print(Transform* const& v, std::string& out);
    static void clone(Transform*& dst, Transform* const& src, const CloneMap& map) { dst = map.map(src); }
    static void forget(Transform*& v, const DyingSet& d) {
        if (v != nullptr && d.dying(v)) v = nullptr;
    }
    static float* float_part(Transform*&, char) { return nullptr; }
};

// A typed component reference: "@id/Type", or "@id" for the first component of the field's type.
Component* read_component_ref(const JsonAt& at, LoadContext& ctx, const std::type_info& wanted,
                              Component* (*cast)(Component*));
void print_component_ref(const Component* c, std::string& out);

template <class C>
requires std::derived_from<C, Component>
struct FieldTraits<C*> {
    static constexpr bool refers = true;
    static constexpr const char* type_name = "a component reference \"@id/Type\"";
    static void read(C*& out, const JsonAt& at, LoadContext& ctx) {
        out = static_cast<C*>(
            read_component_ref(at, ctx, typeid(C), [](Component* c) -> Component* { return dynamic_cast<C*>(c); }));
    }
    static void print(C* const& v, std::string& out) { print_component_ref(v, out); }
    static void clone(C*& dst, C* const& src, const CloneMap& map) {
        dst = src == nullptr ? nullptr : dynamic_cast<C*>(map.map(static_cast<Component*>(src)));
    }
    static void forget(C*& v, const DyingSet& d) {
        if (v != nullptr && d.dying(static_cast<const Component*>(v))) v = nullptr;
    }
    static float* float_part(C*&, char) { return nullptr; }
};

// Arrays and lists of any of the above are JSON lists.
template <class E> struct FieldTraits<std::vector<E>> {
    static constexpr bool refers = FieldTraits<E>::refers;
    static constexpr const char* type_name = "a list";
    static void read(std::vector<E>& out, const JsonAt& at, LoadContext& ctx) {
        if (!at.value.is_array()) {
            ctx.problem(at, std::string("expected a list, got ") + describe_json(at.value));
            return;
        }
        out.assign(at.value.size(), E{});
        for (std::size_t i = 0; i < at.value.size(); ++i) {
            E element{}; // a temporary, so that std::vector<bool> works too
            FieldTraits<E>::read(element, at.child(i), ctx);
            out[i] = std::move(element);
        }
    }
    static void print(const std::vector<E>& v, std::string& out) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i != 0) out += ", ";
            FieldTraits<E>::print(v[i], out);
        }
        out += ']';
    }
    static void clone(std::vector<E>& dst, const std::vector<E>& src, const CloneMap& map) {
        dst.assign(src.size(), E{});
        for (std::size_t i = 0; i < src.size(); ++i) {
            E element{};
            FieldTraits<E>::clone(element, src[i], map);
            dst[i] = std::move(element);
        }
    }
    static void forget(std::vector<E>& v, const DyingSet& d) {
        if constexpr (!std::is_same_v<E, bool>)
            for (E& e : v) FieldTraits<E>::forget(e, d);
    }
    static float* float_part(std::vector<E>&, char) { return nullptr; }
};

} // namespace fieldops
