/*
 * Keeps labels in step with the chosen language and adjusts their letter spacing. A localized
 * label holds a text id, draws it through LangProxy and draws it again on each CHANGE_LANGUAGE
 * until it is destroyed. Spacing is kept as a separate contribution that can be taken back. The
 * components are registered while static objects are initialised, so templates can name them
 * without a further call.
 */
#include "lang/LocalizedText.h"

#include "engine/template/ComponentRegistry.h"
#include "lang/LangProxy.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

// ---- LocalizedText ---------------------------------------------------------------------------------------------

void LocalizedText::Awake() {
    if (!_textID.empty()) Render(_textID);
    changeLanguage_ = UI::Message::AddListener(UI::MsgType::CHANGE_LANGUAGE, {this, &LocalizedText::OnChangeLanguage});
}

void LocalizedText::OnDestroy() { changeLanguage_.Release(); }

void LocalizedText::OnChangeLanguage(const std::any&) {
    // Without an id the label shows what its author or code put there; a change must not blank it.
    if (!_textID.empty()) Render(_textID);
}

// The id is kept, so later language changes draw it again; an empty one is ignored and the label
// stays as it is.
void LocalizedText::SetTextID(const std::string& id) {
    if (id.empty()) return;
    _textID = id;
    Render(_textID);
}

// Draws the id without keeping it: the next language change goes back to _textID if there is one.
void LocalizedText::SetupTextID(const std::string& id) { Render(id); }

void LocalizedText::Refresh() { Render(_textID); }

engine::Text* LocalizedText::Label() {
    // The label is searched for only while the handle leads nowhere, at first use or after the
    // label has gone.
    if (engine::Text* known = label_.Get()) return known;
    engine::Text* found = GetComponent<engine::Text>();
    if (found) label_ = engine::Handle<engine::Text>(found);
    return found;
}

void LocalizedText::Render(const std::string& id) {
    if (engine::Text* label = Label()) label->SetText(LangProxy::Instance().getText(id, replaces));
}

// ---- SetLocalizedText ------------------------------------------------------------------------------------------

void SetLocalizedText::SetupTextID(const std::string& id) {
    if (LocalizedText* target = text.Get()) target->SetTextID(id);
}

// ---- TextSpacing -----------------------------------------------------------------------------------------------

void TextSpacing::SetTextSpacing(float spacing) {
    _textSpacing = spacing;
    // While inactive the value is only remembered; OnEnable applies it.
    if (IsActiveAndEnabled()) Apply(_textSpacing);
}

void TextSpacing::OnEnable() { Apply(_textSpacing); }

void TextSpacing::OnDisable() { Apply(0.0f); }

void TextSpacing::Apply(float spacing) {
    engine::Text* label = GetComponent<engine::Text>();
    if (!label) return;
    // Takes out its own earlier share before adding the new one, so spacing set by others
    // survives. From 2 with nothing applied, 3 gives 5, then 1 gives 5 - 3 + 1 = 3, and disabling
    // returns to 2.
    label->SetLetterSpacing(label->LetterSpacing() - applied_ + spacing);
    applied_ = spacing;
}

// ---- Registration ----------------------------------------------------------------------------------------------

void RegisterLocalizedTextComponents() {
    static bool done = false;  // hooks would otherwise be added twice
    if (done) return;
    done = true;
    engine::RegisterComponent<LocalizedText>("LocalizedText")
        .Field("_textID", &LocalizedText::_textID)
        .Field("replaces", &LocalizedText::replaces)
        .OnLoaded([](LocalizedText& text, engine::TemplateReader&) {
            // Refresh would draw an empty id too, so the check keeps the label's own text.
            if (!text.TextID().empty()) text.Refresh();
        });
    engine::RegisterComponent<SetLocalizedText>("SetLocalizedText").Field("text", &SetLocalizedText::text);
    engine::RegisterComponent<TextSpacing>("TextSpacing")
        .Property("_textSpacing", &TextSpacing::TextSpacingValue, &TextSpacing::SetTextSpacing);
}

namespace {
// Views that name these types pull this file in, and with it the registration.
[[maybe_unused]] const bool kRegistered = (RegisterLocalizedTextComponents(), true);
}  // namespace
