#include "host/core/scene_loader.hpp"

#include "host/core/format.hpp"
#include "host/core/id_table.hpp"
#include "host/core/navmesh_settings.hpp"
#include "host/core/reflection.hpp"
#include "host/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace fieldops {

namespace {

constexpr int kMaxDepth = 128; // levels of children in one scene
// Beyond this a position or scale is a typing slip: float transforms lose all precision and overflow.
constexpr float kMaxCoordinate = 1.0e6f; // m, each component of a position; also the largest scale factor
constexpr float kMaxGravity = 1.0e3f;    // m/s^2, each component of the scene's gravity

const Json kNoValue; // what a problem found after the build names by its place alone

const std::set<std::string> kObjectKeys = {"id",       "name",  "tag",        "layer",    "active", "position",
                                           "rotation", "scale", "components", "children", "parent", "prefab"};

// The ids one document (the scene, or one prefab instance or template) resolves its references in.
struct Scope {
    const JsonSource* source = nullptr;
    IdTable ids;
};

// The text of v's "id" or "name" that equals id, as the document holds it (it outlives the loader's tables), or a
// literal for the stand-in id.
std::string_view document_text(const Json& v, const std::string& id) {
    for (const char* key : {"id", "name"}) {
        const auto it = v.find(key);
        if (it != v.end() && it->is_string() && it->get_ref<const std::string&>() == id)
            return it->get_ref<const std::string&>();
    }
    return "?";
}

// How one object entry is built.
struct EntryKind {
    enum class Makes { Object, Template }; // a live scene object, or a template for copies made at run time
    enum class Place { TopLevel, Nested }; // only a top-level entry may name its "parent"
    enum class Source { Scene, Prefab };   // a prefab cannot use another prefab
    Makes makes = Makes::Object;
    Place place = Place::TopLevel;
    Source source = Source::Scene;

    // The children of this entry, and the root of the prefab it uses.
    EntryKind nested() const { return {.makes = makes, .place = Place::Nested, .source = source}; }
    EntryKind prefab_root() const { return {.makes = makes, .place = Place::Nested, .source = Source::Prefab}; }
};

// A component's field entries, read once every object exists.
struct FieldWork {
    Component* component;
    JsonAt entry;
    Scope* scope;
    std::string_view object_id; // as the document holds it
};

// Whom a problem is about, as `object "crate" Collider.size`: every object and field sets it and a problem alone
// reads it, so it is kept in parts and written out only then.
struct Subject {
    bool of_object = false;
    std::string_view object_id; // as the document holds it
    std::string rest;           // what follows the object, or the whole of it ("settings sun")

    std::string text() const { return of_object ? "object " + quoted_text(object_id) + rest : rest; }
};

} // namespace

class SceneLoader::Context final : public LoadContext {
public:
    Context(World& world, Scene& scene, std::vector<SourceProblem>& problems)
        : world_(world), scene_(scene), problems_(problems) {}

    // -- LoadContext
    void problem(const JsonAt& at, const std::string& message) override { report(at, message, false); }

    SceneObject* object(const JsonAt& at) override {
        if (!at.value.is_string()) {
            problem(at, "expected an object reference \"@id\", got " + describe_json(at.value));
            return nullptr;
        }
        const std::string& text = at.value.get_ref<const std::string&>();
        if (text.rfind("prefab:", 0) == 0) return prefab_template(at, text.substr(7));
        if (text.size() < 2 || text[0] != '@') {
            problem(at, "expected an object reference \"@id\" or \"prefab:name\", got " + describe_json(at.value));
            return nullptr;
        }
        return object_by_id(at, text);
    }

    Component* component(const JsonAt& at, std::string& type_out) override {
        type_out.clear();
        if (!at.value.is_string() || at.value.get_ref<const std::string&>().rfind('@', 0) != 0) {
            problem(at, "expected a component reference \"@id/Type\", got " + describe_json(at.value));
            type_out = "?";
            return nullptr;
        }
        const std::string& text = at.value.get_ref<const std::string&>();
        const std::size_t slash = text.find('/');
        if (slash == std::string::npos) return nullptr; // "@id": the caller picks by its own type
        type_out = text.substr(slash + 1);
        SceneObject* o = lookup(at, text.substr(1, slash - 1));
        if (o == nullptr) return nullptr;
        if (world_.registry().find(type_out) == nullptr) {
            problem(at, "no component type " + quoted_text(type_out));
            return nullptr;
        }
        Component* c = o->component_named(type_out);
        if (c == nullptr) problem(at, "object " + quoted_text(text.substr(1, slash - 1)) + " has no " + type_out);
        return c;
    }

    bool asset_exists(AssetKind kind, const std::string& name) override {
        return world_.content().asset_exists(kind, name);
    }

