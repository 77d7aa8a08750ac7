/*
 * Reads JSON values into component fields, checks them and prints fields back as text. Each reader
 * gets the value together with its place in the document, and on a misfit it reports through the
 * LoadContext and returns. A refused scalar, colour, rotation, layer mask or asset name leaves the
 * field as it was, whereas a refused reference becomes null. Range and scene name checks are
 * separate functions that judge a value already read and never change it.
 */
#include "host/core/field_traits.hpp"

#include "host/core/component.hpp"
#include "host/core/format.hpp"
#include "host/core/json_source.hpp"
#include "host/core/reflection.hpp"
#include "host/core/scene_object.hpp"

#include <cmath>
#include <limits>

namespace fieldops {

// With no default case, a compiler that checks switches can point out a kind added without its
// prefix. The final "?" covers a value outside the enum.
const char* asset_prefix(AssetKind kind) {
    switch (kind) {
    case AssetKind::Sound: return "sound";
    case AssetKind::Texture: return "texture";
    case AssetKind::Anim: return "anim";
    case AssetKind::Mesh: return "mesh";
    }
    return "?";
}

const char* asset_folder(AssetKind kind) {
    switch (kind) {
    case AssetKind::Sound: return "sounds";
    case AssetKind::Texture: return "textures";
    case AssetKind::Anim: return "anims";
    case AssetKind::Mesh: return "meshes";
    }
    return "?";
}

// The node moves down together with the value, so a problem in a nested value is reported at its
// own place. at() throws on a missing key, so callers test the shape first. The result refers to
// the child and does not copy it, so the document must outlive it.
JsonAt JsonAt::child(std::string_view key) const {
    return JsonAt{value.at(key), source, source == nullptr ? node : source->member_node(node, key)};
}

JsonAt JsonAt::child(std::size_t index) const {
    return JsonAt{value.at(index), source, source == nullptr ? node : source->element_node(node, index)};
}

std::string describe_json(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
        return quoted_text(value.get_ref<const std::string&>());
    }
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    // Numbers end up here. Text longer than 40 characters is cut to 37 plus three dots, which
    // makes exactly 40.
    default: {
        std::string s = value.dump();
        return s.size() > 40 ? s.substr(0, 37) + "..." : s;
    }
    }
}

std::string object_path_or_none(const SceneObject* object) { return object == nullptr ? "none" : object->path(); }

std::string format_watch_float(double v) { return format_float3(v); }

namespace detail {

bool read_number(const JsonAt& at, LoadContext& ctx, float& out) {
    if (!at.value.is_number()) {
        ctx.problem(at, std::string("expected a number, got ") + describe_json(at.value));
        return false;
    }
    // Read as a double first, so that a number such as 1e39, beyond the largest float, is refused
    // before the cast, whose result would be undefined.
    const double d = at.value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        ctx.problem(at, "number out of range: " + describe_json(at.value));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Accepts a list of min_count to count numbers and writes straight into out. Elements before or
// after a bad one are still stored, so a caller that must not end up with a half-read value passes
// a temporary, as the colour and rotation readers do.
bool read_floats(const JsonAt& at, LoadContext& ctx, float* out, std::size_t min_count, std::size_t count,
                 const char* what) {
    if (!at.value.is_array() || at.value.size() < min_count || at.value.size() > count) {
        ctx.problem(at, std::string("expected ") + what + ", got " + describe_json(at.value) +
                            (at.value.is_array() ? " of " + std::to_string(at.value.size()) : std::string()));
        return false;
    }
    bool ok = true;
    // read_number stands left of the && so that it runs even after a failure: [1, "a", "b"]
    // reports two problems, not one.
    for (std::size_t i = 0; i < at.value.size(); ++i) ok = read_number(at.child(i), ctx, out[i]) && ok;
    return ok;
}

namespace {
// "0", "1000000", "0.5": a bound as a designer would write it.
std::string bound_text(float v) {
    // The 1e15 limit keeps the cast well inside long long; larger or fractional bounds go to
    // format_float3.
    return v == std::floor(v) && std::fabs(v) < 1e15f ? format_int(static_cast<long long>(v)) : format_float3(v);
}
} // namespace

// Stops at the first number outside the range, so a vector yields at most one problem here. With
// min 0, Low::Above refuses 0 and accepts 0.1, while Low::AtLeast accepts both. A NaN fails either
// comparison.
void check_floats(const ValueRange& range, const float* v, std::size_t count, const JsonAt& at, LoadContext& ctx) {
    for (std::size_t i = 0; i < count; ++i) {
        const bool low_ok = range.low == ValueRange::Low::Above ? v[i] > range.min : v[i] >= range.min;
        if (low_ok && v[i] <= range.max) continue;
        // Points at the single element when the JSON is a list that has one at i, otherwise at the
        // whole value, as for a plain number.
        const JsonAt where = at.value.is_array() && i < at.value.size() ? at.child(i) : at;
        ctx.problem(where, std::string("expected ") + (range.low == ValueRange::Low::Above ? "above " : "from ") +
                               bound_text(range.min) + (range.low == ValueRange::Low::Above ? " up to " : " to ") +
                               bound_text(range.max) + ", got " + describe_json(where.value));
        return;
    }
}

void check_scene_name(const std::string& name, const JsonAt& at, LoadContext& ctx) {
    // A value that is not a string is left to the string reader, which reports it, and an empty
    // name passes as no scene chosen.
    if (!at.value.is_string() || name.empty() || ctx.scene_listed(name)) return;
    ctx.problem(at, "no scene named " + describe_json(at.value) + " on the build list (content/build.json)");
}

void print_floats(const float* v, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) out += ',';
        out += format_watch_float(v[i]);
    }
}

} // namespace detail

