#pragma once

#include "host/core/component.hpp"
#include "host/core/reflection.hpp"

namespace fieldops {

// The main menu's keeper: sets up advertising and ends any frozen or muted state a level left behind.
class MainMenuTavrin final : public Component {
public:
    void QuitGame();
    void PauseGame(); // mutes as well as freezes
    void ResumeGame();
    static void describe(ClassInfo<MainMenuTavrin>& c);

protected:
    void on_create() override;
};

// Sets the time scale back to 1 on creation.
class TimeScale final : public Component {
public:
    static void describe(ClassInfo<TimeScale>&) {}

protected:
    void on_create() override;
};

// Sets the time scale back to 1 before its first frame.
class PlayAnim final : public Component {
public:
    static void describe(ClassInfo<PlayAnim>&) {}

protected:
    void on_start() override;
};

// Frees the cursor before its first frame.
class mouseUnlock final : public Component {
public:
    static void describe(ClassInfo<mouseUnlock>&) {}

protected:
    void on_start() override;
};

class ApplicationManager final : public Component {
public:
    void Quit();
    static void describe(ClassInfo<ApplicationManager>& c);
};

// An outbound link button; the address is the content's, under its key in config.json.
template <const char* LinkKey> class OutboundLink final : public Component {
public:
    void OpenLink();
    static void describe(ClassInfo<OutboundLink>& c) { c.op("OpenLink", &OutboundLink::OpenLink); }
};

inline constexpr char k_store_page_link[] = "storePage";
inline constexpr char k_more_games_link[] = "moreGames";

// The store page listing the maker's games, and the web site offering more games.
using MoreAndroidGames = OutboundLink<k_store_page_link>;
using MoreGames = OutboundLink<k_more_games_link>;

} // namespace fieldops
