#pragma once

#include "host/core/field_traits.hpp"
#include "host/core/math.hpp"

#include <string>

namespace fieldops {

// How a scene looks, read once from its "settings" when it starts: what the renderer clears to and the light
// every model shares. Settings the scene leaves out give a plain daylight scene.
struct SceneLook {
    struct Sun {
        Vec3 direction = glm::normalize(Vec3{0.35f, -1.0f, 0.5f}); // the way the light travels, unit length
        Vec3 color{1.0f, 0.96f, 0.88f};                            // linear rgb, 0..1
        float intensity = 1.0f;                                    // 0 off
    };
    struct Fog {
        bool on = false;
        Vec3 color{0.7f, 0.75f, 0.8f}; // rgb, 0..1
        float start = 30.0f;           // m from the camera: clear up to here
        float end = 200.0f;            // m: only fog from here on
    };

    Vec3 sky{0.55f, 0.72f, 0.9f}; // rgb, 0..1: the clear colour
    // The picture of a "texture:name" sky, drawn all round the camera (gl_renderer.hpp); the clear colour shows
    // wherever it cannot be.
    std::string sky_texture;
    Vec3 ambient{0.32f, 0.34f, 0.38f}; // rgb, 0..1: light from everywhere
    Sun sun;
    Fog fog;

    // Values the loader has checked; anything else (a scene built in code with a wrong value) keeps its default.
    static SceneLook from_settings(const Json& settings);
};

} // namespace fieldops
