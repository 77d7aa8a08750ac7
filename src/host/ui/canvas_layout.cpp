#include "host/ui/canvas_layout.hpp"

#include "host/core/scene_object.hpp"
#include "host/ui/canvas.hpp"
#include "host/ui/label.hpp"
#include "host/ui/picture.hpp"
#include "host/ui/push_button.hpp"
#include "host/ui/slider.hpp"

#include <algorithm>

namespace fieldops {

namespace {

// Sizes at the design scale (a 1280x720 screen), px unless said otherwise.
constexpr float kColumnWidth = 520.0f;
constexpr float kButtonWidth = 360.0f;
constexpr float kButtonMinHeight = 44.0f;
constexpr float kButtonHeightPerCaption = 1.9f; // button height per px of caption
constexpr float kSliderWidth = 320.0f;          // free layout; in the column a slider takes what its row leaves
constexpr float kSliderHeight = 32.0f;
constexpr float kLineHeight = 1.35f;       // text row height per px of text
constexpr float kRowGap = 14.0f;           // between two rows of the column
constexpr float kSliderLabelShare = 0.35f; // of the row, for the label before a slider
constexpr float kTextLeadShare = 0.75f;    // of the row, for a label whose child labels follow it
constexpr float kFitShare = 0.92f;         // of the canvas the column may fill before it is shrunk
constexpr float kShieldAlpha = 0.5f;       // a cover at least this opaque takes the clicks meant for below it

template <class T> T* live(const SceneObject& o) {
    T* c = o.get_component<T>();
    return c != nullptr && c->enabled() ? c : nullptr;
}

enum class Node { Nothing, Button, Slider, Text, Panel, Cover, Group };

Node node_of(const SceneObject& o) {
    if (!o.active_in_hierarchy()) return Node::Nothing;
    if (live<PushButton>(o) != nullptr) return Node::Button;
    if (live<Slider>(o) != nullptr) return Node::Slider;
    if (live<Label>(o) != nullptr) return Node::Text;
    if (live<Picture>(o) != nullptr) {
        for (const Transform* c : o.transform().children())
            if (c->object().active_in_hierarchy()) return Node::Panel;
        return Node::Cover;
    }
    return Node::Group;
}

bool row_node(Node n) { return n == Node::Button || n == Node::Slider || n == Node::Text || n == Node::Group; }

// A button's caption: its own Label, else its first active child's.
Label* caption_of(const SceneObject& o) {
    if (Label* own = live<Label>(o)) return own;
    for (const Transform* c : o.transform().children())
        if (c->object().active_in_hierarchy())
            if (Label* l = live<Label>(c->object())) return l;
    return nullptr;
}

float text_height(const Label& l) { return static_cast<float>(std::max(l.size, 1)) * kLineHeight; }
float button_height(const Label* caption) {
    const float size = caption != nullptr ? static_cast<float>(caption->size) : 0.0f;
    return std::max(kButtonMinHeight, size * kButtonHeightPerCaption);
}

// Lays out at the design scale, x from the column's centre and y from its top (column) or both from the
// canvas's top-left (free); finish() moves the items it made onto the screen.
class Builder {
public:
    Builder(const CanvasFrame& frame, std::vector<UiItem>& out) : frame_(frame), out_(out) {}

    void column_of(SceneObject& container) {
        const std::size_t begin = out_.size();
        float y = 0;
        rows(container, y);
        const float height = std::max(y - kRowGap, 0.0f);
        float s = frame_.scale;
        if (height > 0) s = std::min(s, frame_.area.height * kFitShare / height);
        s = std::min(s, frame_.area.width * kFitShare / kColumnWidth);
        const float top = frame_.area.y + (frame_.area.height - height * s) * 0.5f;
        const float centre = frame_.area.x + frame_.area.width * 0.5f;
        finish(begin, centre, top, s);
    }

    void free_of(SceneObject& canvas) {
        const std::size_t begin = out_.size();
        free_children(canvas, 0.0f, 0.0f, nullptr, true);
        finish(begin, frame_.area.x, frame_.area.y, frame_.scale);
    }

