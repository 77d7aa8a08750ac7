/*
 * Builds a small shader program on the test window's context, draws with it and reads a pixel
 * back, then checks how a failed compile is reported. build returns a program that tests false on
 * failure and puts the reason in the error string.
 */
#include "host/render/gl_program.hpp"

#include "support/gl_window.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace fieldops {
namespace {

using GlProgramTest = testing::GlWindowTest;

// Has no #version line, and GLSL's default version knows no layout qualifier, so build must supply
// a version that suits the API it is given.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }
)";
constexpr const char* kFragment = R"(
uniform vec4 tint;
out vec4 colour;
void main() { colour = tint; }
)";

TEST_F(GlProgramTest, OneSourceBuildsOnTheWindowsContextAndDraws) {
    std::string error;
    const GlProgram program = GlProgram::build(window().gl_api(), kVertex, kFragment, error);
    ASSERT_TRUE(program) << error;

    // Two triangles covering all of clip space: 12 floats make six corners of two.
    const std::array<float, 12> quad{-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint vao = 0;
    GLuint vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program.id());
    // glUniform4f sets the program in use, so it must follow glUseProgram.
    glUniform4f(program.uniform("tint"), 1.0f, 0.5f, 0.0f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 6);

    std::array<std::uint8_t, 4> pixel{};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel[0], 255);
    // 0.5 of 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

TEST_F(GlProgramTest, ACompileErrorIsOneLineNamingTheStage) {
    std::string error;
    const GlProgram program = GlProgram::build(window().gl_api(), kVertex, "void main() { nonsense; }", error);
    EXPECT_FALSE(program);
    // rfind from position 0 matches only at the very start.
    EXPECT_EQ(error.rfind("fragment shader: ", 0), 0U) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

} // namespace
} // namespace fieldops