    void check_asset(AssetKind kind, const std::string& name, const JsonAt& at) override {
        // Looked at once per load; a bad file as a whole is reported at every use.
        auto [it, fresh] = checked_assets_.try_emplace({kind, name});
        AssetVerdict& verdict = it->second;
        if (fresh) {
            const std::filesystem::path file = asset_file(kind, name);
            verdict.outside = outside_link(file);
            AssetCheck* check = world_.service<AssetCheck>();
            if (verdict.outside.empty() && check != nullptr)
                verdict.complaint = check->check(kind, file, reading_ == nullptr ? "" : reading_->name(), problems_);
        }
        if (!verdict.outside.empty()) problem(at, describe_json(at.value) + " " + verdict.outside);
        else if (!verdict.complaint.empty()) problem(at, verdict.complaint);
    }

    bool scene_listed(const std::string& name) override {
        const Content& content = world_.content();
        return content.build_list().empty() || content.build_index(name) >= 0;
    }

    std::string class_name(const std::type_info& type) override {
        const ClassDesc* desc = world_.registry().find(type);
        return desc == nullptr ? std::string() : desc->name();
    }

    // -- building

    void report(const JsonAt& where, const std::string& message, bool at_key) {
        const JsonSource& src = where.source != nullptr ? *where.source : *scope_->source;
        const std::uint32_t node = where.source != nullptr ? where.node : 0;
        add_problem(src, at_key ? src.key_position(node) : src.value_position(node), message);
    }
    // A place known only by its pointer (a repeated key the parser listed).
    void report(const std::string& pointer, const std::string& message, bool at_key) {
        const JsonSource& src = *scope_->source;
        add_problem(src, at_key ? src.key_position(pointer) : src.value_position(pointer), message);
    }
    void add_problem(const JsonSource& src, JsonSource::Position at, const std::string& message) {
        std::string text = src.file() + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
        if (const std::string subject = subject_.text(); !subject.empty()) text += subject + ": ";
        text += message;
        problems_.push_back({std::move(text), src.file(), at.line, at.column});
    }

    void set_scope(Scope* scope) { scope_ = scope; }
    bool too_deep() const { return too_deep_; }
    template <class... Parts> void set_subject(const Parts&... parts) {
        subject_.of_object = false;
        subject_.rest.clear();
        (subject_.rest.append(std::string_view(parts)), ...);
    }
    // About the object with that id (the document's own text), and what follows.
    template <class... Parts> void set_object_subject(std::string_view object_id, const Parts&... parts) {
        set_subject(parts...);
        subject_.of_object = true;
        subject_.object_id = object_id;
    }