void FieldTraits<bool>::read(bool& out, const JsonAt& at, LoadContext& ctx) {
    if (!at.value.is_boolean()) {
        ctx.problem(at, std::string("expected true or false, got ") + describe_json(at.value));
        return;
    }
    out = at.value.get<bool>();
}

// Takes any JSON number that is exactly a 32-bit integer, so 2.0 reads as 2 and 2.5 is refused.
// Each branch tests the bounds before it casts, and whatever falls through reaches the one message
// at the end.
void FieldTraits<std::int32_t>::read(std::int32_t& out, const JsonAt& at, LoadContext& ctx) {
    const Json& v = at.value;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == std::floor(d) && d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max()) {
            out = static_cast<std::int32_t>(d);
            return;
        }
    } else if (v.is_number_unsigned()) {
        // Unsigned values must be handled before the is_number_integer branch, which is true for
        // them too: there 18446744073709551615 would turn into -1 as a signed number and pass.
        if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            out = static_cast<std::int32_t>(v.get<std::uint64_t>());
            return;
        }
    } else if (v.is_number_integer()) {
        const std::int64_t i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
            out = static_cast<std::int32_t>(i);
            return;
        }
    }
    ctx.problem(at, std::string("expected a 32-bit integer, got ") + describe_json(v));
}

void FieldTraits<float>::read(float& out, const JsonAt& at, LoadContext& ctx) { detail::read_number(at, ctx, out); }

void FieldTraits<std::string>::read(std::string& out, const JsonAt& at, LoadContext& ctx) {
    if (!at.value.is_string()) {
        ctx.problem(at, std::string("expected a string, got ") + describe_json(at.value));
        return;
    }
    out = at.value.get<std::string>();
}

void FieldTraits<std::string>::print(const std::string& v, std::string& out) {
    // Quotes and backslashes get a backslash and a line break becomes \n, so the printed string
    // stays on one line and its end can be told.
    out += '"';
    for (char c : v) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
}

namespace {
// Gives the address of one component by letter, or null for a letter the vector lacks: 'z' with a
// count of 2 is index 2 and is refused.
float* pick(float* xyz, std::size_t count, char part) {
    const int i = part == 'x' ? 0 : part == 'y' ? 1 : part == 'z' ? 2 : -1;
    return i >= 0 && static_cast<std::size_t>(i) < count ? xyz + i : nullptr;
}
} // namespace

float* FieldTraits<Vec2>::float_part(Vec2& v, char part) { return pick(glm::value_ptr(v), 2, part); }
float* FieldTraits<Vec3>::float_part(Vec3& v, char part) { return pick(glm::value_ptr(v), 3, part); }

// x, y and z also name red, green and blue; alpha answers to 'a' alone.
float* FieldTraits<Color>::float_part(Color& v, char part) {
    switch (part) {
    case 'r':
    case 'x': return &v.r;
    case 'g':
    case 'y': return &v.g;
    case 'b':
    case 'z': return &v.b;
    case 'a': return &v.a;
    default: return nullptr;
    }
}

void FieldTraits<Color>::read(Color& out, const JsonAt& at, LoadContext& ctx) {
    // Alpha starts at 1, so a list of three numbers gives an opaque colour.
    float rgba[4] = {1, 1, 1, 1};
    if (detail::read_floats(at, ctx, rgba, 3, 4, type_name)) out = Color{rgba[0], rgba[1], rgba[2], rgba[3]};
}

void FieldTraits<Quat>::read(Quat& out, const JsonAt& at, LoadContext& ctx) {
    Vec3 degrees{0.0f};
    if (detail::read_floats(at, ctx, glm::value_ptr(degrees), 3, 3, type_name)) out = euler(degrees);
}

// Converts back to Euler degrees, so the output has the form that read accepts rather than the
// four raw quaternion parts.
void FieldTraits<Quat>::print(const Quat& v, std::string& out) {
    const Vec3 e = euler_angles(v);
    detail::print_floats(glm::value_ptr(e), 3, out);
}

