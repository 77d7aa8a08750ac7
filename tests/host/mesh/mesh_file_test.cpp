/*
 * Feeds glTF documents to parse_mesh, and bundled model files to read_mesh_file, and checks the
 * geometry, warnings and errors that come back. Most documents start as the one-triangle glTF from
 * the shared helpers; a test edits its JSON, dumps it to text and parses that. The expected
 * positions are in the game's frame, where x has the opposite sign to glTF's, so a change to that
 * conversion shows up in several tests at once.
 */
#include "host/mesh/mesh_file.hpp"

#include "host/core/file_read.hpp"
#include "host/mesh/gltf_test_files.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace fieldops::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

std::filesystem::path bundled_mesh(const std::string& file) { return source_dir() / "content" / "meshes" / file; }

// For documents that ought to parse. A failure is recorded without ending the test and yields a
// mesh with no parts, so callers assert the part count before they index into it. Warnings are
// dropped here.
MeshData parsed(const json& doc) {
    std::string error, warning;
    std::optional<MeshData> mesh = parse_mesh(doc.dump(), error, warning);
    EXPECT_TRUE(mesh) << error;
    return mesh ? *mesh : MeshData{};
}

// Every face's corners wind so that cross(b - a, c - a) points the way its vertices' normals do.
void expect_outward_winding(const MeshPart& part) {
    // Comparing i + 2 with the size keeps the unsigned arithmetic from wrapping on an empty list
    // and leaves out an incomplete last triangle. The indices themselves are not checked, so they
    // must already be known to lie within the vertices.
    for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        const MeshVertex& a = part.vertices[part.indices[i]];
        const MeshVertex& b = part.vertices[part.indices[i + 1]];
        const MeshVertex& c = part.vertices[part.indices[i + 2]];
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // Summing the three normals tests the face against their average direction, which also
        // works where smooth shading tilts them. A triangle without area has a zero cross product
        // and fails.
        EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
    }
}

TEST(MeshFile, ReadsTheBundledModelsWithTheirNodesAndMaterials) {
    struct Case {
        const char* file;
        std::size_t parts;
        Vec3 min, max;
    };
    // The briefcase's handle sits on a child node 0.35 m up; the ramp is the binary file.
    for (const Case& c :
         {Case{.file = "crate.gltf", .parts = 2, .min = {-0.5f, 0, -0.5f}, .max = {0.5f, 1, 0.5f}},
          Case{.file = "briefcase.gltf", .parts = 3, .min = {-0.25f, 0.01f, -0.06f}, .max = {0.25f, 0.4075f, 0.067f}},
          Case{.file = "ramp.glb", .parts = 1, .min = {-1, 0, -2}, .max = {1, 1, 2}}}) {
        SCOPED_TRACE(c.file);
        std::string error, warning;
        const std::optional<MeshData> mesh = read_mesh_file(bundled_mesh(c.file), error, warning);
        ASSERT_TRUE(mesh) << error;
        // A bundled model must load with nothing skipped; a warning here means that part of it was
        // left out.
        EXPECT_EQ(warning, "");
        EXPECT_EQ(mesh->parts.size(), c.parts);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mesh->bounds_min[k], c.min[k], 1e-4f);
            EXPECT_NEAR(mesh->bounds_max[k], c.max[k], 1e-4f);
        }
        for (const MeshPart& part : mesh->parts) {
            ASSERT_FALSE(part.indices.empty());
            // Asserted before the winding check below, which indexes the vertices with these
            // values.
            for (std::uint32_t i : part.indices) ASSERT_LT(i, part.vertices.size());
            for (const MeshVertex& v : part.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            expect_outward_winding(part);
        }
    }
    // Materials come through: the crate's planks are its first part, the ramp is grey.
    std::string error;
    const std::optional<MeshData> crate = read_mesh_file(bundled_mesh("crate.gltf"), error);
    ASSERT_TRUE(crate);
    EXPECT_NEAR(crate->parts[0].base_color.r, 0.62f, 1e-4f);
    EXPECT_EQ(crate->parts[0].emission, (Color{0, 0, 0, 1}));
}

