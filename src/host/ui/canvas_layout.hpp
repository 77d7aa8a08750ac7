#pragma once

#include "host/ui/text_style.hpp"

#include <cstddef>
#include <vector>

namespace fieldops {

class Canvas;
class Label;
class Picture;
class PushButton;
class SceneObject;
class Slider;

// Where a canvas's widgets go on the screen, worked out each frame from the scene as it is.
//
// Scenes give widgets no positions, so the default ("column") lays a canvas out as a game's menu: its active
// children in scene order as a centred column, scaled with the screen (designed for 1280x720, shrunk further
// when the column would not fit). A Label is a line of text (its child labels share its row, after it); a
// PushButton is a button showing its own Label's text, with its child Pictures over it (a lock); a Label
// directly before a Slider shares the slider's row; an object with none of these is a group whose children
// join the column. A Picture with children is a panel: it covers the canvas and lays its children out as a
// column of their own over everything before it, which it also shields from clicks when mostly opaque. A
// childless Picture covers the canvas too: behind its siblings when widgets follow it (a slide's
// background), over what came before when none do (a fade).
//
// For designers who place widgets by hand, Canvas.layout "free" reads each child's local position x, y as
// pixels from its parent widget's top-left (the canvas's top-left for its children), at the same scale; on
// the canvas, a negative x or y counts from the right or bottom edge instead (a HUD's corners). We
// chose a canvas-wide mode over a per-widget rect component: the content's positions already exist on every
// object, so a hand-placed menu needs no new component and no anchors to learn, and the column stays the
// one behaviour for everything written before.
struct UiItem {
    enum class Kind { Fill, Text, Button, Slider };
    Kind kind = Kind::Fill;
    Rect rect;                    // px, screen
    float font_size = 0;          // px, after scaling (text and button captions)
    Label* label = nullptr;       // Text; a Button's caption (may be null)
    Picture* picture = nullptr;   // Fill
    PushButton* button = nullptr; // Button; for a Fill, the button it lies on
    Slider* slider = nullptr;
    bool covered = false; // a Button with fills of its own over it (they come right after it)
    bool shields = false; // a mostly opaque cover: the items before it take no clicks
    bool shielded = false;
    bool placed = false; // layout bookkeeping: already in screen space
};

struct CanvasFrame {
    Rect area;          // px: the screen, or the box a world-space canvas is centred in
    float scale = 1.0f; // the canvas's scale before fitting
};

class CanvasLayout {
public:
    static constexpr float kDesignWidth = 1280.0f; // px: the screen the column is designed for
    static constexpr float kDesignHeight = 720.0f; // px

    // The scale of a screen-space canvas on a screen of this size.
    static float screen_scale(float width, float height);

    // Appends the canvas's items in draw order (later over earlier). out keeps its capacity between frames.
    static void lay_out(Canvas& canvas, const CanvasFrame& frame, std::vector<UiItem>& out);
    // Marks every item under a later shielding cover, across all of a frame's canvases. Returns the topmost
    // shielding cover, the one that takes the clicks landing on it; null when none.
    static const UiItem* shield(std::vector<UiItem>& items);
};

} // namespace fieldops