void FieldTraits<LayerMask>::read(LayerMask& out, const JsonAt& at, LoadContext& ctx) {
    const Json& v = at.value;
    // is_number_integer holds for unsigned values too. One too large for a signed 64-bit integer
    // comes out negative and is refused by the lower bound.
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 0xFFFFFFFFll) {
        out.bits = static_cast<std::uint32_t>(v.get<std::int64_t>());
        return;
    }
    if (v.is_array()) {
        // Built aside, so a bad entry leaves the field's old mask whole. [0, 3] gives 1 | 8 = 9, a
        // repeated layer changes nothing, and an empty list gives a mask of no layers.
        LayerMask m;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Json& l = v[i];
            if (!l.is_number_integer() || l.get<std::int64_t>() < 0 || l.get<std::int64_t>() > 31) {
                ctx.problem(at.child(i), "expected a layer 0 to 31, got " + describe_json(l));
                return;
            }
            m.bits |= 1u << l.get<std::int64_t>();
        }
        out = m;
        return;
    }
    ctx.problem(at, std::string("expected ") + type_name + ", got " + describe_json(v));
}

// Reads "sound:horn" as the name "horn" when the kind is Sound; null clears the field. The prefix
// must match the field's own kind, so a texture cannot land in a sound field.
void read_asset_name(AssetKind kind, std::string& out, const JsonAt& at, LoadContext& ctx) {
    const std::string prefix = std::string(asset_prefix(kind)) + ":";
    if (at.value.is_null()) {
        out.clear();
        return;
    }
    // rfind with position 0 looks only at the start of the string, which makes it a prefix test.
    if (!at.value.is_string() || at.value.get<std::string>().rfind(prefix, 0) != 0) {
        ctx.problem(at, "expected " + quoted_text(prefix + "name") + ", got " + describe_json(at.value));
        return;
    }
    std::string name = at.value.get<std::string>().substr(prefix.size());
    if (!ctx.asset_exists(kind, name)) {
        ctx.problem(at, std::string("no ") + asset_prefix(kind) + " named " + quoted_text(name) + " under content/" +
                            asset_folder(kind));
        return;
    }
    // Runs once the asset is known to exist. The name is stored whatever this check reports.
    ctx.check_asset(kind, name, at);
    out = std::move(name);
}

void FieldTraits<SceneObject*>::read(SceneObject*& out, const JsonAt& at, LoadContext& ctx) {
    if (at.value.is_null()) {
        out = nullptr;
        return;
    }
    // The context reports an id it cannot resolve and returns null, so no second message is needed
    // here.
    out = ctx.object(at);
}

void FieldTraits<Transform*>::read(Transform*& out, const JsonAt& at, LoadContext& ctx) {
    if (at.value.is_null()) {
        out = nullptr;
        return;
    }
    SceneObject* o = ctx.object(at);
    out = o == nullptr ? nullptr : &o->transform();
}

void FieldTraits<Transform*>::print(Transform* const& v, std::string& out) {
    out += v == nullptr ? std::string("none") : v->object().path();
}

// Resolves either form of component reference for every component type. The cast decides what
// fits, and wanted serves only to name the class in messages. A null result with type still empty
// means that no type was written, which leads to the search by object.
Component* read_component_ref(const JsonAt& at, LoadContext& ctx, const std::type_info& wanted,
                              Component* (*cast)(Component*)) {
    if (at.value.is_null()) return nullptr;
    const std::string wanted_name = ctx.class_name(wanted);
    const std::string wants = wanted_name.empty() ? "the type this field wants" : wanted_name;
    std::string type;
    Component* c = ctx.component(at, type);
    if (c == nullptr && type.empty()) {
        // "@id": the first component of the wanted type on that object.
        SceneObject* o = ctx.object(at);
        if (o == nullptr) return nullptr;
        // Takes the first component in the object's own order that the cast accepts. As the cast
        // passed in is a dynamic_cast, a class derived from the wanted one fits too.
        for (const auto& candidate : o->components())
            if (Component* ok = cast(candidate.get())) return ok;
        ctx.problem(at, "object " + describe_json(at.value) + " has no " +
                            (wanted_name.empty() ? "component of " + wants : wants));
        return nullptr;
    }
    // A type was written but no component came back, so the reference is null and nothing is added
    // to the problems here.
    if (c == nullptr) return nullptr;
    // The named component exists but may be of an unrelated class; then the cast gives null, which
    // is both reported and returned.
    Component* ok = cast(c);
    if (ok == nullptr) ctx.problem(at, "a " + type + " does not fit this field, which wants " + wants);
    return ok;
}

void print_component_ref(const Component* c, std::string& out) {
    out += c == nullptr ? std::string("none") : c->owner().path();
}

} // namespace fieldops
