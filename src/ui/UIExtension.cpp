/*
 * Builds roll-up tweens for whole numbers and writes single parts of a rectangle's placement. The
 * number overloads all end in Roll, which makes the tween and ties it to the text; they differ in
 * the duration and in the callback that takes each value. No state is kept here.
 */
#include "ui/UIExtension.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "util/GameUtil.h"

#include <utility>

namespace UI {

namespace {
engine::Tween Roll(engine::Text* text, int from, int to, float duration, std::function<void(int)> write) {
    engine::Tween tween = engine::DOInt(from, to, from == to ? 0.0f : duration, std::move(write));
    // The target ties the tween to the text's life; with a null text it runs untied.
    if (text) tween.SetTarget(text);
    return tween;
}
}  // namespace

engine::Tween UIExtension::DoIntValueTween(engine::Text* text, int from, int to) {
    return DoIntValueTween(text, from, to, 1.0f);
}

engine::Tween UIExtension::DoIntValueTween(engine::Text* text, int from, int to,
                                           std::function<void(const std::string&)> onUpdate) {
    return Roll(text, from, to, 1.0f, [onUpdate = std::move(onUpdate)](int value) {
        // An empty callback is skipped, because calling an empty std::function throws.
        if (onUpdate) onUpdate(std::to_string(value));
    });
}

engine::Tween UIExtension::DoIntValueTween(engine::Text* text, int from, int to, float animTime) {
    // The callback outlives this call, so it holds a handle and skips the write once the text is
    // gone.
    const engine::Handle<engine::Text> target = engine::HandleOf(text);
    return Roll(text, from, to, animTime, [target](int value) {
        if (engine::Text* label = target.Get()) label->SetText(std::to_string(value));
    });
}

engine::Tween UIExtension::DoIntValueTween(engine::Text* text, int from, int to, float animTime, std::string format) {
    const engine::Handle<engine::Text> target = engine::HandleOf(text);
    return Roll(text, from, to, animTime, [target, format = std::move(format)](int value) {
        if (engine::Text* label = target.Get()) label->SetText(GameUtil::Format(format, value));
    });
}

void UIExtension::SetAnchoredPosition3D(engine::RectTransform& t, engine::Vector3 pos) {
    t.anchoredPosition = {pos.x, pos.y};
}

void UIExtension::SetAnchoredPosition3D_X(engine::RectTransform& t, float x) { t.anchoredPosition.x = x; }

void UIExtension::SetAnchoredPosition3D_Y(engine::RectTransform& t, float y) { t.anchoredPosition.y = y; }

void UIExtension::AddAnchoredPosition3D_Y(engine::RectTransform& t, float y) { t.anchoredPosition.y += y; }

void UIExtension::SetHeight(engine::RectTransform& t, float height) { t.sizeDelta.y = height; }

float UIExtension::GetItemPosition(int index, float startPosition, float itemHeight, float spacing) {
    // Index 2 with start 10, height 100 and spacing 5 gives 200 + 10 + 10 = 220.
    return float(index) * itemHeight + startPosition + float(index) * spacing;
}

}  // namespace UI
