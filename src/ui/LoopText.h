#pragma once
// One line of the notice ticker: a text that slides up into place while fading in, and slides on up while
// fading out; optionally it scrolls sideways when it is longer than its space.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <string>

namespace engine {
class CanvasGroup;
class ContentSizeFitter;
class Text;
}  // namespace engine

namespace UI {

class LoopText : public engine::Component {
public:
    static constexpr float TEXT_HIGHT = 91.0f;  // how far a line travels in and out

    engine::Handle<engine::Text> text;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Handle<engine::ContentSizeFitter> fitter;  // sizes the text to its width
    engine::Handle<engine::Node> textRectTf;           // the text's rectangle (moves sideways)
    engine::Handle<engine::Node> root;                 // the line's rectangle (moves up and down)
    bool isLoopEffect = false;                         // scrolling sideways now
    float targetX = 0.0f;
    float curX = 0.0f;

    // Shows `content`; with `isloop` the text then scrolls left until 1.8 × its width has gone by.
    void Init(const std::string& content, bool isloop);
    // Fades in from below over 0.5 s, then `onComplete`.
    void Show(std::function<void()> onComplete);
    // Fades out upwards over 1 s, then `onComplete`.
    void Hide(std::function<void()> onComplete);

protected:
    void Update() override;
};

}  // namespace UI
