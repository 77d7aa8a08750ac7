/*
 * Loads animation assets on first request and hands out pointers into two caches, one for
 * controllers and one for clips. Failures are cached as empty entries, so a bad name is read and
 * logged once per cache. Worlds without a library of their own share one per content folder.
 */
#include "host/anim/anim_library.hpp"

#include "host/core/content.hpp"
#include "host/core/format.hpp"
#include "host/core/log.hpp"
#include "host/core/world.hpp"

#include <memory>
#include <mutex>

namespace fieldops {

template <class A>
const A* AnimLibrary::find(std::map<std::string, std::optional<A>, std::less<>>& cache, std::string_view name, Log& log,
                           std::optional<A> (*read)(const JsonSource&, std::vector<SourceProblem>&)) {
    if (const auto it = cache.find(name); it != cache.end()) return it->second ? &*it->second : nullptr;
    // The empty slot goes in before any check, so every early exit leaves a remembered failure.
    // Map entries do not move when others are added, so returned pointers stay valid as the cache
    // grows.
    std::optional<A>& slot = cache[std::string(name)];
    if (!Content::safe_name(name)) {
        log.runtime("no anim named " + quoted_text(name) + " under content/anims");
        return nullptr;
    }
    std::vector<SourceProblem> problems;
    if (std::optional<JsonSource> source =
            JsonSource::read_file(dir_ / "anims" / (std::string(name) + ".json"), problems))
        slot = read(*source, problems);
    for (const SourceProblem& p : problems) log.runtime(p.text);
    return slot ? &*slot : nullptr;
}

const AnimController* AnimLibrary::controller(std::string_view name, Log& log) {
    return find(controllers_, name, log, &read_controller);
}

const Motion* AnimLibrary::clip(std::string_view name, Log& log) { return find(clips_, name, log, &read_clip); }

AnimLibrary& AnimLibrary::of(World& world) {
    if (AnimLibrary* provided = world.service<AnimLibrary>()) return *provided;
    static std::mutex mutex;
    static std::map<std::filesystem::path, std::unique_ptr<AnimLibrary>> shared;
    // Guards the lookup and creation of shared libraries only.
    const std::lock_guard lock(mutex);
    auto& library = shared[world.content().dir()];
    if (!library) library = std::make_unique<AnimLibrary>(world.content().dir());
    return *library;
}

} // namespace fieldops
