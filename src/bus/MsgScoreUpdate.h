#pragma once
// The score-effect message: how much was scored, in which colour, from where on screen.

#include "engine/core/Math.h"
#include "bus/MsgBase.h"

namespace UI {

class MsgScoreUpdate : public MsgBase<MsgScoreUpdate> {
public:
    int addScore = 0;
    engine::Color color;
    engine::Vector2 fromPos;

    using MsgBase<MsgScoreUpdate>::Send;
    // Stores the three values in the shared instance and sends ShowScoreEffect with it.
    static void Send(int addScore, engine::Color color, engine::Vector2 fromPos);
};

}  // namespace UI
