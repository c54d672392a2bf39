#pragma once
// Texts a view sets from code: a key of the language table in the player's language, and a label that may be gone
// (its node destroyed) without the caller checking.
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "lang/LangProxy.h"

#include <string>
#include <string_view>

namespace UI {

inline std::string LangText(std::string_view key) { return LangProxy::Instance().getText(key); }

inline void SetLabelText(const engine::Handle<engine::Text>& label, const std::string& value) {
    if (engine::Text* text = label.Get()) text->SetText(value);
}

}  // namespace UI
