/*
 * Looks up meshes and textures by name through MeshLibrary, in throwaway folders, in the
 * repository's own content and through worlds. Every lookup gets a Log, so a test can compare the
 * pointer returned with the lines written. A null result stands for a file that is absent or
 * unreadable, and the last test follows which library a world hands out.
 */
#include "host/mesh/mesh_library.hpp"

#include "host/audio/wav_writer.hpp"
#include "host/core/log.hpp"
#include "host/core/reflection.hpp"
#include "host/mesh/gltf_test_files.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace fieldops::testing {
namespace {

using ::testing::ElementsAre;

TEST(MeshLibrary, ReadsEachAssetOnceAndSaysOnceWhyOneIsMissing) {
    ScratchContent content;
    content.write("meshes/floor.gltf", gltf_floor(5).dump());
    // Five bytes, fewer than the 12 of a GLB header, so parsing fails on length.
    content.write("meshes/broken.glb", "glTF\x02");
    content.write("textures/noise.png", "not a picture");
    MeshLibrary library(content.dir());
    Log log;

    const MeshData* floor = library.mesh("floor", log);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->bounds_max, Vec3(5, 0, 5));
    // Twelve failing lookups over three rounds, yet the log below holds four lines: one per name,
    // in order of first failure.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(library.mesh("floor", log), floor); // the same data, not read again
        EXPECT_EQ(library.mesh("broken", log), nullptr);
        EXPECT_EQ(library.mesh("absent", log), nullptr);
        // Joined to the meshes folder this path would reach the real floor.gltf, but it has to
        // count as an unknown name.
        EXPECT_EQ(library.mesh("../meshes/floor", log), nullptr);
        EXPECT_EQ(library.texture("noise", log), nullptr);
    }
    EXPECT_THAT(
        log.lines(),
        ElementsAre(
            "[runtime] mesh \"broken\" cannot be read: not a readable GLB file: \"Too short data size for glTF Binary.\"",
            "[runtime] no mesh named \"absent\" under content/meshes",
            "[runtime] no mesh named \"../meshes/floor\" under content/meshes",
            "[runtime] texture \"noise\" cannot be read: not a PNG file"));
}

TEST(MeshLibrary, PrefersTheBinaryFileAndReadsTheBundledTextures) {
    ScratchContent content;
    content.write("meshes/both.gltf", gltf_floor(1).dump());
    // Not a loadable mesh, which is enough here: mesh_file only picks the path.
    content.write("meshes/both.glb", "glTF");
    MeshLibrary library(content.dir());
    EXPECT_EQ(library.mesh_file("both").filename(), "both.glb");
    EXPECT_EQ(library.mesh_file("none"), std::filesystem::path());

    MeshLibrary bundled(source_dir() / "content");
    Log log;
    const ImageData* logo = bundled.texture("logo", log);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->width, 128);
    EXPECT_NE(bundled.mesh("crate", log), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST(MeshLibrary, AWorldUsesTheOneItWasGivenElseOneSharedPerContentFolder) {
    const Registry registry;
    TestWorld a(registry), b(registry);
    MeshLibrary& shared = MeshLibrary::of(a.world);
    EXPECT_EQ(&MeshLibrary::of(b.world), &shared);
    MeshLibrary own(fixtures_dir());
    // Declared after `own`, so the handle is destroyed before the library it refers to.
    const ServiceHandle installed = a.world.install<MeshLibrary>(own);
    EXPECT_EQ(&MeshLibrary::of(a.world), &own);
}

} // namespace
} // namespace fieldops::testing
