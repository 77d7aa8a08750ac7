// The cost of the player camera's frame step in first and third person, measured as whole frames of a scene
// that holds the player rig and a few walls, against the same scene without the camera. Every allocation of
// the program is counted: a steady-state camera frame must make none, or the program fails.

#include "app/headless_services.hpp"
#include "app/registration.hpp"
#include "counting_allocator.hpp"
#include "host/core/scene_loader.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/framework/input_state.hpp"
#include "view/camera_control.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 1.0 / 60.0; // s: the headless fixed step
constexpr int kWarmUpFrames = 180;        // s x 60: past the level's first second and the third-person ease-out

enum class View { None, FirstPerson, ThirdPerson, ThirdPersonRotating };

// The rig as a level builds it, a floor and walls around the player that the third-person cast meets.
std::string rig_scene(bool with_camera) {
    const std::string camera =
        with_camera ? R"(, { "type": "CameraControl", "playerObj": "@Player", "offset": [0.5, 0.3], "clipMask": [0] })"
                    : "";
    return R"({ "objects": [
        { "id": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "Collider", "size": [40, 1, 40] } ] },
        { "id": "WallBack", "position": [0, 1, -4], "components": [ { "type": "Collider", "size": [40, 4, 0.5] } ] },
        { "id": "WallLeft", "position": [-6, 1, 0], "components": [ { "type": "Collider", "size": [0.5, 4, 40] } ] },
        { "id": "Player", "layer": 8, "components": [
            { "type": "PlayerStatus", "weaponObj": "@Weapon" },
            { "type": "PlayerMotor", "enabled": false },
            { "type": "AimDownSights" },
            { "type": "InputState", "enabled": false } ] },
        { "id": "Weapon", "components": [
            { "type": "WeaponSway" },
            { "type": "WeaponInventory", "currentWeaponComponent": "@Rifle/ActiveWeapon" } ],
          "children": [ { "id": "Rifle", "components": [ { "type": "ActiveWeapon" } ] } ] },
        { "id": "Pivot", "components": [ { "type": "LookController" }, { "type": "ViewAnimator" } ],
          "children": [ { "id": "Camera", "components": [ { "type": "StateMachine" })" +
           camera + R"( ] } ] } ] })";
}

struct CameraWorld {
    World world{game_registry(), Content(std::filesystem::temp_directory_path(), {"level0"})};
    std::unique_ptr<HeadlessServices> services;
    CameraControl* camera = nullptr;

    explicit CameraWorld(View view) {
        const auto data = std::filesystem::temp_directory_path() / "fieldops-camera-bench";
        services = std::make_unique<HeadlessServices>(world, data, InputScript{});
        SceneLoader loader(world);
        LoadResult r = loader.load_text(rig_scene(view != View::None), "bench.json", "bench", -1);
        if (!r.scene) return;
        world.start_scene(std::move(r.scene));
        world.step(kFrameStep);
        SceneObject* cam = world.find_path("Pivot/Camera");
        camera = cam != nullptr ? cam->get_component<CameraControl>() : nullptr;
        if (camera != nullptr && view != View::FirstPerson) camera->thirdPersonActive = true;
        if (view == View::ThirdPersonRotating) {
            // The input is switched off so that it stays as set here: held past the press: the camera orbits freely and
            // reads the wheel.
            InputState& input = *world.find_path("Player")->get_component<InputState>();
            input.toggleCameraHold = true;
            camera->tpPressTime = 0.0f;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) world.step(kFrameStep);
    }
    ~CameraWorld() { services.reset(); }
};

// Arg: the view (0 no camera, for comparison; 1 first person; 2 third person; 3 third person, rotating).
void BM_CameraFrame(benchmark::State& state) {
    const auto view = static_cast<View>(state.range(0));
    CameraWorld bench(view);
    if (view != View::None && bench.camera == nullptr) {
        state.SkipWithError("the rig did not load");
        return;
    }

    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench.world.step(kFrameStep);
    if (!allocations.check(state, "allocs_per_frame")) return;

    if (view == View::None) return;
    const CameraControl& c = *bench.camera;
    const bool third = view != View::FirstPerson;
    if (c.thirdPersonActive != third || c.tpState != third || c.rotating != (view == View::ThirdPersonRotating)) {
        state.SkipWithError("the camera left the view it was measured in");
        return;
    }
    if (third && c.targetDistance >= 0.0f) {
        state.SkipWithError("the third-person cast missed the wall behind the player");
        return;
    }
}
BENCHMARK(BM_CameraFrame)->ArgName("view")->Arg(0)->Arg(1)->Arg(2)->Arg(3);

} // namespace

int main(int argc, char** argv) { return bench_support::run_benchmarks(argc, argv); }
