// The desktop sound backend's frame: a full pool of moving 3D voices heard from a turning main camera, mixed on
// the loopback device. Every allocation of the program is counted: a steady-state sound frame must make none,
// or the program fails.

#include "counting_allocator.hpp"
#include "host/audio/audio_components.hpp"
#include "host/audio/openal_audio.hpp"
#include "host/audio/sound_source.hpp"
#include "host/core/scene.hpp"
#include "host/core/scene_object.hpp"
#include "host/core/world.hpp"
#include "host/render/camera.hpp"
#include "host/render/render_components.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace fieldops;

constexpr double kFrameStep = 1.0 / 60.0; // s
constexpr int kWarmUpFrames = 10;         // frames: every clip loaded, every voice started
constexpr std::size_t kMixSamples =
    OpenAlAudio::kLoopbackRate / 60 * OpenAlAudio::kLoopbackChannels; // one frame's mix, interleaved
constexpr float kOrbitRadius = 12.0f;                                 // m
constexpr float kOrbitSpeed = 0.5f;                                   // rad/s
constexpr float kTurnSpeed = 30.0f;                                   // degrees/s
constexpr std::uint32_t kToneRate = 22050;                            // Hz
constexpr double kToneHz = 220.0;                                     // Hz
constexpr double kToneAmplitude = 0.25 * 32767.0;                     // of 16-bit full scale

// Circles the origin, each object at its own phase, so every voice is moved every frame.
class Orbit final : public Component {
public:
    float phase = 0.0f; // rad
    static void describe(ClassInfo<Orbit>&) {}

protected:
    void update() override {
        const float a = phase + kOrbitSpeed * static_cast<float>(world().clock().game_time());
        transform().set_position(Vec3(kOrbitRadius * std::cos(a), 1.0f, kOrbitRadius * std::sin(a)));
    }
};

class Turn final : public Component {
public:
    static void describe(ClassInfo<Turn>&) {}

protected:
    void update() override {
        transform().set_local_euler_angles(Vec3(0, kTurnSpeed * static_cast<float>(world().clock().game_time()), 0));
    }
};

const Registry& registry() {
    static const Registry r = [] {
        Registry reg;
        register_audio_components(reg);
        register_render_components(reg);
        reg.add<Orbit>("Orbit");
        reg.add<Turn>("Turn");
        return reg;
    }();
    return r;
}

void put_u16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put_u32(std::string& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// A content folder with one second of a 16-bit mono tone as sounds/tone.wav.
std::filesystem::path tone_content() {
    const auto dir = std::filesystem::temp_directory_path() / ("fieldops-audio-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sounds");
    std::string wav = "RIFF";
    put_u32(wav, 0);
    wav += "WAVEfmt ";
    put_u32(wav, 16);
    put_u16(wav, 1);
    put_u16(wav, 1);
    put_u32(wav, kToneRate);
    put_u32(wav, kToneRate * 2);
    put_u16(wav, 2);
    put_u16(wav, 16);
    wav += "data";
    put_u32(wav, kToneRate * 2);
    for (std::uint32_t f = 0; f < kToneRate; ++f)
        put_u16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                         kToneAmplitude * std::sin(2.0 * std::numbers::pi * kToneHz * f / kToneRate))));
    std::ofstream(dir / "sounds" / "tone.wav", std::ios::binary) << wav;
    return dir;
}

struct AudioWorld {
    std::filesystem::path dir = tone_content();
    World world{registry(), Content(dir, {"level0"})};
    OpenAlAudio audio{world, AudioOutput::Loopback};
    ServiceHandle installed = world.install<AudioService>(audio);
    std::vector<float> mix = std::vector<float>(kMixSamples);

    explicit AudioWorld(std::size_t sources) {
        Scene& scene = world.begin_scene("bench");
        SceneObject& eye = scene.create_object("Eye");
        world.add_component<Camera>(eye).main = true;
        world.add_component<Turn>(eye);
        for (std::size_t i = 0; i < sources; ++i) {
            SceneObject& o = scene.create_object("Source" + std::to_string(i));
            world.add_component<Orbit>(o).phase = static_cast<float>(i);
            auto& s = world.add_component<SoundSource>(o);
            s.clip = SoundRef{"tone"};
            s.loop = true;
            s.spatialBlend = 1.0f;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
    }
    ~AudioWorld() {
        installed.reset();
        world.end_scene();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void frame() {
        world.step(kFrameStep);
        audio.render_samples(mix);
    }
};

// Arg: sound sources on scene objects, each a looping 3D voice that moves every frame.
void BM_SoundFrame(benchmark::State& state) {
    AudioWorld bench(static_cast<std::size_t>(state.range(0)));
    if (!bench.audio.sounding()) state.SetLabel("no loopback device: silent backend");
    else if (bench.audio.voices_in_use() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("not every source got a voice");
        return;
    }
    const bench_support::AllocationGuard allocations;
    for (auto _ : state) bench.frame();
    allocations.check(state, "allocs_per_frame");
}
BENCHMARK(BM_SoundFrame)->ArgName("sources")->Arg(0)->Arg(OpenAlAudio::kVoiceCount);

// A full pool of loops and one one-shot a frame at a position: each start takes a voice from the pool.
void BM_OneShotOnAFullPool(benchmark::State& state) {
    AudioWorld bench(OpenAlAudio::kVoiceCount);
    const SoundRef tone{"tone"};
    const bench_support::AllocationGuard allocations;
    for (auto _ : state) {
        bench.audio.play_clip_at(tone, Vec3(1, 0, 1), 0.5f);
        bench.frame();
    }
    allocations.check(state, "allocs_per_frame");
}
BENCHMARK(BM_OneShotOnAFullPool);

} // namespace

int main(int argc, char** argv) { return bench_support::run_benchmarks(argc, argv); }
