#pragma once
// Texts on screen bound to keys of the language table.
//
//   LocalizedText   next to a Text: shows getText(_textID, replaces) and shows it again when the language
//                   changes (CHANGE_LANGUAGE); without an id it leaves the label alone. Templates set "_textID"
//                   and "replaces".
//   SetLocalizedText  forwards SetupTextID(id) to the TextID of the LocalizedText it holds ("text").
//   TextSpacing     adds `_textSpacing` design units between the characters of the Text beside it.
//
// Texts a program sets straight on a Text are not re-rendered on a language change. Main thread only.

#include "bus/Subscription.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

#include <any>
#include <map>
#include <string>

class LocalizedText : public engine::Component {
public:
    // The key (or literal text) shown.
    std::string _textID;
    // Placeholder values ("%name%" → value) applied on every render.
    std::map<std::string, std::string> replaces;

    const std::string& TextID() const { return _textID; }
    // Stores and shows `id`; an empty id does nothing.
    void SetTextID(const std::string& id);
    // Shows `id` without storing it (the next language change shows _textID again).
    void SetupTextID(const std::string& id);
    // Shows _textID again (after changing `replaces`, say).
    void Refresh();
    // The Text on the same node, found on first use; nullptr when there is none.
    engine::Text* Label();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Render(const std::string& id);
    void OnChangeLanguage(const std::any&);

    engine::Handle<engine::Text> label_;
    UI::Subscription changeLanguage_;  // off the bus when the label goes, at the latest
};

class SetLocalizedText : public engine::Component {
public:
    engine::Handle<LocalizedText> text;

    // text->SetTextID(id), when it holds a text.
    void SetupTextID(const std::string& id);
};

class TextSpacing : public engine::Component {
public:
    float TextSpacingValue() const { return _textSpacing; }
    // Takes effect at once while the component is enabled.
    void SetTextSpacing(float spacing);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(float spacing);

    float _textSpacing = 1.0f;
    float applied_ = 0.0f;  // what this component has added to the Text's letter spacing
};

// Registers LocalizedText, SetLocalizedText and TextSpacing for templates (idempotent). The program calls it at
// start-up, since a type only templates name is not linked in by itself.
void RegisterLocalizedTextComponents();
