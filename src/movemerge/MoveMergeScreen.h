#pragma once
// The pieces of the move-and-merge scene around its controller: the score and top-score counters, the warning
// that a move has no path, the game-over panel, the restart button, the way home, and the home screen's button
// that opens the mode. Each is a component placed in a template.

#include "movemerge/GameController.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <string>

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace movemerge {

// The scene the home screen's button opens.
inline constexpr const char* kSceneName = "MoveMerge";

// Shows the controller's score in its text (redrawn when it changes).
class ScoreCounter : public engine::Component {
public:
    engine::Handle<GameController> controller;
    engine::Handle<engine::Text> text;

protected:
    void Update() override;
    virtual int Value(const GameState& state) const { return state.score; }

private:
    int shown_ = -1;
};

// Shows the game state's top score.
class TopScoreCounter : public ScoreCounter {
protected:
    int Value(const GameState& state) const override { return state.topScore; }
};

// Plays its animator's "Play" whenever the controller finds no path.
class NoPathWarning : public engine::Component {
public:
    static constexpr const char* kTrigger = "Play";
    engine::Handle<GameController> controller;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Event<>::Id subscription_ = 0;
};

// Shows `panel` with the final score when the controller's game is over.
class GameOverPanel : public engine::Component {
public:
    engine::Handle<GameController> controller;
    engine::Handle<engine::Node> panel;
    engine::Handle<engine::Text> scoreTxt;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Event<>::Id subscription_ = 0;
};

// A button that starts the mode afresh: an empty board into the current game's state, the state and the whole
// progress saved, and the active scene loaded again.
class RestartButton : public engine::Component {
public:
    void Restart();

protected:
    void Start() override;
};

// A button that leaves the mode for the home screen.
class MoveMergeHomeButton : public engine::Component {
public:
    static constexpr const char* kSource = "MoveMerge";

protected:
    void Start() override;
};

// The home screen's button that opens the mode's scene (behind the loading view).
class MoveMergeEntryButton : public engine::Component {
public:
    static void Open();

protected:
    void Start() override;

private:
    bool opening_ = false;
};

}  // namespace movemerge
