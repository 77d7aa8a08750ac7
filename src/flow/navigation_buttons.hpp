#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

#include <string>

namespace fieldops {

// The slide screen's play button: loads its level and shows the loading picture until the new scene is up.
class SlideButton final : public Component {
public:
    static inline int releasedLevelStatic = 1; // carried for the content
    int releasedLevel = 0;                     // carried for the content
    std::string nextLevel;
    SceneObject* slideImage = nullptr;
    SceneObject* loadingImage = nullptr;

    void ButtonNextLevel();
    void ButtonMenu();
    static void describe(ClassInfo<SlideButton>& c);
};

// Turns the menu to its next slide.
class NextSlideButton final : public Component {
public:
    SceneObject* slideImage = nullptr;
    SceneObject* slide2Image = nullptr;
    SceneObject* nextSlideLevel = nullptr;
    SceneObject* oldSlideLevel = nullptr;

    void ButtonNextSlide();
    static void describe(ClassInfo<NextSlideButton>& c);
};

class BackButton final : public Component {
public:
    std::string nextLevel;

    void BackButtonMenu();
    static void describe(ClassInfo<BackButton>& c);
};

} // namespace fieldops
