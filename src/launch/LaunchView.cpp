/*
 * Drives the launch progress display through one static handle to the live view. SetProgress
 * passes each step to Show, which restarts the count-up tween; every tween value goes through
 * ShowPercent, which updates label, bar and curProgress together.
 */
#include "launch/LaunchView.h"

#include "lang/LangProxy.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

void LaunchView::Awake() {
    view = engine::HandleOf(this);
    ShowPercent(curProgress);
    ShowStatus();
}

void LaunchView::OnDestroy() {
    // Clears the handle only if it still points here, so a view that has since taken over stays
    // registered.
    if (view.Get() == this) view = {};
}

void LaunchView::SetProgress(const std::string& context, int progress) {
    if (LaunchView* live = view.Get(); live && !live->IsBeingDestroyed()) live->Show(context, progress);
}

void LaunchView::SetActive(bool value) {
    if (value) return;
    LaunchView* live = view.Get();
    view = {};
    if (live && !live->IsBeingDestroyed()) engine::Destroy(&live->GetNode());
}

void LaunchView::Show(const std::string& context, int progress) {
    engine::Log::Info("Launch: " + context + " " + std::to_string(progress) + "%");
    ShowStatus();
    // The old count-up must stop first, or two tweens would write the percentage. With 30 shown on
    // the way to 60, a step to 100 counts from 30.
    tween.Kill();
    const float duration = curProgress == progress ? 0.0f : kCountUpSeconds;
    tween = engine::DOInt(curProgress, progress, duration, [this](int value) { ShowPercent(value); })
                .SetTarget(this)
                .OnComplete([this] { tween = {}; });
}

void LaunchView::ShowStatus() {
    // Until the language table is read the line stays empty: its key is Chinese, whatever the player's language.
    LangProxy& texts = LangProxy::Instance();
    if (engine::Text* status = contextTxt.Get())
        status->SetText(texts.isInited ? texts.getText(kLoadingText) : std::string());
}

void LaunchView::ShowPercent(int value) {
    curProgress = value;
    if (engine::Text* percent = progressTxt.Get()) percent->SetText(std::to_string(value) + "%");
    // The bar takes a fraction, so 60 fills 0.6; only the bar is clamped, not the label.
    if (engine::Image* bar = progressImg.Get()) bar->SetFillAmount(std::clamp(value, 0, 100) / 100.0f);
}
