/*
 * Fills the one shared message object and sends a pointer to it, so each call overwrites the
 * previous values.
 */
#include "bus/MsgScoreUpdate.h"

namespace UI {

void MsgScoreUpdate::Send(int addScore, engine::Color color, engine::Vector2 fromPos) {
    MsgScoreUpdate& shared = inst();
    shared.addScore = addScore;
    shared.color = color;
    shared.fromPos = fromPos;
    shared.Send(MsgType::ShowScoreEffect);
}

}  // namespace UI
