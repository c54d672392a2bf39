#pragma once
// A toast: a short text shown for a few seconds over everything (ContextManager::PushTip makes these).

#include "ui/BaseContext.h"

#include <functional>
#include <string>

namespace UI {

class TipContext : public BaseContext {
public:
    // `content` is looked up as a text key (ready text passes unchanged); `duraction` is in seconds.
    TipContext(const std::string& content, float duraction, const UIType& uiType = UIType::TipView);

    int id;                           // per-run sequence number, from 0
    std::string content;              // the text shown
    float duraction;                  // seconds the toast stays before it fades
    std::function<void()> completed;  // run once the toast has faded out (optional)

    // The number the next toast gets.
    static int sequeId;
};

}  // namespace UI