    // Builds the object tree of one entry (and its prefab) under parent; fields are queued, not read.
    SceneObject* build_entry(const JsonAt& entry, SceneObject* parent, Scope& scope, EntryKind kind) {
        const bool top_level = kind.place == EntryKind::Place::TopLevel;
        const bool in_prefab = kind.source == EntryKind::Source::Prefab;
        if (top_level) tree_nesting_ = 0;
        tree_nesting_ = std::max(tree_nesting_, nesting_);
        deepest_nesting_ = std::max(deepest_nesting_, nesting_);
        set_scope(&scope);
        set_subject("");
        if (!entry.value.is_object()) {
            problem(entry,
                    "expected an object { \"id\": ..., \"components\": [...] }, got " + describe_json(entry.value));
            return nullptr;
        }
        const Json& v = entry.value;
        const std::size_t problems_before = problems_.size();
        std::string id = string_key(entry, "id");
        std::string name = string_key(entry, "name");
        if (id.empty()) id = name;
        if (name.empty()) name = id;
        if (id.empty()) {
            if (problems_.size() == problems_before) problem(entry, "an object needs an \"id\" or a \"name\"");
            id = "?";
        } else if (id.find('/') != std::string::npos) {
            problem(entry.child(v.contains("id") ? "id" : "name"), "an id cannot hold '/': " + describe_json(id));
        }
        const std::string_view written_id = document_text(v, id);
        set_object_subject(written_id);
        for (const auto& [key, value] : v.items()) {
            if (!kObjectKeys.contains(key)) {
                report(entry.child(key), "unknown key " + quoted_text(key) + " on an object", true);
            } else if (key == "parent" && !top_level) {
                report(entry.child(key), "\"parent\" is only for top-level objects; nest it under children", true);
            } else if (key == "prefab" && in_prefab) {
                report(entry.child(key), "a prefab cannot use another prefab", true);
            }
        }

        // A prefab supplies the base tree; this entry's values override and add to it.
        const JsonSource* prefab = nullptr;
        if (v.contains("prefab") && !in_prefab) prefab = load_prefab(entry.child("prefab"));

        SceneObject* object = nullptr;
        Scope* prefab_scope = nullptr;
        if (prefab != nullptr) {
            scopes_.push_back(std::make_unique<Scope>());
            prefab_scope = scopes_.back().get();
            prefab_scope->source = prefab;
            object = build_entry(JsonAt{prefab->root(), prefab}, parent, *prefab_scope, kind.prefab_root());
            set_scope(&scope);
            set_object_subject(written_id);
            if (object == nullptr) return nullptr;
            if (v.contains("name") || v.contains("id")) object->set_name(name);
        } else {
            object = kind.makes == EntryKind::Makes::Template ? &scene_.create_template(name, parent)
                                                              : &scene_.create_object(name, parent);
        }
        if (!v.contains("id") && !v.contains("name")) {
            // reported above; nothing can refer to it
        } else {
            scope.ids.add(written_id, object, entry.child(v.contains("id") ? "id" : "name").node);
        }
        const bool parented = top_level && v.contains("parent");
        if (parented) parents_.push_back({object, entry.child("parent"), &scope, written_id});

        apply_object_values(*object, entry);
        if (v.contains("components")) {
            const JsonAt list = entry.child("components");
            if (!list.value.is_array()) {
                problem(list, "expected a list of components, got " + describe_json(list.value));
            } else {
                std::vector<Component*> from_prefab;
                if (prefab != nullptr)
                    for (const auto& c : object->components_) from_prefab.push_back(c.get());
                for (std::size_t i = 0; i < list.value.size(); ++i)
                    add_component(*object, list.child(i), scope, written_id, from_prefab);
            }
        }
        if (v.contains("children")) {
            const JsonAt list = entry.child("children");
            if (!list.value.is_array()) {
                problem(list, "expected a list of objects, got " + describe_json(list.value));
            } else if (nesting_ >= kMaxDepth) {
                problem(list, "children nest deeper than " + std::to_string(kMaxDepth) + " levels");
                too_deep_ = true;
            } else {
                ++nesting_;
                for (std::size_t i = 0; i < list.value.size(); ++i)
                    build_entry(list.child(i), object, scope, kind.nested());
                --nesting_;
            }
        }
        if (parented) parents_.back().height = tree_nesting_ + 1;
        set_scope(&scope);
        return object;
    }

    // An id given twice in one document: the first object keeps it. Told once every object of the scope is built.
    void report_repeated_ids(Scope& scope) {
        set_scope(&scope);
        for (const IdTable::Entry& repeat : scope.ids.take_repeats()) {
            set_object_subject(repeat.id);
            report(JsonAt{kNoValue, scope.source, repeat.where}, "duplicate id " + quoted_text(repeat.id), false);
        }
        set_subject("");
    }
    void report_repeated_ids() {
        for (const std::unique_ptr<Scope>& scope : scopes_) report_repeated_ids(*scope);
    }

    void resolve_parents() {
        for (const Parenting& p : parents_) {
            set_scope(p.scope);
            set_object_subject(p.id, " parent");
            // "an id": written plain or as a reference "@id"
            const bool plain = p.at.value.is_string() && !p.at.value.get_ref<const std::string&>().starts_with('@');
            SceneObject* parent = plain ? lookup(p.at, p.at.value.get<std::string>()) : object(p.at);
            if (parent == nullptr) continue;
            if (parent->transform().is_child_of(p.object->transform())) {
                problem(p.at, "\"parent\" makes a cycle");
                continue;
            }
            p.object->transform().set_parent(&parent->transform(), false);
        }
    }

    // The "parent" key that joined o's hierarchy, if one did: where a chain too deep is reported.
    const JsonAt* parent_key_above(const SceneObject& o) const {
        for (const Transform* t = &o.transform(); t != nullptr; t = t->parent())
            for (const Parenting& p : parents_)
                if (&p.object->transform() == t) return &p.at;
        return nullptr;
    }

    // Reads every queued field entry; templates built meanwhile queue more, read in the same loop.
    void read_fields() {
        for (std::size_t i = 0; i < work_.size(); ++i) {
            const FieldWork w = work_[i]; // a copy: reading may queue more and move the list
            read_entry(w);
        }
    }

    std::size_t queued_fields() const { return work_.size(); }

    // Reads the entries queued since `from` whose class can refer to nothing else in the scene, while the
    // document's values are fresh in the cache; the others wait for every object to exist. Nothing such a class
    // reads builds a template, so nothing is queued meanwhile, and each component's entries keep their order.
    void read_plain_fields(std::size_t from) {
        for (std::size_t i = from; i < work_.size(); ++i) {
            const FieldWork w = work_[i];
            if (w.component->class_desc().reference_fields().empty()) read_entry(w);
            else waiting_.push_back(w);
        }
        while (work_.size() > from) work_.pop_back(); // an entry holds references: it is built, not assigned
        for (const FieldWork& w : waiting_) work_.push_back(w);
        waiting_.clear();
    }

