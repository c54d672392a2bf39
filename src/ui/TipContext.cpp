/*
 * Resolves the toast's text once, at construction, and numbers the toast from a counter shared by
 * all.
 */
#include "ui/TipContext.h"

#include "lang/LangProxy.h"

namespace UI {

int TipContext::sequeId = 0;

TipContext::TipContext(const std::string& content, float duraction, const UIType& uiType)
    : BaseContext(uiType), id(sequeId++), content(LangProxy::Instance().getText(content)), duraction(duraction) {}

}  // namespace UI