    // A fill over the whole canvas area, already on the screen.
    void cover(Picture& p) {
        UiItem& item = emit(UiItem::Kind::Fill, frame_.area);
        item.picture = &p;
        item.shields = p.color.a >= kShieldAlpha;
        item.placed = true;
    }

private:
    UiItem& emit(UiItem::Kind kind, Rect rect) {
        UiItem item;
        item.kind = kind;
        item.rect = rect;
        out_.push_back(item);
        return out_.back();
    }

    void text(Label& l, Rect rect) {
        UiItem& item = emit(UiItem::Kind::Text, rect);
        item.label = &l;
        item.font_size = static_cast<float>(l.size);
    }

    void button(SceneObject& o, Rect rect) {
        PushButton* b = live<PushButton>(o);
        Label* caption = caption_of(o);
        const std::size_t at = out_.size();
        UiItem& item = emit(UiItem::Kind::Button, rect);
        item.button = b;
        item.label = caption;
        item.font_size = caption != nullptr ? static_cast<float>(caption->size) : 0.0f;
        // Its pictures (a lock, a badge) lie over it.
        for (Transform* c : o.transform().children())
            if (c->object().active_in_hierarchy())
                if (Picture* p = live<Picture>(c->object())) {
                    UiItem& fill = emit(UiItem::Kind::Fill, rect);
                    fill.picture = p;
                    fill.button = b;
                    out_[at].covered = true;
                }
    }

    void slider(Slider& s, Rect rect) {
        UiItem& item = emit(UiItem::Kind::Slider, rect);
        item.slider = &s;
    }

    void rows(SceneObject& container, float& y) {
        const std::vector<Transform*>& children = container.transform().children();
        const std::size_t n = children.size();
        // Backgrounds first: a childless picture with widgets after it lies behind them all.
        for (std::size_t i = 0; i < n; ++i) {
            if (node_of(children[i]->object()) != Node::Cover) continue;
            for (std::size_t j = i + 1; j < n; ++j)
                if (row_node(node_of(children[j]->object()))) {
                    cover(*live<Picture>(children[i]->object()));
                    break;
                }
        }
        constexpr float left = -kColumnWidth * 0.5f;
        for (std::size_t i = 0; i < n; ++i) {
            SceneObject& o = children[i]->object();
            switch (node_of(o)) {
            case Node::Nothing: break;
            case Node::Cover: {
                bool background = false;
                for (std::size_t j = i + 1; j < n && !background; ++j)
                    background = row_node(node_of(children[j]->object()));
                if (!background) cover(*live<Picture>(o));
                break;
            }
            case Node::Panel:
                cover(*live<Picture>(o));
                column_of(o);
                break;
            case Node::Group: rows(o, y); break;
            case Node::Button: {
                const float h = button_height(caption_of(o));
                button(o, {-kButtonWidth * 0.5f, y, kButtonWidth, h});
                y += h + kRowGap;
                break;
            }
            case Node::Slider: {
                slider(*live<Slider>(o), {left, y, kColumnWidth, kSliderHeight});
                y += kSliderHeight + kRowGap;
                break;
            }
            case Node::Text: {
                Label& l = *live<Label>(o);
                // The next widget a player sees: a slider takes this label as its caption on one row.
                std::size_t next = i + 1;
                while (next < n && node_of(children[next]->object()) == Node::Nothing) ++next;
                if (next < n && node_of(children[next]->object()) == Node::Slider) {
                    const float h = std::max(text_height(l), kSliderHeight);
                    const float label_width = kColumnWidth * kSliderLabelShare;
                    text(l, {left, y, label_width, h});
                    slider(*live<Slider>(children[next]->object()), {left + label_width, y + (h - kSliderHeight) * 0.5f,
                                                                     kColumnWidth - label_width, kSliderHeight});
                    y += h + kRowGap;
                    i = next;
                    break;
                }
                text_row(o, l, y);
                break;
            }
            }
        }
    }

