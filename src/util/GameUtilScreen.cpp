#include "util/GameUtil.h"

engine::Vector2 GameUtil::ScaleVector(engine::Vector2 origin, engine::Vector2 scale) {
    return engine::Vector2::Scale(origin, scale);
}

float GameUtil::GetScaleFactor() { return 1.0f; }
