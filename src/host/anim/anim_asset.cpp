/*
 * Turns parsed animation JSON into controllers and clips, and samples the tracks they hold.
 * read_controller and read_clip each walk a document with one AssetReader, which appends the
 * mistakes it finds to the caller's list with their positions and mostly carries on, so one read
 * can report many. A half-built result may therefore hold defaults or -1 indices; it is dropped at
 * the end because failed() is then true. Conditions and transitions are stored as indices, so
 * parameters must be read before layers, and a layer's states before its transitions.
 */
#include "host/anim/anim_asset.hpp"

#include "host/core/format.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>

namespace fieldops {

float AnimTrack::sample(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        // The first key at or after t ends the search, which relies on key times never decreasing.
        if (t > t1) continue;
        const auto& [t0, v0] = keys[i - 1];
        // For keys (0.2, 10) and (0.6, 30), t = 0.3 gives 10 + 20 * 0.1 / 0.4 = 15. The t1 > t0
        // test keeps a zero span out of the division.
        return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
    return keys.back().second;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later. "?" is left for a value outside the enum.
const char* param_kind_name(ParamKind kind) {
    switch (kind) {
    case ParamKind::Int: return "int";
    case ParamKind::Bool: return "bool";
    case ParamKind::Trigger: return "trigger";
    }
    return "?";
}

// The first exact match wins. Conditions keep the index found here, so reordering params after the
// layers are read would point them at other parameters.
int AnimController::param_index(std::string_view name) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Walks one asset document, collecting every problem with its position.
class AssetReader {
public:
    // Keeps pointers to both arguments, so the source and the problem list must outlive the
    // reader.
    AssetReader(const JsonSource& source, std::vector<SourceProblem>& problems)
        : source_(&source), problems_(&problems), first_problem_(problems.size()) {}

    // Compares with the count at construction, because the caller's list may already hold
    // problems. If it held 2, this read has failed once there are 3.
    bool failed() const { return problems_->size() > first_problem_; }

    void problem(const std::string& pointer, const std::string& message) {
        add(source_->value_position(pointer), message);
    }
    // Points at the key instead of its value, for mistakes in the key itself, such as an unknown
    // one.
    void key_problem(const std::string& pointer, const std::string& message) {
        add(source_->key_position(pointer), message);
    }

    // Pointers are JSON Pointers, where "/" separates levels. A key containing one must be
    // escaped, or the position would be looked up a level too deep.
    static std::string child(const std::string& pointer, std::string_view key) {
        return pointer + "/" + JsonSource::escape_pointer_token(key);
    }
    static std::string child(const std::string& pointer, std::size_t index) {
        return pointer + "/" + std::to_string(index);
    }

    // False only when v is not an object, in which case looking up members makes no sense. Unknown
    // keys are reported but still give true, so the known members get checked in the same pass.
    bool object(const Json& v, const std::string& pointer, const char* what,
                std::initializer_list<std::string_view> keys) {
        if (!v.is_object()) {
            problem(pointer, std::string(what) + " must be an object, got " + describe_json(v));
            return false;
        }
        for (const auto& [key, value] : v.items())
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                key_problem(child(pointer, key), std::string("unknown key \"") + key + "\" in " + what);
        return true;
    }
    // A list member that may be absent; null when it is absent or not a list (reported).
    const Json* list(const Json& obj, const std::string& pointer, const char* key, bool required) {
        const auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) problem(pointer, std::string("needs \"") + key + "\", a list");
            return nullptr;
        }
        // An explicit null counts as present and is reported, even where the list is optional.
        if (!it->is_array()) {
            problem(child(pointer, key), std::string("\"") + key + "\" must be a list, got " + describe_json(*it));
            return nullptr;
        }
        return &*it;
    }
    bool string(const Json& obj, const std::string& pointer, const char* key, std::string& out) {
        const auto it = obj.find(key);
        if (it == obj.end()) {
            problem(pointer, std::string("needs \"") + key + "\", a string");
            return false;
        }
        // The type test must come first, since get_ref is valid only on a value that holds a
        // string. An empty string is refused like a wrong type, and out then keeps its old value.
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            problem(child(pointer, key),
                    std::string("\"") + key + "\" must be a non-empty string, got " + describe_json(*it));
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
    bool number(const Json& v, const std::string& pointer, const char* what, float& out) {
        // The type is tested before the value is read as a double. out is written only on success,
        // so a caller's default survives a bad value.
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            problem(pointer, std::string(what) + " must be a number, got " + describe_json(v));
            return false;
        }
        out = v.get<float>();
        return true;
    }