// glTF's front is +Z with its right at -X; the game's right is +X. A model keeps its front on +Z, its right
// side lands on the game's right, and faces stay outward, with or without a mirroring node of its own.
TEST(MeshFile, ConvertsToTheGamesLeftHandedFrame) {
    struct Case {
        const char* what;
        // Takes the place of node 0, so it has to name the mesh itself.
        json node;
        Vec3 first, second, third; // where the triangle's corners land
        Vec3 facing;
    };
    // The conversion negates x, so (1, 0, 0) lands on (-1, 0, 0) as authored. With the corners in
    // their old order, cross((-1, 0, 0), (0, 1, 0)) would point to -Z while the face looks to +Z,
    // so the index order has to be reversed. A node that mirrors x cancels this: the corner
    // returns to (1, 0, 0) and the old order is right again.
    for (const Case& c :
         {Case{.what = "as authored",
         .node = {{"mesh", 0}},
         .first = {0, 0, 0},
         .second = {-1, 0, 0},
         .third = {0, 1, 0},
         .facing = {0, 0, 1}},
          Case{.what = "a node mirroring x",
          .node = {{"mesh", 0}, {"scale", {-1, 1, 1}}},
          .first = {0, 0, 0},
          .second = {1, 0, 0},
          .third = {0, 1, 0},
          .facing = {0, 0, 1}},
          Case{.what = "turned to face its right (-X in glTF)",
          .node = {{"mesh", 0}, {"rotation", {0, -std::numbers::sqrt2 / 2, 0, std::numbers::sqrt2 / 2}}},
          .first = {0, 0, 0},
          .second = {0, 0, 1},
          .third = {0, 1, 0},
          .facing = {1, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        // The triangle carries no normals, so the facing checked below is one the parser worked
        // out from the corners.
        json doc = gltf_triangle();
        doc["nodes"][0] = c.node;
        const MeshData mesh = parsed(doc);
        ASSERT_EQ(mesh.parts.size(), 1u);
        const MeshPart& part = mesh.parts[0];
        ASSERT_EQ(part.vertices.size(), 3u);
        const Vec3 expected[] = {c.first, c.second, c.third};
        // The vertices keep their authored order; a change of winding may show only in the
        // indices.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(part.vertices[i].position[k], expected[i][k], 1e-5f) << i;
        for (const MeshVertex& v : part.vertices)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.normal[k], c.facing[k], 1e-5f);
        expect_outward_winding(part);
    }
}

TEST(MeshFile, AppliesNodeTransformsDownTheTreeAndTurnsGivenNormalsWithThem) {
    // The parent moves 10 m along glTF's x and doubles; its child turns a quarter about y and moves 1 m up.
    json doc = gltf_mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}, {0, 1, 2}, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    // Only the parent is listed as a root; the child with the mesh is reached through it.
    doc["scenes"][0]["nodes"] = {1};
    doc["nodes"] = {{{"mesh", 0},
                     {"translation", {0, 1, 0}},
                     {"rotation", {0, std::numbers::sqrt2 / 2, 0, std::numbers::sqrt2 / 2}}},
                    {{"children", {0}}, {"translation", {10, 0, 0}}, {"scale", {2, 2, 2}}}};
    const MeshData mesh = parsed(doc);
    ASSERT_EQ(mesh.parts.size(), 1u);
    // glTF (1, 0, 0) turns to (0, 0, -1), goes up 1, doubles to (0, 2, -2), moves to (10, 2, -2), mirrors.
    const Vec3 expected[] = {{-10, 2, 0}, {-10, 2, -2}, {-8, 2, 0}};
    // The third corner, (0, 0, -1), turns to (-1, 0, 0), goes up to (-1, 1, 0), doubles to (-2, 2,
    // 0), moves to (8, 2, 0) and mirrors to (-8, 2, 0).
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(mesh.parts[0].vertices[i].position[k], expected[i][k], 1e-4f) << i;
    // The normal must come out at length 1 despite the doubling, and must not pick up the
    // translation.
    for (const MeshVertex& v : mesh.parts[0].vertices) EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
    // The bounds enclose the vertices after all transforms, not the positions stored in the file.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(mesh.bounds_min[k], Vec3(-10, 2, -2)[k], 1e-4f);
        EXPECT_NEAR(mesh.bounds_max[k], Vec3(-8, 2, 0)[k], 1e-4f);
    }

    // Without a default scene every root node is drawn, the child once under its parent.
    doc.erase("scene");
    doc.erase("scenes");
    // Node 0 is a child of node 1 and so not a root. Drawing it as a root too would give two
    // parts.
    EXPECT_EQ(parsed(doc).parts.size(), 1u);
}

TEST(MeshFile, KeepsOnlyTrianglesAndSaysWhatItSkipped) {
    json doc = gltf_triangle();
    // A copy of the triangle's primitive, so that it differs in its mode alone. The original names
    // no mode, which in glTF means triangles.
    json points = doc["meshes"][0]["primitives"][0];
    points["mode"] = 0;
    doc["meshes"][0]["primitives"].push_back(points);
    std::string error, warning;
    const std::optional<MeshData> mesh = parse_mesh(doc.dump(), error, warning);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->parts.size(), 1u);
    EXPECT_EQ(warning, "skipped a primitive of mode 0 (only triangles are read)");

    // With the triangle gone only the points remain. What was a warning beside a usable part is
    // now a failure, since nothing is left to draw.
    doc["meshes"][0]["primitives"].erase(0);
    EXPECT_FALSE(parse_mesh(doc.dump(), error, warning));
    EXPECT_EQ(error, "no triangles in the scene");
}