    static constexpr float kMaxLightIntensity = 100.0f; // times plain daylight; beyond it every surface is white
    static constexpr const char* kSettingColourType = "a colour [r, g, b]";

    // The scene's "settings": what the services read from it, each value checked here.
    void check_settings(const JsonAt& settings) {
        set_subject("settings");
        for (const auto& [key, value] : settings.value.items()) {
            const JsonAt at = settings.child(key);
            if (key == "gravity") {
                Vec3 gravity{0.0f};
                if (detail::read_floats(at, *this, glm::value_ptr(gravity), 3, 3, FieldTraits<Vec3>::type_name))
                    detail::check_floats({.min = -kMaxGravity, .max = kMaxGravity}, glm::value_ptr(gravity), 3, at,
                                         *this);
            } else if (key == "sky") {
                check_sky(at);
            } else if (key == "ambient") {
                check_colour_setting(at);
            } else if (key == "sun") {
                check_sun(at);
            } else if (key == "fog") {
                check_fog(at);
            } else if (key == "navmesh") {
                check_navmesh_settings(at, *this);
            } else {
                report(at, "unknown setting \"" + key + "\" (expected gravity, navmesh, sky, ambient, sun, fog)", true);
            }
            set_subject("settings");
        }
        set_subject("");
    }

    // An [r, g, b] of the renderer's settings, each part 0 to 1.
    void check_colour_setting(const JsonAt& at) {
        Vec3 rgb{0.0f};
        if (detail::read_floats(at, *this, glm::value_ptr(rgb), 3, 3, kSettingColourType))
            detail::check_floats({.min = 0.0f, .max = 1.0f}, glm::value_ptr(rgb), 3, at, *this);
    }

    void check_sky(const JsonAt& at) {
        if (!at.value.is_string()) {
            check_colour_setting(at);
            return;
        }
        if (!at.value.get_ref<const std::string&>().starts_with("texture:")) {
            problem(at, std::string("expected ") + kSettingColourType + " or \"texture:name\", got " +
                            describe_json(at.value));
            return;
        }
        TextureRef texture;
        FieldTraits<TextureRef>::read(texture, at, *this);
    }

    // The members of a settings block, each known key checked by its own check; false when it is not an object.
    template <class Check> bool check_block(const JsonAt& at, const char* expected, Check&& check) {
        if (!at.value.is_object()) {
            problem(at, std::string("expected an object { ") + expected + " }, got " + describe_json(at.value));
            return false;
        }
        for (const auto& [key, value] : at.value.items())
            if (!check(key, at.child(key)))
                report(at.child(key), "unknown key \"" + key + "\" (expected " + expected + ")", true);
        return true;
    }

    // Whether the number is there and in range.
    bool check_setting_float(const JsonAt& at, ValueRange range, float& out) {
        if (!detail::read_number(at, *this, out)) return false;
        const std::size_t before = problems_.size();
        detail::check_floats(range, &out, 1, at, *this);
        return problems_.size() == before;
    }

    void check_sun(const JsonAt& at) {
        set_subject("settings sun");
        check_block(at, "direction, color, intensity", [&](const std::string& key, const JsonAt& member) {
            if (key == "direction") {
                Vec3 d{0.0f};
                if (detail::read_floats(member, *this, glm::value_ptr(d), 3, 3, FieldTraits<Vec3>::type_name) &&
                    d == Vec3{0.0f})
                    problem(member, "expected a direction that is not [0, 0, 0]");
            } else if (key == "color") {
                check_colour_setting(member);
            } else if (key == "intensity") {
                float intensity = 0.0f;
                check_setting_float(member, {.min = 0.0f, .max = kMaxLightIntensity}, intensity);
            } else {
                return false;
            }
            return true;
        });
    }

    void check_fog(const JsonAt& at) {
        set_subject("settings fog");
        float start = 0.0f;
        float end = 0.0f;
        bool has_start = false;
        bool has_end = false;
        const bool block = check_block(at, "color, start, end", [&](const std::string& key, const JsonAt& member) {
            if (key == "color") check_colour_setting(member);
            else if (key == "start") has_start = check_setting_float(member, {.max = kMaxCoordinate}, start);
            else if (key == "end") has_end = check_setting_float(member, {.max = kMaxCoordinate}, end);
            else return false;
            return true;
        });
        if (block && has_start && has_end && start > end)
            problem(at.child("end"), "expected an end at or beyond the start (" + describe_json(at.value.at("start")) +
                                         "), got " + describe_json(at.value.at("end")));
    }

    enum class Objects { ToBuild, Built }; // whether the top-level objects were built as the parse read them

