/*
 * Runs the desktop ad panel through real drawing and real mouse events on a hidden window. The
 * Desktop fixture installs the input, gui, broker and platform in one test world; a test asks for
 * an ad, steps frames, clicks the panel's buttons and then looks at the broker's state, the drawn
 * pixels or the links that were opened. Time for the cap comes from a plain variable, so ninety
 * seconds pass by an assignment.
 */
#include "host/ads/house_ad_broker.hpp"

#include "host/input/imgui_input.hpp"
#include "host/platform/recording_platform.hpp"
#include "host/ui/imgui_gui.hpp"

#include "support/gl_window.hpp"
#include "support/test_world.hpp"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

namespace fieldops {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The desktop broker over the desktop UI on a hidden window, on a clock the test moves by hand, with the
// link addresses of the config fixture.
class HouseAdBrokerTest : public testing::GlWindowTest {
protected:
    // Member order matters. The world, the error text and the clock are declared before the
    // services built on them, and the handles come last, so they are destroyed first, while the
    // services they were made for still exist.
    struct Desktop {
        explicit Desktop(SdlWindow& window)
            : gui(t.world, window, error), input(t.world, &window), ads(t.world, gui, [this] { return now; }),
              platform(t.world) {
            handles.push_back(t.world.install<ImguiInput>(input));
            handles.push_back(t.world.install<Gui>(gui));
            handles.push_back(t.world.install<AdBroker>(ads));
            handles.push_back(t.world.install<Platform>(platform));
            // Shows up as the first event, "scene empty -1", in the list the panel test compares.
            t.world.begin_scene("empty");
        }
        testing::TestWorld t{testing::registry_of<>(), {"level0"}, testing::fixtures_dir() / "config"};
        std::string error;
        double now = 1000.0;
        ImguiGui gui;
        ImguiInput input;
        HouseAdBroker ads;
        RecordingPlatform platform;
        std::vector<ServiceHandle> handles;
    };

    // The base comes first because it provides the window. If it skips, d_ stays null; GoogleTest
    // then leaves out the test body but still runs TearDown, where resetting a null pointer does
    // nothing.
    void SetUp() override {
        GlWindowTest::SetUp();
        if (IsSkipped()) return;
        d_ = std::make_unique<Desktop>(window());
        ASSERT_TRUE(d_->gui) << d_->error;
        frame();
    }
    // The gui was built on the base's window, so it has to go before the base tears down.
    void TearDown() override {
        d_.reset();
        GlWindowTest::TearDown();
    }

    // Clears to black before the step, so a coloured pixel afterwards was drawn by that step.
    void frame() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        d_->t.step();
    }
    // Aims at the middle of the rectangle, cut to whole pixels: {2, 2, 1, 1} gives 2.5 and so
    // pixel 2. SDL_Event is a union, so only the part that belongs to the event type is filled in.
    void mouse(Uint32 type, Rect r) {
        SDL_Event e{};
        e.type = type;
        const auto x = static_cast<Sint32>(r.x + r.width * 0.5f);
        const auto y = static_cast<Sint32>(r.y + r.height * 0.5f);
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        d_->input.handle(e);
    }
    // Each event gets a frame of its own, so the gui sees the pointer arrive, then the press, then
    // the release. One click therefore steps the world three times.
    void click(Rect r) {
        for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            mouse(type, r);
            frame();
        }
    }
    HouseAdBroker::Buttons buttons() const { return HouseAdBroker::buttons(kWidth, kHeight); }
    // The corner pixel: the panel darkens the whole window over the clear black... or not.
    bool corner_covered() const {
        // OpenGL counts rows from the bottom, so this pixel is near the lower left corner. Alpha
        // is left out of the test below because the clear already sets it to 1.
        unsigned char px[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return px[0] != 0 || px[1] != 0 || px[2] != 0;
    }

    Desktop& d() { return *d_; }

private:
    std::unique_ptr<Desktop> d_;
};

TEST_F(HouseAdBrokerTest, PanelCoversTheWindowAndClosesOnItsButtonAtOnce) {
    EXPECT_FALSE(corner_covered());
    d().ads.show_interstitial();
    frame();
    EXPECT_TRUE(d().ads.showing());
    EXPECT_TRUE(corner_covered());
    const std::vector<std::string> events = d().t.events();
    EXPECT_THAT(events, ElementsAre("scene empty -1", "ad interstitial"));
    // The panel has the mouse anywhere on it, so the game leaves clicks alone.
    mouse(SDL_MOUSEMOTION, {2, 2, 1, 1});
    // ImGui works out whether it wants the mouse as frames go by, so the motion needs some before
    // the answer is read.
    frame();
    frame();
    EXPECT_TRUE(d().input.wants_mouse());

    click(buttons().close);
    EXPECT_FALSE(d().ads.showing());
    // The frame that handled the release may already have drawn the panel, so the corner is
    // checked on a fresh one.
    frame();
    EXPECT_FALSE(corner_covered());
    EXPECT_THAT(d().platform.opened(), IsEmpty());
}

TEST_F(HouseAdBrokerTest, MoreGamesOpensTheConfiguredLinkAndCloses) {
    d().ads.show_interstitial();
    frame();
    click(buttons().link);
    EXPECT_THAT(d().platform.opened(), ElementsAre("https://games.example.com/more?from=menu#top"));
    EXPECT_FALSE(d().ads.showing());
}

// With a cap of 90 seconds, 1.0 and 89.9 are dropped and 90.0 shows the second panel, so the limit
// itself counts as elapsed and a dropped request does not restart the wait. 90.5 is dropped again
// and 180.0 shows the third.
TEST_F(HouseAdBrokerTest, ShowsAtMostOnePanelPerCapInterval) {
    std::vector<int> shown_after;
    // Seconds since the first request, each closed before the next is asked.
    for (const double at : {0.0, 1.0, 89.9, 90.0, 90.5, 180.0}) {
        d().now = 1000.0 + at;
        d().ads.show_interstitial();
        frame();
        shown_after.push_back(d().ads.shown());
        // A dropped request leaves no panel to click. Closing the shown ones makes sure that a
        // later refusal comes from the cap and not from a panel still open.
        if (d().ads.showing()) click(buttons().close);
        EXPECT_FALSE(d().ads.showing());
    }
    EXPECT_THAT(shown_after, ElementsAre(1, 1, 1, 2, 2, 3));
    EXPECT_TRUE(d().ads.initialized()); // set up on the first request when no menu did
}

} // namespace
} // namespace fieldops
