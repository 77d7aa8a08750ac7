// An input.json of any shape (the content's or the player's own), layered over the default bindings.
#include "fuzz_support.hpp"
#include "host/core/json_source.hpp"
#include "host/input/input_bindings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fieldops;
    const auto file = fuzz::scratch_dir() / "input.json";
    fuzz::write_file(file, data, size);
    InputBindings bindings = InputBindings::defaults();
    std::vector<SourceProblem> problems;
    bindings.merge_file(file, problems);
    (void)bindings.button("Use");
    (void)bindings.axis("Move X");
    return 0;
}