    // The whole scene of the document: its settings, its objects unless built already, their parents, and every
    // field.
    void build_scene(const JsonSource& source, Scope& scope, Objects objects_done) {
        scope.source = &source;
        set_scope(&scope);
        for (const std::string& pointer : source.duplicate_keys()) report(pointer, "this key appears twice", true);
        const Json& root = source.root();
        const JsonAt top{root, &source};
        if (!root.is_object()) {
            problem(top, "expected a scene { \"objects\": [...] }, got " + describe_json(root));
            return;
        }
        for (const auto& [key, value] : root.items())
            if (key != "objects" && key != "settings")
                report(top.child(key), "unknown key " + quoted_text(key) + " in a scene (expected objects, settings)",
                       true);
        if (root.contains("settings")) {
            if (root["settings"].is_object()) {
                check_settings(top.child("settings"));
                scene_.set_settings(root["settings"]);
            } else {
                problem(top.child("settings"), "expected an object, got " + describe_json(root["settings"]));
            }
        }
        if (root.contains("objects")) {
            const JsonAt objects = top.child("objects");
            if (!objects.value.is_array()) {
                problem(objects, "expected a list of objects, got " + describe_json(objects.value));
            } else if (objects_done == Objects::ToBuild) {
                // At least one of each: a large scene grows no table step by step.
                scope.ids.reserve(objects.value.size());
                scene_.objects_.reserve(objects.value.size());
                for (std::size_t i = 0; i < objects.value.size(); ++i)
                    build_entry(objects.child(i), nullptr, scope, EntryKind{});
            }
        }
        report_repeated_ids(scope);
        resolve_parents();
        // The runtime walks hierarchies recursively; a chain deeper than any level needs (here by "parent" keys)
        // is a mistake.
        set_scope(&scope);
        set_subject("");
        const bool look = !too_deep() && may_sit_too_deep();
        for (std::size_t i = 0; look && i < scene_.objects().size(); ++i) {
            const SceneObject& o = *scene_.objects()[i];
            int depth = 0;
            for (const Transform* t = &o.transform(); t != nullptr && depth <= kMaxDepth; t = t->parent()) ++depth;
            if (depth > kMaxDepth) {
                const JsonAt* at = parent_key_above(o);
                problem(at != nullptr ? *at : top, "object " + quoted_text(o.name()) + " sits deeper than " +
                                                       std::to_string(kMaxDepth) + " levels of children");
                break;
            }
        }
        read_fields();
        report_repeated_ids(); // of the prefabs, some of which reading the fields built
    }

private:
    struct Parenting {
        SceneObject* object;
        JsonAt at;
        Scope* scope;
        std::string_view id; // as the document holds it
        int height = 1;      // levels of the object's own tree, itself included
    };

    // Whether an object may sit deeper than kMaxDepth, without walking every object: children alone take none
    // deeper than the nesting they were built at, so only a "parent" key can, by hanging a tree under another.
    bool may_sit_too_deep() const {
        if (deepest_nesting_ + 1 > kMaxDepth) return true;
        for (const Parenting& p : parents_) {
            int depth = 0;
            for (const Transform* t = &p.object->transform(); t != nullptr && depth <= kMaxDepth; t = t->parent())
                ++depth;
            if (depth + p.height - 1 > kMaxDepth) return true;
        }
        return false;
    }

    void read_entry(const FieldWork& w) {
        set_scope(w.scope);
        const ClassDesc& desc = w.component->class_desc();
        reading_ = &desc;
        for (const auto& [key, value] : w.entry.value.items()) {
            if (key == "type") continue;
            set_object_subject(w.object_id, " ", desc.name(), ".", key);
            const FieldInfo* field = desc.field(key);
            if (field == nullptr) {
                set_object_subject(w.object_id);
                report(w.entry.child(key), desc.name() + " has no field " + quoted_text(key) + field_list(desc), true);
                continue;
            }
            field->read(*w.component, w.entry.child(key), *this);
        }
        reading_ = nullptr; // a setting's asset is checked for no class
    }

    static std::string field_list(const ClassDesc& desc) {
        std::string s;
        for (const auto& f : desc.fields()) s += (s.empty() ? " (fields: " : ", ") + f->name();
        return s.empty() ? s : s + ")";
    }

    std::string string_key(const JsonAt& entry, const char* key) {
        if (!entry.value.contains(key)) return {};
        const JsonAt at = entry.child(key);
        if (!at.value.is_string()) {
            problem(at, std::string("expected a string for \"") + key + "\", got " + describe_json(at.value));
            return {};
        }
        return at.value.get<std::string>();
    }

