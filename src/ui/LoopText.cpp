#include "ui/LoopText.h"

#include "engine/core/Engine.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

#include <utility>

namespace UI {

void LoopText::Init(const std::string& content, bool isloop) {
    if (engine::Text* label = text.Get()) label->SetText(content);
    if (engine::ContentSizeFitter* fit = fitter.Get()) {
        fit->SetHorizontalFit(engine::FitMode::PreferredSize);
        engine::LayoutUtility::Run(fit->GetNode());
    }
    if (!textRectTf && text) textRectTf = text->GetNode().GetHandle();
    engine::Node* rect = textRectTf.Get();
    isLoopEffect = false;
    if (!rect) return;
    rect->Transform().anchoredPosition.x = 0.0f;
    if (isloop) {
        curX = 0.0f;
        targetX -= 1.8f * engine::RectLayout::Size(*rect).x;
        isLoopEffect = true;
    }
}

void LoopText::Update() {
    if (!isLoopEffect) return;
    curX -= 100.0f * GetEngine().DeltaTime();
    if (engine::Node* rect = textRectTf.Get()) rect->Transform().anchoredPosition.x = curX;
    if (curX < targetX) isLoopEffect = false;
}

void LoopText::Show(std::function<void()> onComplete) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetAlpha(0.0f);
        engine::DOFade(group, 1.0f, 0.5f);
    }
    engine::Node* line = root ? root.Get() : &GetNode();
    line->Transform().anchoredPosition.y = -TEXT_HIGHT;
    engine::DOAnchorPosY(line, 0.0f, 0.5f).OnComplete(std::move(onComplete));
}

void LoopText::Hide(std::function<void()> onComplete) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetAlpha(1.0f);
        engine::DOFade(group, 0.0f, 1.0f);
    }
    engine::Node* line = root ? root.Get() : &GetNode();
    engine::DOAnchorPosY(line, TEXT_HIGHT, 1.0f).OnComplete(std::move(onComplete));
}

}  // namespace UI
