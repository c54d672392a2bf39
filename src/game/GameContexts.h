#pragma once
// The contexts the run-state transitions and the screens push: the game screen, the home screen, the game-over
// dialog, the first-launch guide and the help pages.

#include "ui/BaseContext.h"
#include "ui/UIType.h"

#include <cstdint>

// The game screen ("View/GameView").
class GameContext : public UI::BaseContext {
public:
    GameContext() : BaseContext(UI::UIType::GameView) {}
};

// The home screen ("View/HomeView"); `needStartIntAd` asks it for an interstitial on its start button.
class HomeContext : public UI::BaseContext {
public:
    explicit HomeContext(bool needStartIntAd = false)
        : BaseContext(UI::UIType::HomeView), needStartIntAd(needStartIntAd) {}
    bool needStartIntAd;
};

// The game-over dialog ("View/GameOverView"): the final score, the stored best score and whether this game
// reached or passed it.
class GameOverContext : public UI::BaseContext {
public:
    GameOverContext(std::int32_t score, std::int32_t hightScore, bool newHighScore)
        : BaseContext(UI::UIType::GameOverView), score(score), hightScore(hightScore), newHighScore(newHighScore) {}
    std::int32_t score;
    std::int32_t hightScore;
    bool newHighScore;
};

// The first-launch guide ("View/LaunchGuideView"), pushed by the launch for a player who has not finished the
// tutorial; no fields.
class LaunchGuideContext : public UI::BaseContext {
public:
    LaunchGuideContext() : BaseContext(UI::UIType::LaunchGuideView) {}
};

// The help pages ("View/Dialogs/HelpView"), from the home screen and the game screen; no fields.
class HelpContext : public UI::BaseContext {
public:
    HelpContext() : BaseContext(UI::UIType::HelpView) {}
};
