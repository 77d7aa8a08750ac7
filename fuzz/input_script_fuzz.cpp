// A headless run's input script of any shape, read from its file as `--input` reads it.
#include "fuzz_support.hpp"
#include "host/core/json_source.hpp"
#include "host/input/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    constexpr double kFrameStep = 1.0 / 60.0; // s
    const auto file = fuzz::scratch_dir() / "script.json";
    fuzz::write_file(file, data, size);
    std::vector<SourceProblem> problems;
    if (auto script = read_input_script(file.string(), problems)) (void)script->last_frame(kFrameStep);
    return 0;
}
