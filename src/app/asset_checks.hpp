#pragma once

#include "host/core/scene_loader.hpp"

namespace fieldops {

class Registry;

// What the validator knows of the asset formats: animation controllers and clips, down to the component
// fields their tracks name, sounds as WAV files, textures as PNG pictures within their size limits and meshes
// as glTF files read whole; prefabs are scenes of their own to the loader.
class FormatAssetCheck final : public AssetCheck {
public:
    explicit FormatAssetCheck(const Registry& registry) : registry_(&registry) {}

    std::string check(AssetKind kind, const std::filesystem::path& file, std::string_view user_class,
                      std::vector<SourceProblem>& problems) override;

private:
    const Registry* registry_;
};

} // namespace fieldops
