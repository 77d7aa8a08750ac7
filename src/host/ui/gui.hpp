#pragma once

#include "host/ui/text_style.hpp"

#include <string_view>
#include <vector>

namespace fieldops {

class SceneObject;

// Immediate-mode UI for components' on_ui hooks, reached through world().service<Gui>(). Calls draw for the
// current frame only.
class Gui {
public:
    virtual ~Gui() = default;

    virtual int screen_width() const = 0;  // px
    virtual int screen_height() const = 0; // px

    virtual void label(Rect rect, std::string_view text, const TextStyle& style) = 0;
    // Returns the value after this frame's dragging, within [min, max] (either order).
    virtual float horizontal_slider(Rect rect, float value, float min, float max) = 0;

    void label(Rect rect, std::string_view text) { label(rect, text, TextStyle{}); }

    // The same slider, drawn by a component of owner: a drag asked for that object (a script's "gui"
    // event) reaches the first one its components draw in the frame.
    float horizontal_slider_for(const SceneObject& owner, Rect rect, float value, float min, float max) {
        for (auto it = owner_drags_.begin(); it != owner_drags_.end(); ++it) {
            if (it->owner != &owner) continue;
            value = it->value;
            owner_drags_.erase(it);
            break;
        }
        return horizontal_slider(rect, value, min, max);
    }
    // The first slider that owner's components draw in this frame's UI pass moves to value, as a drag would.
    void drag_slider_of(const SceneObject& owner, float value) { owner_drags_.push_back({&owner, value}); }

protected:
    // At the end of the frame: a drag no slider took does not wait for a later one. The owner is only
    // compared, never reached, so an object gone in the meantime is harmless.
    void drop_untaken_drags() { owner_drags_.clear(); }

private:
    struct OwnerDrag {
        const SceneObject* owner;
        float value;
    };
    std::vector<OwnerDrag> owner_drags_;
};

} // namespace fieldops