    // Reads what a state and a clip have in common. The caller has already checked that v is an
    // object and reads the name itself. Absent members keep Motion's defaults: 1 second, no loop,
    // no tracks and no events.
    void motion_body(const Json& v, const std::string& pointer, Motion& m) {
        if (const auto it = v.find("length"); it != v.end()) {
            const std::string at = child(pointer, "length");
            // Tested after narrowing to float, so a tiny positive number that becomes 0 as a float
            // is refused too.
            if (number(*it, at, "\"length\"", m.length) && !(m.length > 0.0f))
                problem(at, "\"length\" must be above 0 seconds, got " + describe_json(*it));
        }
        if (const auto it = v.find("loop"); it != v.end()) {
            if (it->is_boolean()) m.loop = it->get<bool>();
            else problem(child(pointer, "loop"), "\"loop\" must be true or false, got " + describe_json(*it));
        }
        // Each element is added first and filled in place. One that turns out bad stays in the
        // list, which does no harm because its problem rejects the whole asset.
        if (const Json* tracks = list(v, pointer, "tracks", false))
            for (std::size_t i = 0; i < tracks->size(); ++i)
                track((*tracks)[i], child(child(pointer, "tracks"), i), m.tracks.emplace_back());
        if (const Json* events = list(v, pointer, "events", false))
            for (std::size_t i = 0; i < events->size(); ++i)
                event((*events)[i], child(child(pointer, "events"), i), m.events.emplace_back());
    }

private:
    // The position goes into the text for the log and is also passed on its own, so that users of
    // the problem need not parse it back out.
    void add(JsonSource::Position p, const std::string& message) {
        problems_->emplace_back(source_->file() + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " +
                                    message,
                                source_->file(), p.line, p.column);
    }

    void track(const Json& v, const std::string& pointer, AnimTrack& t) {
        if (!object(v, pointer, "a track", {"field", "keys"})) return;
        // Set before the text is parsed, since binding happens later, when the JSON is no longer
        // at hand. Without a "field" it falls back to the position of the track.
        t.target.where = source_->where(v.contains("field") ? child(pointer, "field") : pointer);
        if (string(v, pointer, "field", t.target.text) && !parse_target(t.target))
            problem(child(pointer, "field"), "\"field\" must be \"PATH/Type.field\" with an optional \".part\", got " +
                                                 describe_json(v["field"]));
        const Json* keys = list(v, pointer, "keys", true);
        if (keys == nullptr) return;
        const std::string keys_at = child(pointer, "keys");
        if (keys->empty()) problem(keys_at, "a track needs at least one key");
        for (std::size_t i = 0; i < keys->size(); ++i) {
            const Json& key = (*keys)[i];
            const std::string at = child(keys_at, i);
            if (!key.is_array() || key.size() != 2) {
                problem(at, "a key must be [time, value], got " + describe_json(key));
                // Skips only this key, so mistakes in later keys are still found.
                continue;
            }
            float time = 0.0f;
            float value = 0.0f;
            if (!number(key[0], child(at, 0), "a key's time", time) ||
                !number(key[1], child(at, 1), "a key's value", value))
                continue;
            // An out-of-order key is still stored and the next one is compared with it. Times 0,
            // 0.5, 0.2, 0.3 give one problem, at 0.2.
            if (!t.keys.empty() && time < t.keys.back().first) problem(child(at, 0), "keys must be in time order");
            t.keys.emplace_back(time, value);
        }
    }

