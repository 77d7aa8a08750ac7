#pragma once

#include "host/render/render_components.hpp"
#include "host/ui/ui_components.hpp"

#include "support/menu_probe.hpp"
#include "support/test_world.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace fieldops::testing {

// The UI classes, the camera and the probe the menus below report to.
inline const Registry& ui_registry() {
    static const Registry r = [] {
        Registry reg;
        register_ui_components(reg);
        register_render_components(reg);
        reg.add<MenuProbe>("MenuProbe");
        return reg;
    }();
    return r;
}

// A bundled scene's canvas as the game ships it, with only its widgets kept and every event pointed at a
// MenuProbe: a button's click notes its object's id, a slider's change logs "volume V".
inline std::string probed_canvas(std::string_view scene, std::string_view canvas_id = "canvas") {
    std::ifstream in(source_dir() / "content" / "scenes" / (std::string(scene) + ".json"));
    const nlohmann::json file = nlohmann::json::parse(in);
    static const std::set<std::string> kWidgets = {"Canvas", "Label", "Picture", "PushButton", "Slider"};
    const auto keep_widgets = [](auto&& self, nlohmann::json& o) -> void {
        nlohmann::json components = nlohmann::json::array();
        for (nlohmann::json c : o.value("components", nlohmann::json::array())) {
            if (!kWidgets.contains(c["type"].get<std::string>())) continue;
            if (c.contains("onClick"))
                c["onClick"] = {{{"call", "@probe/MenuProbe"}, {"method", "Note"}, {"arg", o["id"]}}};
            if (c.contains("onValueChanged"))
                c["onValueChanged"] = {{{"call", "@probe/MenuProbe"}, {"method", "Volume"}}};
            components.push_back(c);
        }
        o["components"] = components;
        if (o.contains("children"))
            for (nlohmann::json& child : o["children"]) self(self, child);
    };
    nlohmann::json canvas;
    for (const nlohmann::json& o : file["objects"])
        if (o["id"] == canvas_id) canvas = o;
    keep_widgets(keep_widgets, canvas);
    const nlohmann::json probe = {{"id", "probe"}, {"components", {{{"type", "MenuProbe"}}}}};
    return nlohmann::json{{"objects", {probe, canvas}}}.dump();
}

} // namespace fieldops::testing
