/*
 * Describes the camera, canvas, widget, layout and particle components to the template system, so
 * that JSON templates can create and fill them. It has three layers: name tables for enums, JSON
 * readers and writers for small value types, and a list of named getter and setter pairs for each
 * component. The first two are specialisations that must be visible before the registrations that
 * use them. RegisterUiComponents runs the registrations once per process, whether the first call
 * comes from the static initialiser here or from other code.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/SpriteResource.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <array>
#include <string_view>
#include <utility>

// ---- Enum names templates may use -------------------------------------------------------------------------------

namespace engine {

// Defines the name table for one enum. The braced pairs contain commas, which the preprocessor
// treats as argument separators, so they are taken as variadic arguments and pasted back whole.
// Count must equal the number of pairs: too small does not compile, while too large adds entries
// with an empty name and the value 0.
#define ENGINE_ENUM_NAMES(Type, Count, ...)                                                           \
    template <>                                                                                       \
    struct EnumNames<Type> {                                                                          \
        static constexpr std::array<std::pair<std::string_view, Type>, Count> kValues{{__VA_ARGS__}}; \
    };

// Each string is the spelling a template uses for that value. Renaming one leaves templates that
// use the old spelling without a match, and a new enumerator needs both a pair here and a higher
// count.
ENGINE_ENUM_NAMES(MaterialKind, 2, {"Normal", MaterialKind::Normal}, {"Grey", MaterialKind::Grey})
ENGINE_ENUM_NAMES(ImageType, 4, {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced},
                  {"Tiled", ImageType::Tiled}, {"Filled", ImageType::Filled})
ENGINE_ENUM_NAMES(FillMethod, 5, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
                  {"Radial90", FillMethod::Radial90}, {"Radial180", FillMethod::Radial180},
                  {"Radial360", FillMethod::Radial360})
ENGINE_ENUM_NAMES(TextAnchor, 9, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                  {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                  {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                  {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                  {"LowerRight", TextAnchor::LowerRight})
ENGINE_ENUM_NAMES(HorizontalWrapMode, 2, {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow})
ENGINE_ENUM_NAMES(VerticalWrapMode, 2, {"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow})
ENGINE_ENUM_NAMES(FontStyle, 4, {"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic},
                  {"BoldAndItalic", FontStyle::BoldAndItalic})
ENGINE_ENUM_NAMES(RenderMode, 2, {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                  {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera})
ENGINE_ENUM_NAMES(ScaleMode, 2, {"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                  {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize})
ENGINE_ENUM_NAMES(ScreenMatchMode, 3, {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                  {"Expand", ScreenMatchMode::Expand}, {"Shrink", ScreenMatchMode::Shrink})
ENGINE_ENUM_NAMES(Transition, 5, {"None", Transition::None}, {"ColorTint", Transition::ColorTint},
                  {"SpriteSwap", Transition::SpriteSwap}, {"Animation", Transition::Animation}, {"Scale", Transition::Scale})
ENGINE_ENUM_NAMES(ContentType, 11, {"Standard", ContentType::Standard}, {"Autocorrected", ContentType::Autocorrected},
                  {"IntegerNumber", ContentType::IntegerNumber}, {"DecimalNumber", ContentType::DecimalNumber},
                  {"Alphanumeric", ContentType::Alphanumeric}, {"Name", ContentType::Name},
                  {"EmailAddress", ContentType::EmailAddress}, {"Password", ContentType::Password},
                  {"Pin", ContentType::Pin}, {"Custom", ContentType::Custom}, {"PhoneNumber", ContentType::PhoneNumber})
ENGINE_ENUM_NAMES(MovementType, 3, {"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic},
                  {"Clamped", MovementType::Clamped})
ENGINE_ENUM_NAMES(FitMode, 3, {"Unconstrained", FitMode::Unconstrained}, {"MinSize", FitMode::MinSize},
                  {"PreferredSize", FitMode::PreferredSize})
ENGINE_ENUM_NAMES(ParticleShape, 2, {"Cone", ParticleShape::Cone}, {"Circle", ParticleShape::Circle})

#undef ENGINE_ENUM_NAMES

// ---- Value types --------------------------------------------------------------------------------------------

// [left, bottom, right, top] or {"left": .., ...}.
template <>
struct TemplateValue<SliceBorder> {
    // The names, the array v and the final braces all follow the order left, bottom, right, top,
    // so [1, 2, 3, 4] gives left 1, bottom 2, right 3, top 4. The floats are read into v, and out
    // is assigned only on success, so a failed read leaves the border as it was.
    static bool Read(const nlohmann::json& in, SliceBorder& out, TemplateReader&) {
        static constexpr const char* kNames[] = {"left", "bottom", "right", "top"};
        float v[4] = {out.left, out.bottom, out.right, out.top};
        if (!detail::ReadFloats(in, v, 4, kNames)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    // Writes the array form, in the same order that Read takes, so the two must be changed
    // together.
    static nlohmann::json Write(SliceBorder b, TemplateWriter&) { return nlohmann::json::array({b.left, b.bottom, b.right, b.top}); }
};

// [left, right, top, bottom] or {"left": .., ...}.
template <>
struct TemplateValue<RectOffset> {
    // The order differs from SliceBorder: here [1, 2, 3, 4] means left 1, right 2, top 3, bottom
    // 4. An array copied from a border to a padding therefore changes its meaning, while the named
    // form does not depend on order.
    static bool Read(const nlohmann::json& in, RectOffset& out, TemplateReader&) {
        static constexpr const char* kNames[] = {"left", "right", "top", "bottom"};
        float v[4] = {out.left, out.right, out.top, out.bottom};
        if (!detail::ReadFloats(in, v, 4, kNames)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    // Keeps the left, right, top, bottom order of Read.
    static nlohmann::json Write(RectOffset o, TemplateWriter&) { return nlohmann::json::array({o.left, o.right, o.top, o.bottom}); }
};

// [min, max], or one number for both.
template <>
struct TemplateValue<RandomRange> {
    // Starts from the current range and replaces it only when ReadFloats succeeds, so a value of
    // the wrong kind does not leave half a range behind.
    static bool Read(const nlohmann::json& in, RandomRange& out, TemplateReader&) {
        static constexpr const char* kNames[] = {"min", "max"};
        float v[2] = {out.min, out.max};
        if (!detail::ReadFloats(in, v, 2, kNames)) return false;
        out = {v[0], v[1]};
        return true;
    }
    // Writes both ends even when they are equal: a constant 5 becomes [5, 5].
    static nlohmann::json Write(RandomRange r, TemplateWriter&) { return nlohmann::json::array({r.min, r.max}); }
};

// {"time": seconds, "count": n} or [time, count].
template <>
struct TemplateValue<ParticleBurst> {
    // An array needs exactly two elements. An object needs "count" but may omit "time", which then
    // keeps the value already in out: {"count": 30} changes the count alone. Any other form is
    // refused.
    static bool Read(const nlohmann::json& in, ParticleBurst& out, TemplateReader& reader) {
        if (in.is_array() && in.size() == 2)
            return TemplateValue<float>::Read(in[0], out.time, reader) && TemplateValue<int>::Read(in[1], out.count, reader);
        if (in.is_object() && in.contains("count")) {
            if (in.contains("time") && !TemplateValue<float>::Read(in["time"], out.time, reader)) return false;
            return TemplateValue<int>::Read(in["count"], out.count, reader);
        }
        return false;
    }
    // nlohmann::json turns a braced list of pairs that each start with a string into an object, so
    // this gives the named form and not an array of arrays.
    static nlohmann::json Write(const ParticleBurst& b, TemplateWriter&) { return {{"time", b.time}, {"count", b.count}}; }
};

// {"normalColor": .., "highlightedColor": .., "pressedColor": .., "disabledColor": .., "colorMultiplier": ..}.
template <>
struct TemplateValue<ColorBlock> {
    // Fills a copy and assigns it at the end, so one unreadable entry rejects the whole block and
    // leaves out untouched. Keys that are absent keep their current values: an object holding only
    // "pressedColor" changes that colour and nothing else.
    static bool Read(const nlohmann::json& in, ColorBlock& out, TemplateReader& reader) {
        if (!in.is_object()) return false;
        ColorBlock block = out;
        // An absent key counts as success. False therefore means that the key is present but its
        // colour could not be read.
        const auto color = [&](const char* name, Color& target) {
            return !in.contains(name) || TemplateValue<Color>::Read(in[name], target, reader);
        };
        if (!color("normalColor", block.normalColor) || !color("highlightedColor", block.highlightedColor) ||
            !color("pressedColor", block.pressedColor) || !color("disabledColor", block.disabledColor))
            return false;
        if (in.contains("colorMultiplier") && !TemplateValue<float>::Read(in["colorMultiplier"], block.colorMultiplier, reader))
            return false;
        out = block;
        return true;
    }
    // Colours go through the Color writer, so they have the same form here as that writer gives
    // elsewhere; the multiplier is a plain number. All five entries are written, including those
    // that still have their default values.
    static nlohmann::json Write(const ColorBlock& b, TemplateWriter& writer) {
        return {{"normalColor", TemplateValue<Color>::Write(b.normalColor, writer)},
                {"highlightedColor", TemplateValue<Color>::Write(b.highlightedColor, writer)},
                {"pressedColor", TemplateValue<Color>::Write(b.pressedColor, writer)},
                {"disabledColor", TemplateValue<Color>::Write(b.disabledColor, writer)},
                {"colorMultiplier", b.colorMultiplier}};
    }
};

namespace {

// A culling mask: a number, or a list of render layer names (["Default", "Front"]).
bool ReadMask(Camera& camera, const nlohmann::json& in, TemplateReader& reader) {
    // Must come before the integer test, because is_number_integer is also true for unsigned
    // numbers. Only the low 32 bits are kept, so 4294967295 sets every bit of the mask.
    if (in.is_number_unsigned()) {
        camera.SetCullingMask(static_cast<std::uint32_t>(in.get<std::uint64_t>() & 0xFFFFFFFFu));
        return true;
    }
    // Reached by signed values. The conversion to unsigned wraps modulo 2^32, so -1 sets all 32
    // bits, the usual way to write "everything".
    if (in.is_number_integer()) {
        camera.SetCullingMask(static_cast<std::uint32_t>(in.get<std::int64_t>()));
        return true;
    }
    if (!in.is_array()) return false;
    // Collected in a local and handed to the camera only after the loop, so a bad name leaves the
    // camera's mask unchanged. An empty list is accepted and gives a mask of 0.
    std::uint32_t mask = 0;
    for (const auto& item : in) {
        // An item that is not a string gets -1 and so takes the same path as an unknown name.
        const int layer = item.is_string() ? Layers::NameToLayer(item.get<std::string>()) : -1;
        // One unknown layer rejects the whole list. The warning prints the item as JSON, which
        // also works for items that are not strings.
        if (layer < 0) {
            reader.Warn("unknown render layer " + item.dump());
            return false;
        }
        mask |= Layers::Bit(layer);
    }
    camera.SetCullingMask(mask);
    return true;
}

// Makes the getter and setter for one ParticleSettings field from a pointer to that field. T is
// named by the caller and must offer Settings() and MutableSettings(); V is deduced from the
// field, so the property has exactly the field's type.
template <typename T, typename V>
auto Setting(V ParticleSettings::*member) {
    // Both lambdas capture the member pointer by value, so they stay valid after this function
    // returns. The getter returns a copy of the field.
    return std::make_pair([member](const T& p) { return p.Settings().*member; },
                          [member](T& p, V value) { p.MutableSettings().*member = std::move(value); });
}

// The same for a TextSettings field. The setter writes through MutableSettings, which tells the
// Text nothing; Text::Measure still notices, because it compares the whole settings with those it
// last measured.
template <typename T, typename V>
auto TextSetting(V TextSettings::*member) {
    return std::make_pair([member](const T& t) { return t.Settings().*member; },
                          [member](T& t, V value) { t.MutableSettings().*member = std::move(value); });
}

// Each Property call ties a template key to a getter and a setter. A type named in Base is
// registered above the types that name it: Graphic before Image and Text, Selectable before the
// widgets, LayoutGroup before VerticalLayoutGroup.
void RegisterAll() {
    // The mask needs a custom reader because it accepts numbers as well as lists of names. It is
    // written back as a number, so a list of layer names does not survive a round trip as names.
    RegisterComponent<Camera>("Camera")
        .Custom("cullingMask", ReadMask, [](const Camera& c, TemplateWriter&) { return nlohmann::json(c.CullingMask()); })
        .Property("depth", &Camera::Depth, &Camera::SetDepth)
        .Property("viewportRect", &Camera::ViewportRect, &Camera::SetViewportRect)
        .Property("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize);

    // Canvas works with a raw camera pointer while the property is a Handle<Camera>, so the
    // lambdas convert in both directions. The setter passes on whatever Get() returns, null
    // included.
    RegisterComponent<Canvas>("Canvas")
        .Property("renderMode", &Canvas::GetRenderMode, &Canvas::SetRenderMode)
        .Property("worldCamera", [](const Canvas& c) { return HandleOf(c.WorldCamera()); },
                  [](Canvas& c, Handle<Camera> camera) { c.SetWorldCamera(camera.Get()); })
        .Property("sortingLayerName", &Canvas::SortingLayerName, &Canvas::SetSortingLayerName)
        .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting);
    RegisterComponent<CanvasScaler>("CanvasScaler")
        .Property("uiScaleMode", &CanvasScaler::UiScaleMode, &CanvasScaler::SetUiScaleMode)
        .Property("referenceResolution", &CanvasScaler::ReferenceResolution, &CanvasScaler::SetReferenceResolution)
        .Property("screenMatchMode", &CanvasScaler::GetScreenMatchMode, &CanvasScaler::SetScreenMatchMode)
        .Property("matchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight)
        .Property("scaleFactor", &CanvasScaler::ScaleFactorSetting, &CanvasScaler::SetScaleFactorSetting);
    RegisterComponent<CanvasGroup>("CanvasGroup")
        .Property("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
        .Property("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
        .Property("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups, &CanvasGroup::SetIgnoreParentGroups);
    // This type and the next have no properties here; registering them makes their names known.
    RegisterComponent<GraphicRaycaster>("GraphicRaycaster");
    RegisterComponent<RectMask2D>("RectMask2D");

    // These keys are declared once here and reach Image and Text through Base<Graphic>, so a key
    // added here belongs to those types too.
    RegisterComponent<Graphic>("Graphic")
        .Property("color", &Graphic::GetColor, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
        .Property("material", &Graphic::GetMaterial, &Graphic::SetMaterial);
    RegisterComponent<Image>("Image")
        .Base<Graphic>()
        .Property("sprite", &Image::GetSprite, &Image::SetSprite)
        .Property("type", &Image::Type, &Image::SetType)
        .Property("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod)
        .Property("fillOrigin", &Image::FillOriginValue, &Image::SetFillOrigin)
        .Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount)
        .Property("fillClockwise", &Image::FillClockwise, &Image::SetFillClockwise)
        .Property("preserveAspect", &Image::PreserveAspect, &Image::SetPreserveAspect)
        .Property("fillCenter", &Image::FillCenter, &Image::SetFillCenter)
        .Property("border", &Image::Border, &Image::SetBorder);
    {
        // Bound by reference, so the add calls below extend the registered entry itself and not a
        // copy.
        auto& text = RegisterComponent<Text>("Text").Base<Graphic>().Property("text", &Text::GetText, &Text::SetText);
        // A generic lambda, because each pair holds its own two lambda types and no single
        // parameter type would fit them all.
        const auto add = [&text](const char* name, auto pair) { text.Property(name, pair.first, pair.second); };
        // Every field of TextSettings has a line from here down, under its own name. A field added
        // to the struct stays out of reach of templates until it gets a line too.
        add("font", TextSetting<Text>(&TextSettings::font));
        add("fontSize", TextSetting<Text>(&TextSettings::fontSize));
        add("fontStyle", TextSetting<Text>(&TextSettings::fontStyle));
        add("alignment", TextSetting<Text>(&TextSettings::alignment));
        add("horizontalOverflow", TextSetting<Text>(&TextSettings::horizontalOverflow));
        add("verticalOverflow", TextSetting<Text>(&TextSettings::verticalOverflow));
        add("bestFit", TextSetting<Text>(&TextSettings::bestFit));
        add("bestFitMinSize", TextSetting<Text>(&TextSettings::bestFitMinSize));
        add("bestFitMaxSize", TextSetting<Text>(&TextSettings::bestFitMaxSize));
        add("lineSpacing", TextSetting<Text>(&TextSettings::lineSpacing));
        add("letterSpacing", TextSetting<Text>(&TextSettings::letterSpacing));
    }

    // "interactable" is the widget's own flag and not IsInteractable(), so a CanvasGroup that
    // blocks the widget at the moment of writing does not end up in the template as a disabled
    // widget.
    RegisterComponent<Selectable>("Selectable")
        .Property("interactable", &Selectable::Interactable, &Selectable::SetInteractable)
        .Property("transition", &Selectable::GetTransition, &Selectable::SetTransition)
        .Property("colors", &Selectable::Colors, &Selectable::SetColors)
        .Property("pressedScale", &Selectable::PressedScale, &Selectable::SetPressedScale)
        .Property("targetGraphic", [](const Selectable& s) { return HandleOf(s.TargetGraphic()); },
                  [](Selectable& s, Handle<Graphic> graphic) { s.SetTargetGraphic(graphic.Get()); });
    // Adds no keys of its own; what a template can set on a Button comes from Selectable.
    RegisterComponent<Button>("Button").Base<Selectable>();
    RegisterComponent<ToggleGroup>("ToggleGroup")
        .Property("allowSwitchOff", &ToggleGroup::AllowSwitchOff, &ToggleGroup::SetAllowSwitchOff);
    // "isOn" uses the silent setter, so reading a template does not raise onValueChanged through
    // this key. "group" only stores the handle while the toggle is not enabled; OnEnable then
    // registers it, and Start silently switches the group's others off if it is on.
    RegisterComponent<Toggle>("Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::IsOn, &Toggle::SetIsOnWithoutNotify)
        .Property("graphic", [](const Toggle& t) { return HandleOf(t.GetGraphic()); },
                  [](Toggle& t, Handle<Graphic> graphic) { t.SetGraphic(graphic.Get()); })
        .Property("group", [](const Toggle& t) { return HandleOf(t.Group()); },
                  [](Toggle& t, Handle<ToggleGroup> group) { t.SetGroup(group.Get()); });
    // "text" also goes through the setter without notification, so filling a field from a template
    // is not reported as an edit. The text component and the placeholder are separate components,
    // referred to by handles.
    RegisterComponent<InputField>("InputField")
        .Base<Selectable>()
        .Property("characterLimit", &InputField::CharacterLimit, &InputField::SetCharacterLimit)
        .Property("contentType", &InputField::GetContentType, &InputField::SetContentType)
        .Property("text", &InputField::GetText, [](InputField& f, const std::string& text) { f.SetTextWithoutNotify(text); })
        .Property("textComponent", [](const InputField& f) { return HandleOf(f.TextComponent()); },
                  [](InputField& f, Handle<Text> text) { f.SetTextComponent(text.Get()); })
        .Property("placeholder", [](const InputField& f) { return HandleOf(f.Placeholder()); },
                  [](InputField& f, Handle<Graphic> placeholder) { f.SetPlaceholder(placeholder.Get()); });
    // When the viewport is the component's own node, the getter gives an empty handle, so the
    // template holds no reference from the node to itself. Reading that back passes null to
    // SetViewport.
    RegisterComponent<ScrollRect>("ScrollRect")
        .Property("content", [](const ScrollRect& s) { return Handle<Node>(s.Content()); },
                  [](ScrollRect& s, Handle<Node> node) { s.SetContent(node.Get()); })
        .Property("viewport", [](const ScrollRect& s) { return Handle<Node>(s.Viewport() == &s.GetNode() ? nullptr : s.Viewport()); },
                  [](ScrollRect& s, Handle<Node> node) { s.SetViewport(node.Get()); })
        .Property("horizontal", &ScrollRect::Horizontal, &ScrollRect::SetHorizontal)
        .Property("vertical", &ScrollRect::Vertical, &ScrollRect::SetVertical)
        .Property("movementType", &ScrollRect::GetMovementType, &ScrollRect::SetMovementType)
        .Property("elasticity", &ScrollRect::Elasticity, &ScrollRect::SetElasticity)
        .Property("inertia", &ScrollRect::Inertia, &ScrollRect::SetInertia)
        .Property("decelerationRate", &ScrollRect::DecelerationRate, &ScrollRect::SetDecelerationRate)
        .Property("scrollSensitivity", &ScrollRect::ScrollSensitivity, &ScrollRect::SetScrollSensitivity);

    RegisterComponent<LayoutElement>("LayoutElement")
        .Property("ignoreLayout", &LayoutElement::IgnoreLayout, &LayoutElement::SetIgnoreLayout)
        .Property("preferredWidth", &LayoutElement::PreferredWidth, &LayoutElement::SetPreferredWidth)
        .Property("preferredHeight", &LayoutElement::PreferredHeight, &LayoutElement::SetPreferredHeight);
    RegisterComponent<LayoutGroup>("LayoutGroup")
        .Property("padding", &LayoutGroup::Padding, &LayoutGroup::SetPadding)
        .Property("childAlignment", &LayoutGroup::ChildAlignment, &LayoutGroup::SetChildAlignment);
    // Padding and child alignment come from LayoutGroup; only the spacing and the control and
    // expand flags are added here.
    RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Property("spacing", &VerticalLayoutGroup::Spacing, &VerticalLayoutGroup::SetSpacing)
        .Property("childControlWidth", &VerticalLayoutGroup::ChildControlWidth, &VerticalLayoutGroup::SetChildControlWidth)
        .Property("childControlHeight", &VerticalLayoutGroup::ChildControlHeight, &VerticalLayoutGroup::SetChildControlHeight)
        .Property("childForceExpandWidth", &VerticalLayoutGroup::ChildForceExpandWidth, &VerticalLayoutGroup::SetChildForceExpandWidth)
        .Property("childForceExpandHeight", &VerticalLayoutGroup::ChildForceExpandHeight, &VerticalLayoutGroup::SetChildForceExpandHeight);
    RegisterComponent<ContentSizeFitter>("ContentSizeFitter")
        .Property("horizontalFit", &ContentSizeFitter::HorizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Property("verticalFit", &ContentSizeFitter::VerticalFit, &ContentSizeFitter::SetVerticalFit);

    {
        using P = ParticleSystem;
        // Follows the pattern of Text: the component's own properties are chained first, then the
        // fields of its settings struct are added through the kept reference.
        auto& particles = RegisterComponent<P>("ParticleSystem")
                              .Property("sprite", &P::GetSprite, &P::SetSprite)
                              .Property("sortingLayerName", &P::SortingLayerName, &P::SetSortingLayerName)
                              .Property("sortingOrder", &P::SortingOrder, &P::SetSortingOrder);
        const auto add = [&particles](const char* name, auto pair) { particles.Property(name, pair.first, pair.second); };
        // P is given explicitly because the member pointer names only ParticleSettings, from which
        // the component type cannot be deduced. The field type still is, so numbers, flags,
        // colours and enums all use the same call.
        add("duration", Setting<P>(&ParticleSettings::duration));
        add("looping", Setting<P>(&ParticleSettings::looping));
        add("playOnAwake", Setting<P>(&ParticleSettings::playOnAwake));
        add("maxParticles", Setting<P>(&ParticleSettings::maxParticles));
        add("startLifetime", Setting<P>(&ParticleSettings::startLifetime));
        add("startSpeed", Setting<P>(&ParticleSettings::startSpeed));
        add("startSize", Setting<P>(&ParticleSettings::startSize));
        add("startColor", Setting<P>(&ParticleSettings::startColor));
        add("randomStartColor", Setting<P>(&ParticleSettings::randomStartColor));
        add("startColor2", Setting<P>(&ParticleSettings::startColor2));
        add("gravity", Setting<P>(&ParticleSettings::gravity));
        add("rateOverTime", Setting<P>(&ParticleSettings::rateOverTime));
        add("bursts", Setting<P>(&ParticleSettings::bursts));
        add("shape", Setting<P>(&ParticleSettings::shape));
        add("angle", Setting<P>(&ParticleSettings::angle));
        add("radius", Setting<P>(&ParticleSettings::radius));
        add("sizeOverLifetimeStart", Setting<P>(&ParticleSettings::sizeOverLifetimeStart));
        add("sizeOverLifetimeEnd", Setting<P>(&ParticleSettings::sizeOverLifetimeEnd));
        add("alphaOverLifetimeStart", Setting<P>(&ParticleSettings::alphaOverLifetimeStart));
        add("alphaOverLifetimeEnd", Setting<P>(&ParticleSettings::alphaOverLifetimeEnd));
    }
}

// Registered during static start-up too, so templates built before any UI code runs find the types.
[[maybe_unused]] const bool kRegisteredAtStart = (RegisterUiComponents(), true);

}  // namespace

// Can be called repeatedly and from static initialisers in other files: the flag is initialised
// with a constant, so it is valid before any dynamic initialisation has run. If such a call comes
// first, the initialiser above finds the work already done.
void RegisterUiComponents() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call during registration returns at once instead of
    // registering everything twice.
    done = true;
    RegisterAll();
}

}  // namespace engine