    void apply_object_values(SceneObject& o, const JsonAt& entry) {
        const Json& v = entry.value;
        const std::size_t base = subject_.rest.size();
        // A problem names its key too: object "crate" position: ...
        auto has = [&](const char* key) {
            subject_.rest.resize(base);
            if (!v.contains(key)) return false;
            subject_.rest.append(" ").append(key);
            return true;
        };
        if (has("tag")) {
            const JsonAt at = entry.child("tag");
            if (at.value.is_string() && !at.value.get_ref<const std::string&>().empty()) {
                o.tag_ = at.value.get<std::string>();
            } else {
                problem(at, "expected a tag name, got " + describe_json(at.value));
            }
        }
        if (has("layer")) {
            const JsonAt at = entry.child("layer");
            if (at.value.is_number_integer() && at.value.get<std::int64_t>() >= 0 &&
                at.value.get<std::int64_t>() <= 31) {
                o.layer_ = static_cast<int>(at.value.get<std::int64_t>());
            } else {
                problem(at, "expected a layer 0 to 31, got " + describe_json(at.value));
            }
        }
        if (has("active")) FieldTraits<bool>::read(o.active_self_, entry.child("active"), *this);
        if (has("position")) {
            Vec3 p = o.transform().local_position();
            FieldTraits<Vec3>::read(p, entry.child("position"), *this);
            o.transform().set_local_position(p);
        }
        if (has("rotation")) {
            Quat r = o.transform().local_rotation();
            FieldTraits<Quat>::read(r, entry.child("rotation"), *this);
            o.transform().set_local_rotation(r);
        }
        if (has("scale")) {
            Vec3 s = o.transform().local_scale();
            FieldTraits<Vec3>::read(s, entry.child("scale"), *this);
            o.transform().set_local_scale(s);
        }
        subject_.rest.resize(base);
        check_placement(entry);
    }

    // A position or scale that float transforms cannot hold, or a zero scale that collapses the object.
    void check_placement(const JsonAt& entry) {
        const std::size_t base = subject_.rest.size();
        const Json& v = entry.value;
        // A number no float holds has had its problem from the reader already.
        const auto readable = [](const Json& n) {
            return n.is_number() && std::fabs(n.get<double>()) <= std::numeric_limits<float>::max();
        };
        // Only a problem needs the pointer of the element.
        if (const auto p = v.find("position"); p != v.end() && p->is_array()) {
            subject_.rest.resize(base);
            subject_.rest.append(" position");
            for (std::size_t i = 0; i < p->size(); ++i)
                if (readable((*p)[i]) && std::fabs((*p)[i].get<double>()) > kMaxCoordinate)
                    problem(entry.child("position").child(i),
                            "expected from -" + std::to_string(static_cast<long>(kMaxCoordinate)) + " to " +
                                std::to_string(static_cast<long>(kMaxCoordinate)) + " m, got " +
                                describe_json((*p)[i]));
        }
        if (const auto s = v.find("scale"); s != v.end() && s->is_array()) {
            subject_.rest.resize(base);
            subject_.rest.append(" scale");
            for (std::size_t i = 0; i < s->size(); ++i) {
                if (!readable((*s)[i])) continue;
                const double f = std::fabs((*s)[i].get<double>());
                if (f == 0.0)
                    problem(entry.child("scale").child(i),
                            "a scale of 0 collapses the object; expected a non-zero factor");
                else if (f > kMaxCoordinate)
                    problem(entry.child("scale").child(i), "expected a factor up to " +
                                                               std::to_string(static_cast<long>(kMaxCoordinate)) +
                                                               ", got " + describe_json((*s)[i]));
            }
        }
        subject_.rest.resize(base);
    }

    void add_component(SceneObject& o, const JsonAt& entry, Scope& scope, std::string_view id,
                       std::vector<Component*>& from_prefab) {
        if (!entry.value.is_object() || !entry.value.contains("type") || !entry.value["type"].is_string()) {
            problem(entry, "expected a component { \"type\": \"Name\", ... }, got " + describe_json(entry.value));
            return;
        }
        const std::string type = entry.value["type"].get<std::string>();
        const ClassDesc* desc = world_.registry().find(type);
        if (desc == nullptr) {
            problem(entry.child("type"), "unknown component type " + quoted_text(type));
            return;
        }
        // An entry of a prefab instance overrides the prefab's first unclaimed component of its type.
        for (auto it = from_prefab.begin(); it != from_prefab.end(); ++it) {
            if (&(*it)->class_desc() == desc) {
                work_.push_back({*it, entry, &scope, id});
                from_prefab.erase(it);
                return;
            }
        }
        std::unique_ptr<Component> c = desc->create();
        c->owner_ = &o;
        work_.push_back({c.get(), entry, &scope, id});
        o.components_.push_back(std::move(c));
    }

