/*
 * Carries out a parsed command line: run_game answers the listing options or opens the content and
 * starts a headless or windowed run, while run_check loads scene files only to report their
 * problems. Both kinds of run share the helpers here and call them in one order: prepare_run,
 * attach_output once the world exists, read_watches, then after_frame following each step. Exit
 * code 2 means the run could not be set up, 1 that a scene or check failed.
 */
#include "app/game_run.hpp"

#include "app/asset_checks.hpp"
#include "app/desktop_run.hpp"
#include "app/headless_services.hpp"
#include "app/registration.hpp"
#include "app/watch.hpp"
#include "host/core/format.hpp"
#include "host/core/scene_loader.hpp"
#include "host/core/world.hpp"
#include "host/input/input_bindings.hpp"
#include "host/input/input_script.hpp"

#include <cmath>
#include <filesystem>
#include <set>

namespace fieldops {

namespace {

constexpr long long kDefaultHeadlessFrames = 600; // 10 s at the default step
constexpr long long kFramesAfterScript = 120;     // to see what the last input led to

int run_headless(const GameOptions& o, const Content& content, std::ostream& out, std::ostream& err) {
    std::optional<RunStart> start = prepare_run(o, content, err);
    if (!start) return 2;
    const std::optional<InputScript>& script = start->script;

    World world(game_registry(), content, o.seed);
    attach_output(world, o, out);
    HeadlessServices services(world, run_data_dir(o), script ? *script : InputScript{}, o.screen);
    world.set_debug_draw(o.debug_draw);
    std::optional<std::vector<Watch>> watches = read_watches(o, world, err);
    if (!watches) return 2;

    world.load_scene(start->scene);

    long long frames = kDefaultHeadlessFrames;
    if (o.frames) {
        frames = *o.frames;
    } else if (o.seconds) {
        // Part of a step counts as a whole frame: 2.5 s at --dt 1 runs 3. The small subtraction
        // absorbs division error: 2.1 / 0.7 comes out just above 3 and would otherwise run 4. The
        // parser has already held the quotient to kMaxRunFrames, so the cast can't overflow.
        frames = static_cast<long long>(std::ceil(*o.seconds / o.dt - 1e-9));
    } else if (script) {
        frames = script->last_frame(o.dt) + kFramesAfterScript;
        // The parser holds --frames and --seconds to this limit, but a length taken from the
        // script is known only here.
        if (frames > kMaxRunFrames) {
            err << "fieldops: " << start->script_file << " runs past frame " << kMaxRunFrames
                << " at this --dt; give --frames to cut it short\n";
            return 2;
        }
    }
    // With no frames, after_frame never gets to notice a scene that failed to load, so the load is
    // tried directly.
    if (frames == 0 && !load_without_frames(world, start->scene, err)) return 1;

    for (long long f = 0; f < frames; ++f) {
        world.step(o.dt);
        const AfterFrame next = after_frame(world, f, start->scene, *watches, out, err);
        if (next == AfterFrame::Failed) return 1;
        if (next == AfterFrame::Quit) break;
    }
    out.flush();
    return 0;
}

} // namespace

std::filesystem::path run_data_dir(const GameOptions& o) {
    return o.data_dir.empty() ? default_data_dir() : std::filesystem::path(o.data_dir);
}

// Settles the scene and the script before a world is built. On nullopt the reason is already on
// err and the callers exit with 2. The build list must not be empty, since front() is taken from
// it; run_game checks that first.
std::optional<RunStart> prepare_run(const GameOptions& o, const Content& content, std::ostream& err) {
    // Only a name on the build list names a file.
    RunStart start{.scene = o.scene.empty() ? content.build_list().front() : o.scene,
                   .script = std::nullopt,
                   .script_file = o.input_script};
    if (content.build_index(start.scene) < 0) {
        err << "fieldops: scene " << quoted_text(start.scene) << " is not on the build list of "
            << content.dir().string() << " (see --list-scenes)\n";
        return std::nullopt;
    }
    if (!start.script_file.empty()) {
        std::vector<SourceProblem> problems;
        // The names a script presses are checked against the bindings the run will use; their own
        // problems are logged once the run starts.
        Log unheard;
        const InputBindings bindings = InputBindings::load(content.dir(), run_data_dir(o), unheard);
        start.script = read_input_script(start.script_file, problems, &bindings);
        if (!start.script) {
            for (const SourceProblem& p : problems) err << p.text << "\n";
            return std::nullopt;
        }
    }
    return start;
}

// Called before the services are built, so that what they log while starting is printed. The sinks
// hold references to world and out, so both must last as long as anything is logged or traced.
void attach_output(World& world, const GameOptions& o, std::ostream& out) {
    world.log().set_sink(
        [&world, &out](std::string_view line) { out << world.trace().stamp() << " log " << line << "\n"; });
    // A windowed run prints its trace without being asked, a headless one only with --trace.
    if (o.trace || !o.headless) world.trace().set_sink([&out](std::string_view line) { out << line << "\n"; });
}

std::optional<std::vector<Watch>> read_watches(const GameOptions& o, World& world, std::ostream& err) {
    std::vector<Watch> watches;
    for (const std::string& spec : o.watches) {
        std::string error;
        std::optional<Watch> w = Watch::parse(spec, world, error);
        if (!w) {
            err << "fieldops: " << error << "\n";
            return std::nullopt;
        }
        watches.push_back(std::move(*w));
    }
    return watches;
}

// The loader's problems go to the world's log, which attach_output sends to out; err gets only the
// one-line verdict.
bool load_without_frames(World& world, const std::string& scene, std::ostream& err) {
    const Content& content = world.content();
    const LoadResult result =
        SceneLoader(world).load_file(content.scene_file(scene), scene, content.build_index(scene));
    if (result.scene) return true;
    for (const SourceProblem& p : result.problems) world.log().runtime(p.text);
    err << "fieldops: scene " << quoted_text(scene) << " could not be loaded\n";
    return false;
}

// The scene asked for before the first step must be there after it, so only frame 0 can fail.
// Watches are polled before the quit request is read, so the last frame's lines are printed too.
AfterFrame after_frame(World& world, long long frame, const std::string& scene, std::vector<Watch>& watches,
                       std::ostream& out, std::ostream& err) {
    if (frame == 0 && world.scene() == nullptr) {
        err << "fieldops: scene " << quoted_text(scene) << " could not be loaded\n";
        return AfterFrame::Failed;
    }
    for (Watch& w : watches)
        if (std::optional<std::string> line = w.poll(world)) out << world.trace().stamp() << " " << *line << "\n";
    return world.quit_requested() ? AfterFrame::Quit : AfterFrame::Go;
}

int run_game(const GameOptions& o, std::ostream& out, std::ostream& err) {
    if (o.help) {
        out << game_usage();
        return 0;
    }
    // Needs only the registry, so it is answered before any content is opened.
    if (o.list_components) {
        for (const auto& c : game_registry().classes()) out << c->name() << "\n";
        return 0;
    }
    const std::string dir = o.content_dir.empty() ? default_content_dir() : o.content_dir;
    std::string error;
    std::optional<Content> content = Content::open(dir, error);
    if (!content) {
        err << "fieldops: " << error << "\n";
        return 2;
    }
    if (content->build_list().empty()) {
        err << "fieldops: " << dir << "/build.json lists no scenes\n";
        return 2;
    }
    if (o.list_scenes) {
        for (std::size_t i = 0; i < content->build_list().size(); ++i)
            out << i << " " << content->build_list()[i] << "\n";
        return 0;
    }
    return o.headless ? run_headless(o, *content, out, err) : run_desktop(o, *content, out, err);
}

// Gives each file a world of its own, so nothing loaded for one file is there for the next.
// Returns 0 when no file and no build list is invalid, 1 when one is and 2 for bad usage.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    constexpr const char* kCheckUsage = "usage: fieldops-check [--content DIR] FILE...\n";
    auto usage_error = [&](const std::string& message) {
        err << "fieldops-check: " << message << "\n" << kCheckUsage;
        return 2;
    };
    std::optional<std::string> content_dir;
    std::vector<std::string> files;
    bool options_done = false; // after "--" every argument is a file, even one starting with '-'
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_done || !a.starts_with('-')) {
            files.push_back(a);
        } else if (a == "--") {
            options_done = true;
        } else if (a == "--content") {
            if (content_dir) return usage_error("--content is given twice");
            // An empty folder is refused because an empty dir below means that --content was not
            // given.
            if (i + 1 >= args.size() || args[i + 1].empty()) return usage_error("--content needs a content folder");
            content_dir = args[++i];
        } else if (a == "--help" || a == "-h") {
            out << kCheckUsage;
            return 0;
        } else {
            return usage_error("unknown option " + quoted_text(a));
        }
    }
    if (files.empty()) {
        err << kCheckUsage;
        return 2;
    }
    int invalid = 0;
    // A broken build list leaves every scene-name field unchecked: it is a problem of the run, said once a folder.
    std::set<std::filesystem::path> broken_build_lists;
    for (const std::string& file : files) {
        // Prefabs and assets resolve in the file's content folder: DIR/scenes/NAME.json belongs to DIR.
        std::filesystem::path dir = content_dir.value_or("");
        // content/scenes/harbor.json gives content, and levels/harbor.json gives levels.
        // scenes/harbor.json leaves dir empty, so the build list is looked for as plain build.json
        // in the working directory.
        if (dir.empty()) {
            const std::filesystem::path parent = std::filesystem::path(file).parent_path();
            dir = parent.filename() == "scenes" ? parent.parent_path() : parent;
        }
        std::string error;
        std::optional<Content> content = Content::open(dir, error);
        std::error_code ec;
        // A folder without a build list is accepted; a list that is there but can't be opened is a
        // problem. symlink_status does not follow links, so a dangling link counts as there.
        const bool has_build_list =
            std::filesystem::symlink_status(dir / "build.json", ec).type() != std::filesystem::file_type::not_found;
        if (!content && has_build_list && broken_build_lists.insert(dir.lexically_normal()).second)
            out << error << "\n";
        FormatAssetCheck asset_check(game_registry()); // reads every asset the scene names
        // Without usable content the file is still loaded, against an empty build list. content is
        // moved from here, which is why the index below is asked of world.content().
        World world(game_registry(), content ? std::move(*content) : Content(dir, {}));
        // Declared after asset_check and world, so it is destroyed before either.
        const ServiceHandle checking = world.install<AssetCheck>(asset_check);
        SceneLoader loader(world);
        const LoadResult result =
            loader.load_file(file, std::filesystem::path(file).stem().string(),
                             world.content().build_index(std::filesystem::path(file).stem().string()));
        for (const SourceProblem& p : result.problems) out << p.text << "\n";
        // Problems alone do not make a file invalid; only a load that yields no scene does.
        if (!result.scene) ++invalid;
    }
    if (invalid > 0)
        err << invalid << " of " << files.size() << (files.size() == 1 ? " file" : " files") << " invalid\n";
    for (const std::filesystem::path& dir : broken_build_lists)
        err << (dir / "build.json").string() << " is invalid: scene names went unchecked\n";
    return invalid == 0 && broken_build_lists.empty() ? 0 : 1;
}

} // namespace fieldops
