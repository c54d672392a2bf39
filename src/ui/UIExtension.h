#pragma once
// Small helpers of views and widgets: number roll-ups on texts, and rectangle placement.

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>

namespace engine {
class Text;
}

namespace UI {

class UIExtension {
public:
    UIExtension() = delete;

    // Rolls `text` from `from` to `to` over 1 s (at once when they are equal), as decimal text. The tween stops
    // with the text; keep it to chain or kill it.
    static engine::Tween DoIntValueTween(engine::Text* text, int from, int to);
    // The same, handing each decimal text to `onUpdate` instead of writing it.
    static engine::Tween DoIntValueTween(engine::Text* text, int from, int to,
                                         std::function<void(const std::string&)> onUpdate);
    // The same as the first, over `animTime` seconds.
    static engine::Tween DoIntValueTween(engine::Text* text, int from, int to, float animTime);
    // The same, writing the number through the composite format `format` ("{0}分").
    static engine::Tween DoIntValueTween(engine::Text* text, int from, int to, float animTime, std::string format);

    // The anchored position (a rectangle has no depth: z is dropped), or one of its axes; the Add form shifts y.
    static void SetAnchoredPosition3D(engine::RectTransform& t, engine::Vector3 pos);
    static void SetAnchoredPosition3D_X(engine::RectTransform& t, float x);
    static void SetAnchoredPosition3D_Y(engine::RectTransform& t, float y);
    static void AddAnchoredPosition3D_Y(engine::RectTransform& t, float y);
    // The height of a rectangle whose vertical anchors meet; the width stays.
    static void SetHeight(engine::RectTransform& t, float height);

    // index × itemHeight + startPosition + index × spacing: where the index-th row of a list goes.
    static float GetItemPosition(int index, float startPosition, float itemHeight, float spacing);
    // The same; the collection is not looked at.
    template <class Collection>
    static float GetItemPosition(const Collection&, int index, float startPosition, float itemHeight, float spacing) {
        return GetItemPosition(index, startPosition, itemHeight, spacing);
    }
};

}  // namespace UI
