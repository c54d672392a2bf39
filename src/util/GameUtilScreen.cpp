#include "util/GameUtil.h"

#include "engine/core/Engine.h"

engine::Vector2 GameUtil::ScaleVector(engine::Vector2 origin, engine::Vector2 scale) {
    return engine::Vector2::Scale(origin, scale);
}

engine::Rect GameUtil::GetSafeArea() {
    // No engine yet: the design canvas, which is what the screen is once one runs.
    engine::Vector2Int size{1080, 1920};
    if (engine::Engine* engine = engine::Engine::Current()) size = engine->ScreenSize();
    return {0.0f, 0.0f, float(size.x), float(size.y)};
}

float GameUtil::GetScaleFactor() { return 1.0f; }
