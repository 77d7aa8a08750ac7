#pragma once

#include "host/core/scene_loader.hpp"

namespace fieldops {

class Registry;

// What the validator knows of the asset formats: animation controllers and clips, down to the component
// fields their tracks name, and sounds as WAV files. Textures are checked only for being there, inside the
// content folder; prefabs are scenes of their own to the loader.
class FormatAssetCheck final : public AssetCheck {
public:
    explicit FormatAssetCheck(const Registry& registry) : registry_(&registry) {}

    std::string check(AssetKind kind, const std::filesystem::path& file, std::string_view user_class,
                      std::vector<SourceProblem>& problems) override;

private:
    const Registry* registry_;
};

} // namespace fieldops