    void event(const Json& v, const std::string& pointer, AnimEvent& e) {
        if (!object(v, pointer, "an event", {"at", "call"})) return;
        // The result is ignored on purpose: a missing "call" should not hide a mistake in "at".
        string(v, pointer, "call", e.call);
        const auto it = v.find("at");
        if (it == v.end()) {
            problem(pointer, "needs \"at\", a normalized time from 0 to 1");
            return;
        }
        const std::string at = child(pointer, "at");
        if (number(*it, at, "\"at\"", e.at) && (e.at < 0.0f || e.at > 1.0f))
            problem(at, "\"at\" is a normalized time from 0 to 1, got " + describe_json(*it));
    }

    // "Overlay/Picture.color.a", "Picture.value", "./Picture.value".
    static bool parse_target(TrackTarget& target) {
        const std::string& text = target.text;
        // The last slash ends the path, so "Overlay/Picture.color.a" splits into the path
        // "Overlay" and the member "Picture.color.a". Without a slash the path is empty and the
        // target is the animated object itself.
        const auto slash = text.rfind('/');
        std::string_view path =
            slash == std::string::npos ? std::string_view() : std::string_view(text).substr(0, slash);
        const std::string_view member =
            slash == std::string::npos ? std::string_view(text) : std::string_view(text).substr(slash + 1);
        while (!path.empty()) {
            const auto cut = path.find('/');
            const std::string_view name = path.substr(0, cut);
            if (name.empty()) return false;
            // "." adds no level, so "./Picture.value" and "Picture.value" give the same target.
            if (name != ".") target.path.emplace_back(name);
            path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        }
        const auto dot = member.find('.');
        // A type and a dot are both required: "Picture" and ".value" fail here.
        if (dot == std::string_view::npos || dot == 0) return false;
        target.type = member.substr(0, dot);
        const std::string_view rest = member.substr(dot + 1);
        const auto part_dot = rest.find('.');
        target.field = rest.substr(0, part_dot);
        if (target.field.empty()) return false;
        if (part_dot == std::string_view::npos) return true;
        const std::string_view part = rest.substr(part_dot + 1);
        // A part is exactly one character, so "color.rg" and "color." fail. Whether the field has
        // such a part is not checked here.
        if (part.size() != 1) return false;
        target.part = part[0];
        return true;
    }

    const JsonSource* source_;
    std::vector<SourceProblem>* problems_;
    // Length of the problem list when this read began.
    std::size_t first_problem_;
};

// A whole number an int parameter can hold; a larger one would wrap.
bool int32_value(const Json& v, std::int32_t& out) {
    // Unsigned values need their own branch: reading a huge one as int64 could wrap before the
    // range test. Numbers written with a fraction, such as 1.0, are not integers to the JSON
    // library and are refused.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    } else if (!v.is_number_integer() || v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
               v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    // The range is settled by now, so the narrowing keeps the value.
    out = static_cast<std::int32_t>(v.get<std::int64_t>());
    return true;
}