    const JsonSource* load_prefab(const JsonAt& at) {
        if (!at.value.is_string() || !Content::safe_name(at.value.get_ref<const std::string&>())) {
            problem(at, "expected a prefab name, got " + describe_json(at.value));
            return nullptr;
        }
        const std::string name = at.value.get<std::string>();
        const auto file = world_.content().prefab_file(name);
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) { // every use is a problem of its own
            problem(at, "no prefab named " + quoted_text(name) + " under content/prefabs");
            return nullptr;
        }
        if (const std::string outside = outside_link(file); !outside.empty()) {
            problem(at, describe_json(at.value) + " " + outside);
            return nullptr;
        }
        if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second.get();
        std::vector<SourceProblem> parse_problems;
        std::optional<JsonSource> src = JsonSource::read_file(file, parse_problems, JsonSource::Duplicates::List);
        for (SourceProblem& p : parse_problems) problems_.push_back(std::move(p));
        auto& slot = prefabs_[name];
        if (src) {
            for (const std::string& pointer : src->duplicate_keys())
                problems_.push_back({src->where_key(pointer) + ": this key appears twice"});
            slot = std::make_unique<JsonSource>(std::move(*src));
        }
        return slot.get();
    }

    SceneObject* prefab_template(const JsonAt& at, const std::string& name) {
        if (SceneObject* built = scene_.prefab_template(name); built != nullptr && !templates_.contains(name))
            return built; // built by an earlier load into this scene
        if (auto it = templates_.find(name); it != templates_.end()) {
            if (it->second == nullptr) load_prefab(at.holding(Json(name))); // reports a missing file here too
            return it->second;
        }
        const JsonSource* prefab = load_prefab(at.holding(Json(name)));
        templates_[name] = nullptr;
        if (prefab == nullptr) return nullptr;
        Scope* saved_scope = scope_;
        const Subject saved_subject = subject_;
        scopes_.push_back(std::make_unique<Scope>());
        Scope* scope = scopes_.back().get();
        scope->source = prefab;
        SceneObject* t = build_entry(JsonAt{prefab->root(), prefab}, nullptr, *scope,
                                     {.makes = EntryKind::Makes::Template,
                                      .place = EntryKind::Place::Nested,
                                      .source = EntryKind::Source::Prefab});
        templates_[name] = t;
        if (t != nullptr) scene_.templates_by_prefab_.emplace(name, t);
        scope_ = saved_scope;
        subject_ = saved_subject;
        return t;
    }

    // "@id" names an object; anything after a slash would be a component, which an object field cannot take.
    SceneObject* object_by_id(const JsonAt& at, const std::string& text) {
        const std::size_t slash = text.find('/');
        if (slash != std::string::npos) {
            problem(at, "an object reference is \"@id\", without \"" + text.substr(slash) +
                            "\": this field takes the object, not a component of it");
            return nullptr;
        }
        return lookup(at, text.substr(1));
    }

    // The file of an asset the folder holds: its stem is the name, whatever the extension.
    std::filesystem::path asset_file(AssetKind kind, const std::string& name) const {
        std::error_code ec;
        const std::filesystem::path folder = world_.content().dir() / asset_folder(kind);
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().stem() == name) return entry.path();
        return folder / name;
    }

    // A link may stand in for a content file, but only one that leads to a file of the same content folder.
    // Empty when the file is inside; else what to say.
    std::string outside_link(const std::filesystem::path& file) const {
        std::error_code root_ec;
        std::error_code file_ec;
        const std::filesystem::path root = std::filesystem::weakly_canonical(world_.content().dir(), root_ec);
        const std::filesystem::path target = std::filesystem::weakly_canonical(file, file_ec);
        const std::filesystem::path relative = target.lexically_relative(root);
        if (!root_ec && !file_ec && !relative.empty() && *relative.begin() != "..") return {};
        return "leads outside the content folder (a link to " + describe_json(Json(target.string())) + ")";
    }

    SceneObject* lookup(const JsonAt& at, const std::string& id) {
        SceneObject* found = scope_->ids.find(id);
        if (found == nullptr) problem(at, "no object with id " + quoted_text(id) + " in this file");
        return found;
    }

    World& world_;
    Scene& scene_;
    std::vector<SourceProblem>& problems_;
    Scope* scope_ = nullptr;
    Subject subject_;
    int nesting_ = 0;         // levels of "children" being built
    int tree_nesting_ = 0;    // the deepest of them in the top-level entry being built
    int deepest_nesting_ = 0; // and in any entry
    bool too_deep_ = false;
    std::deque<std::unique_ptr<Scope>> scopes_;
    std::vector<FieldWork> work_;
    std::vector<FieldWork> waiting_; // read_plain_fields' own, kept for its room
    std::vector<Parenting> parents_;
    std::unordered_map<std::string, std::unique_ptr<JsonSource>> prefabs_;
    std::unordered_map<std::string, SceneObject*> templates_;
    struct AssetVerdict {
        std::string outside;   // where a link leads outside the folder
        std::string complaint; // what the installed AssetCheck said of the file as a whole
    };
    std::map<std::pair<AssetKind, std::string>, AssetVerdict> checked_assets_;
    const ClassDesc* reading_ = nullptr; // the class whose fields are being read
};

