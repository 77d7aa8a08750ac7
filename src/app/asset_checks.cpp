/*
 * Reads an asset file with the reader for its kind and reports what is wrong. Sounds, textures and
 * meshes give one returned message, empty when the file reads; an anim returns an empty message
 * whatever is found and adds its faults to problems, with line and column. So a caller has to look
 * at both results. An anim is parsed as JSON, then as a clip or a controller, and its tracks are
 * then matched against the class registry.
 */
#include "app/asset_checks.hpp"

#include "host/anim/anim_asset.hpp"
#include "host/audio/wav_info.hpp"
#include "host/core/reflection.hpp"
#include "host/mesh/image_file.hpp"
#include "host/mesh/mesh_file.hpp"

namespace fieldops {

namespace {

// A track's target must be a registered class with a float there; its path depends on the object it runs on,
// so only the player finds a missing child.
void check_tracks(const Registry& registry, const JsonSource& source, const std::vector<AnimTrack>& tracks,
                  const std::string& pointer, std::vector<SourceProblem>& problems) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const TrackTarget& target = tracks[i].target;
        const ClassDesc* desc = registry.find(target.type);
        std::string what;
        // The transform type is tested before the null check on desc, so it is accepted without
        // being a registered component.
        if (target.type == k_transform_track_type) {
            if (transform_track_axis(target) < 0) what = k_transform_track_parts;
        } else if (desc == nullptr) {
            what = "no component type \"" + target.type + "\"";
        } else if (const FieldInfo* field = desc->field(target.field); field == nullptr) {
            what = target.type + " has no field \"" + target.field + "\"";
        } else if (field->float_part(*desc->create(), target.part) == nullptr) {
            // The test ran on a component created just for it, and only whether a float was found
            // matters, not its value.
            what = target.type + "." + target.field + " has no float there";
        }
        if (what.empty()) continue;
        // With pointer /layers/0/states/2 and i 1 this gives /layers/0/states/2/tracks/1/field,
        // the place the message points at; a lone clip passes an empty pointer.
        const std::string at = pointer + "/tracks/" + std::to_string(i) + "/field";
        const JsonSource::Position p = source.value_position(at);
        problems.emplace_back(source.where(at) + ": track " + target.text + ": " + what, source.file(), p.line,
                              p.column);
    }
}

void check_anim(const Registry& registry, const std::filesystem::path& file, std::string_view user_class,
                std::vector<SourceProblem>& problems) {
    std::optional<JsonSource> source = JsonSource::read_file(file, problems);
    if (!source) return;
    // A repeated key is reported but does not stop the check, so the tracks are still examined.
    for (const std::string& pointer : source->duplicate_keys()) {
        const JsonSource::Position p = source->key_position(pointer);
        problems.emplace_back(source->where_key(pointer) + ": this key appears twice", source->file(), p.line,
                              p.column);
    }
    // A clip player plays clips; everything else that names an anim runs it as a state machine.
    if (user_class == "ClipPlayer") {
        if (const std::optional<Motion> clip = read_clip(*source, problems))
            check_tracks(registry, *source, clip->tracks, "", problems);
        return;
    }
    const std::optional<AnimController> controller = read_controller(*source, problems);
    if (!controller) return;
    for (std::size_t l = 0; l < controller->layers.size(); ++l)
        for (std::size_t s = 0; s < controller->layers[l].states.size(); ++s)
            check_tracks(registry, *source, controller->layers[l].states[s].tracks,
                         "/layers/" + std::to_string(l) + "/states/" + std::to_string(s), problems);
}

} // namespace

std::string FormatAssetCheck::check(AssetKind kind, const std::filesystem::path& file, std::string_view user_class,
                                    std::vector<SourceProblem>& problems) {
    // user_class matters to anims alone: it decides between clip and controller.
    switch (kind) {
    case AssetKind::Anim: check_anim(*registry_, file, user_class, problems); return {};
    case AssetKind::Sound: {
        std::string error;
        if (read_wav_info(file, error)) return {};
        return "\"" + file.filename().string() + "\" is not a WAV sound: " + error;
    }
    case AssetKind::Texture: {
        std::string error;
        if (read_png_file(file, error)) return {};
        return "\"" + file.filename().string() + "\" is not a readable PNG: " + error;
    }
    case AssetKind::Mesh: {
        std::string error;
        if (read_mesh_file(file, error)) return {};
        return "\"" + file.filename().string() + "\" is not a glTF mesh: " + error;
    }
    }
    // Reached only by a value outside the four kinds, since each case returns.
    return {};
}

} // namespace fieldops