// Needs c.params complete, since the name is resolved to an index at once. On a problem it returns
// with out partly filled, which is fine only because the asset is then rejected.
void read_condition(AssetReader& r, const Json& v, const std::string& pointer, const AnimController& c,
                    AnimCondition& out) {
    // The order of the tests matters: v[0] may be read only once v is known to be a non-empty
    // array.
    if (!v.is_array() || v.empty() || !v[0].is_string()) {
        r.problem(pointer, "a condition is [\"parameter\"] or [\"parameter\", \"==\", value], got " + describe_json(v));
        return;
    }
    const std::string& name = v[0].get_ref<const std::string&>();
    const int index = c.param_index(name);
    if (index < 0) {
        r.problem(AssetReader::child(pointer, 0), "no parameter " + quoted_text(name));
        return;
    }
    out.param = static_cast<std::size_t>(index);
    const ParamKind kind = c.params[out.param].kind;
    // A name alone asks whether a bool or trigger is set, as in ["open"]. An int has no such
    // reading.
    if (v.size() == 1) {
        if (kind == ParamKind::Int) r.problem(pointer, "int parameter " + quoted_text(name) + " needs a comparison");
        out.op = Compare::IsSet;
        return;
    }
    // A trigger with anything after its name ends up here, whatever the length of the list.
    if (kind == ParamKind::Trigger || v.size() != 3) {
        r.problem(pointer, kind == ParamKind::Trigger ? "trigger " + quoted_text(name) + " takes no comparison"
                                                      : "a comparison is [\"parameter\", \"==\", value]");
        return;
    }
    static const std::map<std::string, Compare, std::less<>> ops = {
        {"==", Compare::Equal}, {"!=", Compare::NotEqual}, {"<", Compare::Less}, {">", Compare::Greater}};
    // An operator that is not a string is treated like an unknown one, so both share the message
    // below.
    const auto op = v[1].is_string() ? ops.find(v[1].get_ref<const std::string&>()) : ops.end();
    const std::string op_at = AssetReader::child(pointer, 1);
    if (op == ops.end()) {
        r.problem(op_at, "a comparison is one of \"==\", \"!=\", \"<\", \">\", got " + describe_json(v[1]));
        return;
    }
    out.op = op->second;
    const Json& value = v[2];
    const std::string value_at = AssetReader::child(pointer, 2);
    if (kind == ParamKind::Bool) {
        // No return here, so ["open", "<", 5] on a bool reports both the operator and the value.
        if (out.op == Compare::Less || out.op == Compare::Greater)
            r.problem(op_at, "bool " + quoted_text(name) + " compares only with \"==\" or \"!=\"");
        if (!value.is_boolean())
            r.problem(value_at,
                      "bool " + quoted_text(name) + " compares with true or false, got " + describe_json(value));
        else out.value = value.get<bool>() ? 1 : 0;
        return;
    }
    if (!int32_value(value, out.value))
        r.problem(value_at,
                  "int " + quoted_text(name) + " compares with a 32-bit integer, got " + describe_json(value));
}

// The first exact match, or -1. That is also the value of AnimTransition::kAnyState, so callers
// must report a miss themselves.
int state_index(const AnimLayer& layer, const std::string& name) {
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

// States are read in full before transitions, so a transition may name any state of its own layer,
// whatever the order in the file.
void read_layer(AssetReader& r, const Json& v, const std::string& pointer, const AnimController& c, AnimLayer& layer) {
    if (!r.object(v, pointer, "a layer", {"states", "transitions"})) return;
    if (const Json* states = r.list(v, pointer, "states", true)) {
        const std::string states_at = AssetReader::child(pointer, "states");
        if (states->empty()) r.problem(states_at, "a layer needs at least one state");
        for (std::size_t i = 0; i < states->size(); ++i) {
            const Json& s = (*states)[i];
            const std::string at = AssetReader::child(states_at, i);
            Motion m;
            if (!r.object(s, at, "a state", {"name", "length", "loop", "tracks", "events"})) continue;
            // Looked up before the state is added, so it cannot match itself. Unique names matter
            // because transitions find their states by name.
            if (r.string(s, at, "name", m.name) && state_index(layer, m.name) >= 0)
                r.problem(AssetReader::child(at, "name"), "a second state named " + quoted_text(m.name));
            r.motion_body(s, at, m);
            layer.states.push_back(std::move(m));
        }
    }
    const Json* transitions = r.list(v, pointer, "transitions", false);
    if (transitions == nullptr) return;
    const std::string transitions_at = AssetReader::child(pointer, "transitions");
    for (std::size_t i = 0; i < transitions->size(); ++i) {
        const Json& t = (*transitions)[i];
        const std::string at = AssetReader::child(transitions_at, i);
        if (!r.object(t, at, "a transition", {"from", "to", "when"})) continue;
        // from starts as kAnyState, so "*" needs no assignment.
        AnimTransition& out = layer.transitions.emplace_back();
        std::string from;
        std::string to;
        if (r.string(t, at, "from", from) && from != "*") {
            out.from = state_index(layer, from);
            // This report is what keeps an unknown name, with its -1, from passing as "any state".
            if (out.from < 0)
                r.problem(AssetReader::child(at, "from"), "no state " + quoted_text(from) + " in this layer");
        }
        if (r.string(t, at, "to", to)) {
            out.to = state_index(layer, to);
            if (out.to < 0) r.problem(AssetReader::child(at, "to"), "no state " + quoted_text(to) + " in this layer");
        }
        // A transition without "when" is accepted and has an empty condition list.
        if (const Json* when = r.list(t, at, "when", false)) {
            const std::string when_at = AssetReader::child(at, "when");
            for (std::size_t k = 0; k < when->size(); ++k)
                read_condition(r, (*when)[k], AssetReader::child(when_at, k), c, out.when.emplace_back());
        }
    }
}

} // namespace