    // A label and, after it on the same row, its child labels (a counter after its caption).
    void text_row(SceneObject& o, Label& l, float& y) {
        constexpr float left = -kColumnWidth * 0.5f;
        int followers = 0;
        for (const Transform* c : o.transform().children())
            if (c->object().active_in_hierarchy() && live<Label>(c->object()) != nullptr) ++followers;
        float h = text_height(l);
        for (const Transform* c : o.transform().children())
            if (c->object().active_in_hierarchy())
                if (const Label* f = live<Label>(c->object())) h = std::max(h, text_height(*f));
        const float lead = followers > 0 ? kColumnWidth * kTextLeadShare : kColumnWidth;
        text(l, {left, y, lead, h});
        if (followers > 0) {
            const float each = (kColumnWidth - lead) / static_cast<float>(followers);
            float x = left + lead;
            for (const Transform* c : o.transform().children())
                if (c->object().active_in_hierarchy())
                    if (Label* f = live<Label>(c->object())) {
                        text(*f, {x, y, each, h});
                        x += each;
                    }
        }
        y += h + kRowGap;
    }

    // Free placement: each object's local x, y as design pixels from its parent widget's top-left. On the
    // canvas itself a negative x or y counts from its right or bottom edge to the widget's, so a HUD keeps
    // its corners on any screen shape.
    void free_children(SceneObject& parent, float ox, float oy, const Rect* parent_rect, bool on_canvas) {
        const float canvas_w = frame_.area.width / frame_.scale;
        const float canvas_h = frame_.area.height / frame_.scale;
        const auto place = [&](Vec3 p, float w, float h) {
            if (!on_canvas) return Rect{ox + p.x, oy + p.y, w, h};
            return Rect{p.x < 0 ? canvas_w + p.x - w : p.x, p.y < 0 ? canvas_h + p.y - h : p.y, w, h};
        };
        for (Transform* t : parent.transform().children()) {
            SceneObject& o = t->object();
            const Vec3 p = t->local_position();
            Rect r = place(p, 0, 0);
            switch (node_of(o)) {
            case Node::Nothing: continue;
            case Node::Button:
                button(o, place(p, kButtonWidth, button_height(caption_of(o))));
                continue; // its pictures are drawn with it
            case Node::Slider:
                r = place(p, kSliderWidth, kSliderHeight);
                slider(*live<Slider>(o), r);
                break;
            case Node::Text: {
                Label& l = *live<Label>(o);
                r = place(p, kColumnWidth, text_height(l));
                text(l, r);
                break;
            }
            case Node::Panel:
            case Node::Cover: {
                Picture& picture = *live<Picture>(o);
                if (picture.size.x > 0.0f && picture.size.y > 0.0f) {
                    r = place(p, picture.size.x, picture.size.y);
                    emit(UiItem::Kind::Fill, r).picture = &picture;
                } else if (parent_rect != nullptr) emit(UiItem::Kind::Fill, *parent_rect).picture = &picture;
                else cover(picture);
                break;
            }
            case Node::Group: break;
            }
            free_children(o, r.x, r.y, parent_rect, false);
        }
    }

    void finish(std::size_t begin, float x0, float y0, float s) {
        for (std::size_t i = begin; i < out_.size(); ++i) {
            UiItem& item = out_[i];
            if (item.placed) continue;
            item.rect = {x0 + item.rect.x * s, y0 + item.rect.y * s, item.rect.width * s, item.rect.height * s};
            item.font_size *= s;
            item.placed = true;
        }
    }

    const CanvasFrame& frame_;
    std::vector<UiItem>& out_;
};

} // namespace

float CanvasLayout::screen_scale(float width, float height) {
    return std::max(std::min(width / kDesignWidth, height / kDesignHeight), 0.0f);
}

const UiItem* CanvasLayout::shield(std::vector<UiItem>& items) {
    const UiItem* top = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        it->shielded = top != nullptr;
        if (it->shields && top == nullptr) top = &*it;
    }
    return top;
}

void CanvasLayout::lay_out(Canvas& canvas, const CanvasFrame& frame, std::vector<UiItem>& out) {
    Builder b(frame, out);
    SceneObject& root = canvas.owner();
    // The canvas's own picture covers it all, under its widgets (a full-screen flash or fade).
    if (Picture* p = live<Picture>(root)) b.cover(*p);
    if (canvas.layout == LayoutMode::Free) b.free_of(root);
    else b.column_of(root);
}

} // namespace fieldops