// Each damaged file gives nothing and its reason, on one line, without reading outside its buffers.
TEST(MeshFile, RefusesDamagedFilesWithAOneLineReason) {
    struct Case {
        const char* what;
        // A function rather than a string, so that a case's bytes are made inside the loop, under
        // its own trace.
        std::function<std::string()> bytes;
        const char* error;
    };
    // Wraps an edit into a maker of bytes. Each call starts from a fresh triangle, so damage from
    // one case does not reach another.
    const auto edited = [](std::function<void(json&)> edit) {
        return [edit] {
            json doc = gltf_triangle();
            edit(doc);
            return doc.dump();
        };
    };
    // A file that cannot be read gives an empty string here; the reason for that is not reported.
    const auto glb = [] {
        std::string problem;
        return read_whole_file(bundled_mesh("ramp.glb"), problem).value_or("");
    };
    // The triangle's buffer is 48 bytes: 36 of positions, then 12 of indices. A count of 4
    // positions needs 48 bytes from a view of 36, and an index view moved to byte 40 would end at
    // 52. The offset of 1 << 40 does not fit in 32 bits, so it also catches a bounds check that
    // narrows it.
    const Case cases[] = {
        {.what = "not glTF",
         .bytes = [] { return std::string("solid cube\nfacet normal 0 0 1\n"); },
         .error = "not a glTF 2.0 file: "},
        {.what = "JSON of something else",
         .bytes = [] { return std::string(R"({"objects": []})"); },
         .error = "not a glTF 2.0 file: "},
        {.what = "truncated JSON",
         .bytes =
             [] {
                 const std::string s = gltf_triangle().dump();
                 return s.substr(0, s.size() / 2);
             },
         .error = "not a glTF 2.0 file: "},
        {.what = "truncated GLB",
         .bytes =
             [glb] {
                 const std::string s = glb();
                 return s.substr(0, s.size() / 2);
             },
         .error = "not a readable GLB file: "},
        {.what = "accessor longer than its view",
         .bytes = edited([](json& d) { d["accessors"][0]["count"] = 4; }),
         .error = "POSITION accessor 0 reads past the end of its buffer view"},
        {.what = "accessor far past its view",
         .bytes = edited([](json& d) { d["accessors"][0]["byteOffset"] = 1ull << 40; }),
         .error = "POSITION accessor 0 reads past the end of its buffer view"},
        {.what = "view past its buffer",
         .bytes = edited([](json& d) { d["bufferViews"][1]["byteOffset"] = 40; }),
         .error = "index accessor 1's buffer view reads past the end of its buffer"},
        {.what = "index out of range",
         .bytes =
             [] {
                 // Three vertices allow indices 0 to 2.
                 return gltf_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7}).dump();
             },
         .error = "index 7 is past the 3 vertices"},
        {.what = "indices not whole triangles",
         .bytes =
             [] {
                 return gltf_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0}).dump();
             },
         .error = "an index count is not a whole number of triangles"},
        {.what = "positions of the wrong type",
         .bytes = edited([](json& d) { d["accessors"][0]["type"] = "VEC2"; }),
         .error = "POSITION is not three floats"},
        {.what = "sparse accessor",
         .bytes = edited([](json& d) {
             // The accessor keeps its ordinary view and gains a sparse block, so the refusal must
             // come from the block's presence.
             d["accessors"][0]["sparse"] = {{"count", 1},
                                            {"indices", {{"bufferView", 1}, {"componentType", 5125}}},
                                            {"values", {{"bufferView", 0}}}};
         }),
         .error = "POSITION accessor 0 is sparse"},
        {.what = "buffer in another file",
         .bytes = edited([](json& d) { d["buffers"][0]["uri"] = "../../secret.bin"; }),
         .error = "File not found : ../../secret.bin"},
        {.what = "node loop",
         .bytes = edited([](json& d) { d["nodes"][0]["children"] = {0}; }),
         .error = "nodes nest deeper than 64 levels (or loop)"},
        {.what = "vertex not a number",
         .bytes = edited([](json& d) {
             // The corner at x = 1 goes to 1e300, far past the limit and too large for a float,
             // where it would become infinite.
             d["nodes"][0]["scale"] = {1e300, 1, 1};
         }),
         .error = "a vertex lies beyond 100000 m or is not a number"},
        {.what = "malformed transform",
         .bytes = edited([](json& d) {
             // A glTF matrix has 16 numbers; three cannot be one.
             d["nodes"][0]["matrix"] = {1, 0, 0};
         }),
         .error = "node 0 has a malformed transform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error, warning;
        EXPECT_FALSE(parse_mesh(c.bytes(), error, warning));
        EXPECT_THAT(error, HasSubstr(c.error));
        // Some reasons may quote text from the file or the JSON parser, so the single line is
        // checked for every case.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(MeshFile, ReadsOnlyRegularFiles) {
    std::string error;
    // The directory exists and the next path does not, which keeps the two reasons apart: one is
    // refused for its kind, the other because it cannot be opened.
    EXPECT_FALSE(read_mesh_file(source_dir() / "content" / "meshes", error));
    EXPECT_EQ(error, "not a regular file");
    EXPECT_FALSE(read_mesh_file(bundled_mesh("nothing.glb"), error));
    EXPECT_EQ(error, "cannot open the file");
}

} // namespace
} // namespace fieldops::testing