SceneObject* SceneLoader::load_template(Scene& scene, const std::string& prefab, std::vector<SourceProblem>& problems) {
    if (SceneObject* built = scene.prefab_template(prefab)) return built;
    // The request reads like a field "prefab:NAME", so its problems read like the loader's.
    std::vector<SourceProblem> unused;
    const std::optional<JsonSource> request =
        JsonSource::parse(Json("prefab:" + prefab).dump(), "prefab \"" + prefab + "\"", unused);
    if (!request) return nullptr;
    const std::size_t before = scene.templates_.size();
    const std::size_t problems_before = problems.size();
    Context ctx(*world_, scene, problems);
    Scope scope;
    scope.source = &*request;
    ctx.set_scope(&scope);
    SceneObject* t = ctx.object(JsonAt{request->root(), &*request});
    ctx.read_fields();
    ctx.report_repeated_ids();
    if (problems.size() == problems_before) return t;
    // Nothing half-built stays behind.
    for (auto it = scene.templates_by_prefab_.begin(); it != scene.templates_by_prefab_.end();) {
        const bool fresh = std::any_of(scene.templates_.begin() + static_cast<std::ptrdiff_t>(before),
                                       scene.templates_.end(), [&](const auto& o) { return o.get() == it->second; });
        it = fresh ? scene.templates_by_prefab_.erase(it) : std::next(it);
    }
    scene.templates_.resize(before);
    return nullptr;
}

LoadResult SceneLoader::load_file(const std::filesystem::path& file, std::string name, int build_index) {
    return load(
        [&](std::vector<SourceProblem>& problems, const JsonSource::ElementReader& reader) {
            return JsonSource::read_file(file, problems, JsonSource::Duplicates::List, reader);
        },
        std::move(name), build_index);
}

LoadResult SceneLoader::load_text(std::string text, const std::string& label, std::string name, int build_index) {
    return load(
        [&](std::vector<SourceProblem>& problems, const JsonSource::ElementReader& reader) {
            return JsonSource::parse(std::move(text), label, problems, JsonSource::Duplicates::List, reader);
        },
        std::move(name), build_index);
}

namespace {

// Each problem once (a prefab used by several instances would report its own once per instance), in the order a
// designer reads the file, whatever order the loader found them in.
void sort_problems(std::vector<SourceProblem>& problems) {
    std::set<std::string> seen;
    std::erase_if(problems, [&](const SourceProblem& p) { return !seen.insert(p.text).second; });
    std::stable_sort(problems.begin(), problems.end(), [](const SourceProblem& a, const SourceProblem& b) {
        return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
    });
}

} // namespace

LoadResult SceneLoader::load(const ReadDocument& read, std::string name, int build_index) {
    LoadResult result;
    auto scene = std::make_unique<Scene>(*world_, name, build_index);
    Context ctx(*world_, *scene, result.problems);
    Scope scope;
    // Each top-level object is built as soon as the parse has read it, while its values are still in the cache:
    // a large scene is not walked again from memory after it has been read.
    const JsonSource::ElementReader reader{.list_key = "objects", .read = [&](const JsonAt& entry) {
                                               scope.source = entry.source;
                                               const std::size_t queued = ctx.queued_fields();
                                               ctx.build_entry(entry, nullptr, scope, EntryKind{});
                                               ctx.read_plain_fields(queued);
                                           }};
    std::vector<SourceProblem> read_problems;
    const std::unique_ptr<JsonSource> source = read(read_problems, reader);
    if (!source) return LoadResult{.scene = nullptr, .problems = std::move(read_problems)}; // built objects go too
    // A repeated key may have replaced a list already built (a second "objects"): built again from what stands.
    if (!source->duplicate_keys().empty()) return build(*source, std::move(name), build_index);
    ctx.build_scene(*source, scope, Context::Objects::Built);
    sort_problems(result.problems);
    if (result.problems.empty()) result.scene = std::move(scene);
    return result;
}

LoadResult SceneLoader::build(const JsonSource& source, std::string name, int build_index) {
    LoadResult result;
    auto scene = std::make_unique<Scene>(*world_, std::move(name), build_index);
    Context ctx(*world_, *scene, result.problems);
    Scope scope;
    ctx.build_scene(source, scope, Context::Objects::ToBuild);
    sort_problems(result.problems);
    if (result.problems.empty()) result.scene = std::move(scene);
    return result;
}

} // namespace fieldops
