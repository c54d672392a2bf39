/*
 * Runs a one-line text field from selection through typing to the end of the edit. Being selected
 * starts the focus, which text input, the key handler and the caret blink in Update all depend on;
 * being deselected ends it. Typed, pasted and assigned text all pass through Filtered, so the
 * content type and the character limit are applied in one place. Refresh then copies text_ into
 * the linked text and placeholder, which are output only and never read back as the value. Events
 * are raised after Refresh, so a handler finds the display up to date.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/input/EventSystem.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <vector>

namespace engine {
namespace {

// Length of one phase, not of the whole cycle: the caret is on for 0.53 s, then off for 0.53 s,
// measured in unscaled time.
constexpr double kCaretBlinkSeconds = 0.53;

bool IsDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Writes one code point as one to four bytes, the lead byte's high bits giving the length. For
// example U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool Masked(ContentType type) { return type == ContentType::Password || type == ContentType::Pin; }

}  // namespace

Text* InputField::TextComponent() const { return textComponent_.Get(); }
void InputField::SetTextComponent(Text* text) {
    textComponent_ = HandleOf(text);
    Refresh();
}
Graphic* InputField::Placeholder() const { return placeholder_.Get(); }
void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = HandleOf(placeholder);
    Refresh();
}

// A negative limit becomes 0, meaning none. Setting the text again cuts what is already there: a
// limit of 3 turns "12345" into "123" and raises onValueChanged.
void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(limit, 0);
    SetText(text_);
}

// The present text is filtered again under the new rules, so "a1b2" becomes "12" when the type
// changes to Pin. Even if no character goes, the refresh inside updates the masking.
void InputField::SetContentType(ContentType type) {
    contentType_ = type;
    SetText(text_);
}

// Judges one character against the text accepted so far, which is how a '-' or '+' is held to the
// first place and a decimal to one '.'.
bool InputField::Accepts(std::string_view current, std::uint32_t c) const {
    if (c < 0x20 || c == 0x7F) return false;  // control characters never go into a one-line field
    switch (contentType_) {
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && current.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && current.empty()) || (c == '.' && current.find('.') == std::string_view::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::EmailAddress:
            return IsDigit(c) || IsAsciiLetter(c) || std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(static_cast<char>(c)) != std::string_view::npos;
        case ContentType::Pin:
            return IsDigit(c);
        case ContentType::PhoneNumber:
            return IsDigit(c) || (c == '+' && current.empty()) || c == ' ' || c == '-' || c == '(' || c == ')';
        default:
            return true;
    }
}

// Keeps `base` as it is and tests only the typed characters, each against the result so far.
// Rejected ones are skipped without using up the limit: with IntegerNumber, limit 3 and base "12",
// typing "a34" gives "123".
std::string InputField::Filtered(std::string_view base, std::string_view typed) const {
    std::string out(base);
    std::vector<std::uint32_t> codepoints;
    DecodeUtf8(typed, codepoints);
    std::size_t length = Utf8Length(out);
    for (std::uint32_t c : codepoints) {
        if (characterLimit_ > 0 && length >= static_cast<std::size_t>(characterLimit_)) break;
        // U+FFFD is Unicode's replacement character; it is dropped for every content type.
        if (c == 0xFFFD || !Accepts(out, c)) continue;
        AppendUtf8(out, c);
        ++length;
    }
    return out;
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    // Starting from an empty base checks the whole text. Filtered returns a new string before
    // text_ is assigned, so callers here may pass a view of text_ itself.
    text_ = Filtered("", text);
    Refresh();
}

void InputField::SetText(std::string_view text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    if (text_ != before) onValueChanged.Invoke(text_);
}

// Only asks for the selection; focused_ is set later, in OnSelect.
void InputField::ActivateInputField() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    EventSystem::Of(GetEngine()).SetSelected(&GetNode());
}

void InputField::DeactivateInputField() {
    EventSystem& events = EventSystem::Of(GetEngine());
    // While this node is the selection, it is cleared through the event system. The direct call
    // covers a field that is still focused but no longer selected.
    if (events.Selected() == &GetNode()) events.SetSelected(nullptr);
    else if (focused_) OnDeselect();
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect() {
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    // Focus and caret state must be set before Refresh, which reads both. Restarting the timer
    // gives the new caret a full visible phase.
    focused_ = true;
    caretShown_ = true;
    caretSince_ = GetEngine().UnscaledTime();
    // Text input needs the video system (a window); headless the events are injected instead.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    Refresh();
}

void InputField::OnDeselect() {
    // This guard keeps onEndEdit to one call per edit, however often the field is deselected.
    if (!focused_) return;
    focused_ = false;
    caretShown_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    Refresh();
    onEndEdit.Invoke(text_);
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused_ || !IsInteractable()) return;
    const std::string after = Filtered(text_, utf8);
    // Filtered returns the base unchanged when nothing was accepted, so a rejected key neither
    // restarts the caret nor raises onValueChanged.
    if (after == text_) return;
    text_ = after;
    caretShown_ = true;
    caretSince_ = GetEngine().UnscaledTime();
    Refresh();
    onValueChanged.Invoke(text_);
}

void InputField::OnKeyDown(const KeyEvent& key) {
    if (!focused_) return;
    switch (key.key) {
        case SDLK_BACKSPACE: {
            if (!IsInteractable() || text_.empty()) return;
            // Erases from the start of the last character to the end, so a multi-byte character
            // goes as a whole. The empty check above must come first.
            text_.erase(text_.size() - LastUtf8CharLength(text_));
            caretShown_ = true;
            caretSince_ = GetEngine().UnscaledTime();
            Refresh();
            onValueChanged.Invoke(text_);
            return;
        }
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            DeactivateInputField();
            return;
        case SDLK_v:
            if ((key.modifiers & KMOD_CTRL) && IsInteractable() && SDL_HasClipboardText()) {
                char* pasted = SDL_GetClipboardText();
                if (pasted) {
                    // Pasting takes the same path as typing, so the filter and limit hold and line
                    // breaks are dropped as control characters.
                    OnTextInput(pasted);
                    // SDL hands over ownership of the clipboard string, so it must be released
                    // with SDL_free.
                    SDL_free(pasted);
                }
            }
            return;
        default:
            return;
    }
}

void InputField::Start() { Refresh(); }

void InputField::Update() {
    if (!focused_) return;
    // A field that stops being interactable during an edit loses its focus on the next update.
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    const double now = GetEngine().UnscaledTime();
    if (now - caretSince_ >= kCaretBlinkSeconds) {
        caretShown_ = !caretShown_;
        caretSince_ = now;
        Refresh();
    }
    GetEngine().KeepAnimating();  // the caret blinks
}

void InputField::OnDisable() {
    // Ends the edit before the base class handles the disabling, so the field does not stay
    // focused while disabled.
    if (focused_) DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Refresh() {
    if (Text* text = textComponent_.Get()) {
        std::string shown;
        // One '*' per character, not per byte: a two-byte letter and a digit show as "**". The
        // caret is added afterwards and so stays unmasked.
        if (Masked(contentType_)) shown.assign(Utf8Length(text_), '*');
        else shown = text_;
        if (focused_ && caretShown_) shown += kCaret;
        if (shown != text->GetText()) text->SetText(std::move(shown));
    }
    if (Graphic* placeholder = placeholder_.Get()) {
        // Depends on the real text, not the shown one, so an empty focused field shows both caret
        // and placeholder.
        const bool show = text_.empty();
        if (placeholder->Enabled() != show) placeholder->SetEnabled(show);
    }
}

}  // namespace engine
