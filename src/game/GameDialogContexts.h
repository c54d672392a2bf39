#pragma once
// The contexts of the dialogs over the game screen (the game-over dialog's is in GameContexts.h), and the score
// pair alignment the game-over and pause dialogs share.

#include "ui/BaseContext.h"
#include "ui/UIType.h"

#include "engine/render/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

// The new-record banner ("View/Dialogs/NewRecordView"); no fields.
class NewRecordContext : public UI::BaseContext {
public:
    NewRecordContext() : BaseContext(UI::UIType::NewRecordView) {}
};

// The pause dialog ("View/Dialogs/PauseView"): the current score and the stored best score.
class PauseContext : public UI::BaseContext {
public:
    PauseContext(std::int32_t score, std::int32_t highScore)
        : BaseContext(UI::UIType::PauseView), score(score), highScore(highScore) {}
    std::int32_t score;
    std::int32_t highScore;
};

// The resurrection countdown ("View/Dialogs/ResurrectionView"): how many hearts to show.
class ResurrectionContext : public UI::BaseContext {
public:
    explicit ResurrectionContext(std::int32_t heartCount)
        : BaseContext(UI::UIType::ResurrectionView), heartCount(heartCount) {}
    std::int32_t heartCount;
};

// The image dialog on the celebration's entry ("View/Dialogs/CompetedMergeView"): the picture to show.
class CompetedMergeContext : public UI::BaseContext {
public:
    explicit CompetedMergeContext(std::shared_ptr<const engine::Sprite> sprite)
        : BaseContext(UI::UIType::CompetedMergeView), sprite(std::move(sprite)) {}
    std::shared_ptr<const engine::Sprite> sprite;
};

// Two score texts side by side look balanced when the shorter one carries two spaces for every digit it lacks
// ("7" against "120" becomes "7" and four spaces). Equal lengths are left alone.
inline void AlignScorePair(std::string& first, std::string& second) {
    if (first.size() < second.size()) first.append(2 * (second.size() - first.size()), ' ');
    else if (second.size() < first.size()) second.append(2 * (first.size() - second.size()), ' ');
}
