#include "host/render/gl_textures.hpp"

#include "host/core/reflection.hpp"
#include "host/mesh/mesh_library.hpp"
#include "support/gl_window.hpp"
#include "support/test_world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace fieldops {
namespace {

using ::testing::ElementsAre;

using GlTexturesTest = testing::GlWindowTest;

// The texture's pixels as GL holds them, read back through a framebuffer: row 0 is the texture's t = 0.
std::array<std::uint8_t, 16> read_two_by_two(GLuint texture) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::array<std::uint8_t, 16> pixels{};
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

TEST_F(GlTexturesTest, SendsEachPictureOnceTopRowFirstAndSaysOnceWhyOneIsMissing) {
    const Registry registry;
    testing::TestWorld t(registry);
    MeshLibrary library(testing::fixtures_dir()); // its own, so that its complaints are this test's
    const ServiceHandle meshes = t.world.install<MeshLibrary>(library);
    GlTextures textures(t.world);

    // Whatever is bound stays bound: the UI renderer draws on after a picture is first asked for.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    const GLuint four = textures.texture("four_colours");
    ASSERT_NE(four, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    glDeleteTextures(1, &other);

    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(textures.texture("four_colours"), four);
        EXPECT_EQ(textures.texture("no_such_picture"), 0u);
    }
    EXPECT_EQ(textures.uploads(), 1u);
    EXPECT_THAT(t.log(), ElementsAre("[runtime] texture \"no_such_picture\" cannot be read: cannot open the file"));
    // Red, green over blue, yellow.
    EXPECT_THAT(read_two_by_two(four), ElementsAre(255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255));
}

} // namespace
} // namespace fieldops
