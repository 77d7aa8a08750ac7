// An animation asset of any shape, read both as a state machine and as a clip, then sampled.
#include "fuzz_support.hpp"
#include "host/anim/anim_asset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    constexpr float kSamples[] = {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f}; // normalized time
    std::vector<SourceProblem> problems;
    std::optional<JsonSource> source = JsonSource::parse(fuzz::as_text(data, size), "fuzz.json", problems);
    if (!source) return 0;
    if (auto controller = read_controller(*source, problems)) {
        for (const AnimLayer& layer : controller->layers)
            for (const Motion& state : layer.states)
                for (const AnimTrack& track : state.tracks)
                    for (float t : kSamples) (void)track.sample(t);
    }
    if (auto clip = read_clip(*source, problems)) {
        for (const AnimTrack& track : clip->tracks)
            for (float t : kSamples) (void)track.sample(t);
    }
    return 0;
}
