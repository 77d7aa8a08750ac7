#pragma once

#include "host/core/scene_object.hpp"
#include "host/ui/recording_gui.hpp"
#include "support/headless_test.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace fieldops::testing {

// A headless level over the fixture content with four visitors waiting outside a trigger volume at x = 5: the
// player, an enemy NPC, a friendly soldier tagged "GoodGuy" and a loose crate on a kinematic body.
struct StoryTest : HeadlessTest {
    static constexpr double k_dt = 1.0 / 60.0;

    StoryTest() : HeadlessTest("story") {}

    void boot(std::vector<InputEvent> input = {}, const Registry& registry = game_registry()) {
        seen_ = 0;
        boot_world({"level0"}, fixtures_dir(), k_dt, std::move(input), data_dir, registry);
    }
    // The visitors, the volume "Trigger" carrying `trigger` (components, comma-separated) and `more` objects.
    static std::string level(const std::string& trigger, const std::string& more = "") {
        struct Visitor {
            const char* id;
            const char* tag;
            float z; // m
        };
        constexpr Visitor k_characters[] = {{.id = "Player", .tag = "Player", .z = 0},
                                            {.id = "Npc", .tag = "Enemy", .z = 3},
                                            {.id = "Friend", .tag = "GoodGuy", .z = 6}};
        std::string json = R"({ "objects": [ )";
        for (const Visitor& v : k_characters)
            json += std::string(R"({ "id": ")") + v.id + R"(", "tag": ")" + v.tag + R"(", "position": [0, 1, )" +
                    std::to_string(v.z) + R"(], "components": [ { "type": "Collider", "shape": "capsule", "radius": 0.4,
                    "height": 2 }, { "type": "CapsuleController", "radius": 0.4, "height": 2 } ] }, )";
        return json + R"({ "id": "Crate", "position": [0, 1, 9], "components": [
            { "type": "Collider", "size": [0.5, 0.5, 0.5] }, { "type": "Body", "kinematic": true } ] },
        { "id": "Trigger", "layer": 2, "position": [5, 1, 0], "components": [
            { "type": "Collider", "size": [2, 2, 2], "trigger": true }, )" +
               trigger + " ] }" + (more.empty() ? "" : ", " + more) + " ] }";
    }
    void play(const std::string& json) {
        if (!t) boot();
        const LoadResult r = t->load_text(json, "level1");
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().text;
        t->step();
    }
    void run_for(double seconds) { t->step(static_cast<int>(std::lround(seconds / k_dt))); }

    void walk_in(const std::string& who) { at(who).transform().set_position({5, 1, 0}); }
    void walk_out(const std::string& who) { at(who).transform().set_position({0, 1, -4}); }
    static InputEvent release(long long frame, std::string name) {
        return {frame, std::nullopt, "release", std::move(name), {}};
    }
    bool active(const std::string& path) const { return at(path).active_self(); }
    RecordingGui& gui() const { return dynamic_cast<RecordingGui&>(*t->world.service<Gui>()); }

    // Trace events since the last call, without their stamps, that start with one of the prefixes.
    std::vector<std::string> new_events(const std::vector<std::string>& prefixes = {"active ", "destroy ",
                                                                                    "missing "}) {
        std::vector<std::string> out;
        const std::vector<std::string> all = t->events();
        for (std::size_t i = seen_; i < all.size(); ++i)
            for (const std::string& p : prefixes)
                if (all[i].starts_with(p)) out.push_back(all[i]);
        seen_ = all.size();
        return out;
    }
    // The frame of the first trace line holding text after the stamp; -1 when none.
    long long frame_of(const std::string& event) const {
        for (const std::string& line : t->trace)
            if (line.find(' ') != std::string::npos && line.substr(line.find(' ', line.find(' ') + 1) + 1) == event)
                return std::stoll(line.substr(2, line.find(' ') - 2));
        return -1;
    }

private:
    std::size_t seen_ = 0;
};

} // namespace fieldops::testing
