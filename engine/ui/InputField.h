#pragma once
// A one-line text input. A click focuses it (it becomes the event system's selection): typed UTF-8 text is
// added at the end, Backspace removes the last whole character, Return or a press elsewhere ends the edit
// (onEndEdit). The content type filters what may be typed; characterLimit counts characters, not bytes. While
// empty, the placeholder shows. Not interactable: no focus, no typing.

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Graphic;
class Text;

enum class ContentType : int {
    Standard = 0,
    Autocorrected = 1,   // as Standard
    IntegerNumber = 2,   // digits, one leading '-'
    DecimalNumber = 3,   // digits, one leading '-', one '.'
    Alphanumeric = 4,    // ASCII letters and digits
    Name = 5,            // as Standard
    EmailAddress = 6,    // ASCII letters, digits and !#$%&'*+-/=?^_`{|}~.@ without spaces
    Password = 7,        // as Standard, shown as '*'
    Pin = 8,             // digits, shown as '*'
    Custom = 9,          // as Standard
    PhoneNumber = 10,    // digits, '+' first, spaces, '-', '(' and ')'
};

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextInputHandler {
public:
    InputField() = default;

    // After every change of the text (typing, deleting, SetText).
    Event<const std::string&> onValueChanged;
    // When an edit ends (Return, focus lost).
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Sets the text, filtered by the content type and cut to the limit; raises onValueChanged when it changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    Text* TextComponent() const;
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const;
    void SetPlaceholder(Graphic* placeholder);
    // Characters allowed; 0 for no limit.
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    ContentType GetContentType() const { return contentType_; }
    void SetContentType(ContentType type);

    bool IsFocused() const { return focused_; }
    // Focuses the field (selects it) when interactable / ends the edit.
    void ActivateInputField();
    void DeactivateInputField();
    // The caret blinks while focused; its character is drawn after the text.
    static constexpr std::string_view kCaret = "|";

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(std::string_view utf8) override;
    void OnKeyDown(const KeyEvent& key) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // The text after appending what may be appended of `typed`.
    std::string Filtered(std::string_view base, std::string_view typed) const;
    bool Accepts(std::string_view current, std::uint32_t codepoint) const;
    void Refresh();

    std::string text_;
    Handle<Text> textComponent_;
    Handle<Graphic> placeholder_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    bool focused_ = false;
    bool caretShown_ = false;
    double caretSince_ = 0.0;
};

}  // namespace engine
