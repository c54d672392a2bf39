#pragma once
// The run state of the puzzle. The game enters only PLAYING (a game starts or is revived) and LOSE (the game
// is over); the other values appear only in log texts.

#include <cstdint>
#include <string_view>

enum class GameRunState : std::int32_t {
    MENU = 0,
    PLAYING = 1,
    PAUSING = 2,
    CONTINUE = 3,
    LOSE = 4,
    WIN = 5,
};

// "MENU", "PLAYING", ... as the log texts write them; "" for a value outside the table.
constexpr std::string_view GameRunStateName(GameRunState state) {
    switch (state) {
        case GameRunState::MENU: return "MENU";
        case GameRunState::PLAYING: return "PLAYING";
        case GameRunState::PAUSING: return "PAUSING";
        case GameRunState::CONTINUE: return "CONTINUE";
        case GameRunState::LOSE: return "LOSE";
        case GameRunState::WIN: return "WIN";
    }
    return "";
}