// The empty pointer stands for the whole document, which is why members are written as
// "/parameters" and "/layers".
std::optional<AnimController> read_controller(const JsonSource& source, std::vector<SourceProblem>& problems) {
    AssetReader r(source, problems);
    const Json& root = source.root();
    AnimController c;
    if (!r.object(root, "", "a state machine controller", {"parameters", "layers"})) return std::nullopt;
    if (const auto it = root.find("parameters"); it != root.end()) {
        const std::string at = "/parameters";
        if (!it->is_object()) r.problem(at, "\"parameters\" must be an object, got " + describe_json(*it));
        // Stands in when "parameters" is not an object, so the loop runs zero times and the layers
        // are still checked. It is static because params only refers to it.
        static const Json no_params = Json::object();
        const Json& params = it->is_object() ? *it : no_params;
        for (const auto& [name, kind] : params.items()) {
            // A kind that is not a string becomes empty text and falls through to the problem
            // below.
            const std::string kind_text = kind.is_string() ? kind.get<std::string>() : std::string();
            if (kind_text == "int") c.params.push_back({name, ParamKind::Int});
            else if (kind_text == "bool") c.params.push_back({name, ParamKind::Bool});
            else if (kind_text == "trigger") c.params.push_back({name, ParamKind::Trigger});
            else
                r.problem(AssetReader::child(at, name),
                          "a parameter is \"int\", \"bool\" or \"trigger\", got " + describe_json(kind));
        }
    }
    if (const Json* layers = r.list(root, "", "layers", true)) {
        if (layers->empty()) r.problem("/layers", "a controller needs at least one layer");
        for (std::size_t i = 0; i < layers->size(); ++i)
            read_layer(r, (*layers)[i], AssetReader::child("/layers", i), c, c.layers.emplace_back());
    }
    // Up to here c may hold gaps and -1 indices; none of that may reach a caller.
    if (r.failed()) return std::nullopt;
    return c;
}

// The name comes from inside the document and is required. Nothing here compares it with the name
// of the file.
std::optional<Motion> read_clip(const JsonSource& source, std::vector<SourceProblem>& problems) {
    AssetReader r(source, problems);
    const Json& root = source.root();
    Motion m;
    if (!r.object(root, "", "a clip", {"name", "length", "loop", "tracks", "events"})) return std::nullopt;
    r.string(root, "", "name", m.name);
    r.motion_body(root, "", m);
    if (r.failed()) return std::nullopt;
    return m;
}

// A bare "Transform.position" has part 0 and so gives -1, as does any other letter.
int transform_track_axis(const TrackTarget& target) {
    if (target.type != k_transform_track_type || target.field != "position") return -1;
    switch (target.part) {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    default: return -1;
    }
}

} // namespace fieldops
