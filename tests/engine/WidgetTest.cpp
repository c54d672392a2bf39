// Widgets driven the way a player drives them: injected taps, drags, keys and typed text.
#include "engine/core/Engine.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Runs an engine with one canvas whose reference resolution equals the screen size, so the scale
// is 1 and canvas units are screen pixels. Tests queue input through Events() and then call
// Frame(), which makes the widgets react, before they check anything.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiSystem::Of(engine_).SetScreenSize({1080, 1920});
        canvas_ = engine_.CreateNode("Canvas");
        canvas_->AddComponent<Canvas>();
        canvas_->AddComponent<CanvasScaler>()->SetReferenceResolution({1080, 1920});
        canvas_->AddComponent<GraphicRaycaster>();
    }
    // A node placed by its lower-left corner in its parent (canvas units), with an image to be hit.
    static Node* Place(Node* parent, const std::string& name, Rect r) {
        Node* node = parent->CreateChild(name);
        RectTransform& t = node->Transform();
        // With the pivot in the lower-left corner too, WorldPosition gives that corner, and tests
        // add half the size to it to reach the middle.
        t.anchorMin = t.anchorMax = t.pivot = {0, 0};
        t.anchoredPosition = {r.x, r.y};
        t.sizeDelta = {r.width, r.height};
        node->AddComponent<Image>();
        return node;
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine_.Step(1.0f / 60.0f);
    }
    EventSystem& Events() { return EventSystem::Of(engine_); }

    Engine engine_;
    Node* canvas_ = nullptr;
};

TEST_F(WidgetTest, ButtonClicksOnlyWhileInteractable) {
    Node* node = Place(canvas_, "Start", {100, 100, 300, 120});
    auto* button = node->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });

    Events().InjectTapOnNode(*node);
    // One frame is enough for a whole tap, press and release together.
    Frame();
    EXPECT_EQ(clicks, 1);

    button->SetInteractable(false);
    Events().InjectTapOnNode(*node);
    Frame();
    EXPECT_EQ(clicks, 1);
    // Press() obeys the same interactable state as a tap: it returns false here, and the count is
    // still 1 at the next check. Further down it returns true and raises the click at once,
    // without a frame.
    EXPECT_FALSE(button->Press());

    button->SetInteractable(true);
    auto* group = canvas_->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Events().InjectTapOnNode(*node);
    Frame();
    EXPECT_EQ(clicks, 1) << "a non-interactable group above disables the button";
    group->SetInteractable(true);
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, ButtonTintsWhilePressedAndReleasesOffTheButtonWithoutClick) {
    Node* node = Place(canvas_, "Start", {100, 100, 300, 120});
    auto* button = node->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    Graphic* image = node->GetComponent<Image>();
    // The corner is at (100, 100), so adding half of 300 × 120 gives (250, 160).
    const Vector2 centre = RectLayout::WorldPosition(*node) + Vector2{150, 60};

    // Only the press is sent, so the button is still held when the frame ends and the pressed tint
    // can be read.
    Events().InjectPointer(PointerAction::Down, centre);
    Frame();
    EXPECT_EQ(image->Tint(), button->Colors().pressedColor);
    // The button spans x 100 to 400 and y 100 to 220, so this point is well outside it. The
    // pointer has to leave before the release, or the release would count as a click.
    Events().InjectPointer(PointerAction::Move, {900, 1800});
    Events().InjectPointer(PointerAction::Up, {900, 1800});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(image->Tint(), button->Colors().normalColor);
}

TEST_F(WidgetTest, TogglesInAGroupAreExclusiveAndOneStaysOn) {
    auto* group = canvas_->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<Graphic*> marks;
    std::string changes;
    for (int i = 0; i < 3; ++i) {
        Node* node = Place(canvas_, "Page" + std::to_string(i), {100.0f + 200.0f * static_cast<float>(i), 100, 150, 150});
        Node* mark = Place(node, "Mark", {25, 25, 100, 100});
        auto* toggle = node->AddComponent<Toggle>();
        toggle->SetGraphic(mark->GetComponent<Image>());
        toggle->SetGroup(group);
        // Each change adds the toggle's index and its new state, so the string records order as
        // well as direction. The index is captured by value because the callback runs after the
        // loop has moved on.
        toggle->onValueChanged.Subscribe([&changes, i](bool on) { changes += std::to_string(i) + (on ? "+" : "-"); });
        toggles.push_back(toggle);
        marks.push_back(mark->GetComponent<Image>());
    }
    Frame();  // the group starts: one must be on
    EXPECT_TRUE(toggles[0]->IsOn());
    EXPECT_TRUE(marks[0]->Enabled());
    EXPECT_FALSE(marks[1]->Enabled());

    // Emptied so that the next check sees only what the tap changes.
    changes.clear();
    Events().InjectTapOnNode(toggles[2]->GetNode());
    Frame();
    // The group switches the old toggle off before the new one reports on, and each of the two
    // reports exactly once.
    EXPECT_EQ(changes, "0-2+");
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(marks[2]->Enabled());
    EXPECT_FALSE(marks[0]->Enabled());

    changes.clear();
    Events().InjectTapOnNode(toggles[2]->GetNode());  // the one that is on: stays on
    Frame();
    EXPECT_EQ(changes, "");
    EXPECT_TRUE(toggles[2]->IsOn());

    // The same tap that was ignored a moment ago now turns toggle 2 off, and the group may be left
    // with none on.
    group->SetAllowSwitchOff(true);
    Events().InjectTapOnNode(toggles[2]->GetNode());
    Frame();
    EXPECT_EQ(changes, "2-");
    EXPECT_FALSE(group->AnyTogglesOn());
}

// Adds a text field with its label and placeholder, and a second node to tap when the focus should
// leave. What the field reports is kept in values_ and ended_ in order of arrival, so tests can
// compare the whole sequence of callbacks and not just the final text.
class InputFieldTest : public WidgetTest {
protected:
    void SetUp() override {
        // The base set-up goes first because it creates the canvas that the nodes below are placed
        // on.
        WidgetTest::SetUp();
        Node* node = Place(canvas_, "Name", {100, 1000, 800, 120});
        Node* label = node->CreateChild("Text");
        text_ = label->AddComponent<Text>();
        Node* hint = node->CreateChild("Placeholder");
        placeholder_ = hint->AddComponent<Text>("请输入姓名");
        // The field shares its node with the image from Place, which gives taps something to hit.
        // The label and the placeholder are child nodes that it knows only through the two setters
        // below.
        field_ = node->AddComponent<InputField>();
        field_->SetTextComponent(text_);
        field_->SetPlaceholder(placeholder_);
        field_->onValueChanged.Subscribe([this](const std::string& text) { values_.push_back(text); });
        field_->onEndEdit.Subscribe([this](const std::string& text) { ended_.push_back(text); });
        other_ = Place(canvas_, "Elsewhere", {100, 100, 200, 200});
    }
    // Focuses as a player would, by tapping, so it leaves a field that is not interactable without
    // focus.
    void Focus() {
        Events().InjectTapOnNode(field_->GetNode());
        Frame();
    }
    void Type(const std::string& text) {
        Events().InjectText(text);
        Frame();
    }
    void Backspace() {
        Events().InjectKey(SDLK_BACKSPACE);
        // An injected key is down in one frame and released in the next. Running both frames makes
        // a following call a new press.
        Frame(2);
    }
    Text* text_ = nullptr;
    Text* placeholder_ = nullptr;
    InputField* field_ = nullptr;
    Node* other_ = nullptr;
    std::vector<std::string> values_;
    std::vector<std::string> ended_;
};

TEST_F(InputFieldTest, TypesUtf8AndBackspaceRemovesWholeCharacters) {
    EXPECT_TRUE(placeholder_->Enabled());
    // Nothing has been tapped yet, so this text has no field to go to.
    Type("ignored");
    EXPECT_EQ(field_->GetText(), "") << "typing reaches only a focused field";

    Focus();
    EXPECT_TRUE(field_->IsFocused());
    Type("张三");
    Type("ab");
    EXPECT_EQ(field_->GetText(), "张三ab");
    EXPECT_FALSE(placeholder_->Enabled());
    // rfind with position 0 matches only at the start, so this is a prefix test that allows a
    // caret after the text.
    EXPECT_EQ(text_->GetText().rfind("张三ab", 0), 0u) << "the text shows what was typed (and the caret)";

    Backspace();
    Backspace();
    EXPECT_EQ(field_->GetText(), "张三");
    // The character removed here is three bytes long in UTF-8; dropping a single byte would leave
    // an invalid string.
    Backspace();
    EXPECT_EQ(field_->GetText(), "张") << "a Chinese character goes whole, not byte by byte";
    Backspace();
    Backspace();  // on an empty field: nothing, no error
    EXPECT_EQ(field_->GetText(), "");
    EXPECT_TRUE(placeholder_->Enabled());
    // Two entries come from typing and four from deleting. The fifth Backspace found the field
    // empty and so added no entry.
    EXPECT_EQ(values_, (std::vector<std::string>{"张三", "张三ab", "张三a", "张三", "张", ""}));

    // A tap elsewhere ends the edit.
    Type("李");
    Events().InjectTapOnNode(*other_);
    Frame();
    EXPECT_FALSE(field_->IsFocused());
    // The end of the edit is reported once, with the final text.
    EXPECT_EQ(ended_, (std::vector<std::string>{"李"}));
    EXPECT_EQ(text_->GetText(), "李") << "no caret once the edit ends";
}

TEST_F(InputFieldTest, LimitAndContentTypeFilterWhatIsTyped) {
    // A limit of 0 means no limit, as the rows with longer results show.
    struct Case {
        const char* name;
        ContentType type;
        int limit;
        const char* typed;
        const char* expected;
    };
    // The limit counts characters, not bytes: five characters of three bytes each are cut to three
    // characters. For integers a minus is kept only at the front, so "-12a3-4" loses the letter
    // and the second minus. The last literal is split in two because "\x01c" would be read as one
    // longer hex escape that swallows the c.
    const Case cases[] = {
        {"limit counts characters", ContentType::Standard, 3, "支付宝账号", "支付宝"},
        {"integers", ContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
        {"phone numbers", ContentType::PhoneNumber, 0, "+86 138-0000x", "+86 138-0000"},
        {"no control characters", ContentType::Standard, 0, "a\tb\x01" "c", "abc"},
    };
    // One tap serves all cases, since changing the text, type or limit from code does not end the
    // edit.
    Focus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so that the previous case's text neither uses up the new limit nor shows
        // in the result.
        field_->SetText("");
        field_->SetContentType(c.type);
        field_->SetCharacterLimit(c.limit);
        Type(c.typed);
        EXPECT_EQ(field_->GetText(), c.expected);
    }
}

TEST_F(InputFieldTest, NotInteractableNeitherFocusesNorTypes) {
    field_->SetText("138");
    field_->SetInteractable(false);
    Focus();
    EXPECT_FALSE(field_->IsFocused());
    Type("9");
    Backspace();
    // Had either key press got through, the text would be "1389" or "13".
    EXPECT_EQ(field_->GetText(), "138");
    // Locked while focused: the edit ends.
    field_->SetInteractable(true);
    Focus();
    ASSERT_TRUE(field_->IsFocused());
    field_->SetInteractable(false);
    // The lost focus is checked after a frame, in which the field can notice that it was locked.
    Frame();
    EXPECT_FALSE(field_->IsFocused());
}

// Builds a clamped list and records the index of each clicked row in clicked_. The content is 20 +
// 10 × 100 + 9 × 10 = 1110 high in a 500-high view, which leaves a scroll range of 610. The limits
// in the tests below follow from that number, so changing the rows, spacing, padding or view
// height means working them out again.
class ScrollListTest : public WidgetTest {
protected:
    // A 500-high viewport over a content of ten 100-high rows, 10 apart, 20 of top padding.
    void SetUp() override {
        WidgetTest::SetUp();
        view_ = Place(canvas_, "History", {100, 500, 800, 500});
        view_->AddComponent<RectMask2D>();
        scroll_ = view_->AddComponent<ScrollRect>();
        // Clamping and no inertia make the content stop exactly where the drag or the limit puts
        // it, so positions can be checked without waiting for it to settle.
        scroll_->SetMovementType(MovementType::Clamped);
        scroll_->SetInertia(false);
        content_ = view_->CreateChild("Content");
        RectTransform& c = content_->Transform();
        // The content spans the view's width and hangs from its top edge. With the pivot at the
        // top as well, anchoredPosition.y is the distance scrolled: 0 at the top, 610 at the end.
        c.anchorMin = {0, 1};
        c.anchorMax = {1, 1};
        c.pivot = {0.5f, 1};
        c.sizeDelta = {0, 0};
        auto* layout = content_->AddComponent<VerticalLayoutGroup>();
        layout->SetSpacing(10);
        layout->SetPadding({0, 0, 20, 0});
        // Rows keep their own height of 100. Their width is still set by the layout, which is why
        // rows created 100 wide end up 800 wide.
        layout->SetChildControlHeight(false);
        // The height given in sizeDelta is only a start; the fitter replaces it with the height
        // the rows need.
        content_->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
        scroll_->SetContent(content_);
        for (int i = 0; i < 10; ++i) {
            Node* row = Place(content_, "Row" + std::to_string(i), {0, 0, 100, 100});
            row->AddComponent<Button>()->onClick.Subscribe([this, i] { clicked_.push_back(i); });
        }
        // Runs the layout once, so that rows have their places before a test taps or measures
        // them.
        Frame();
    }
    Node* view_ = nullptr;
    Node* content_ = nullptr;
    ScrollRect* scroll_ = nullptr;
    std::vector<int> clicked_;
};

TEST_F(ScrollListTest, RowsStackFromTheTopAndTheContentFitsThem) {
    EXPECT_FLOAT_EQ(RectLayout::Size(*content_).y, 20 + 10 * 100 + 9 * 10);
    for (int i = 0; i < 10; ++i) {
        const Node* row = content_->GetChild(static_cast<std::size_t>(i));
        SCOPED_TRACE(row->Name());
        const Rect r = RectLayout::ScreenRectTopLeft(*row);
        // The view's top is at 1920 - 1000 = 920 from the screen's top.
        EXPECT_FLOAT_EQ(r.y, 920 + 20 + 110 * static_cast<float>(i));
        EXPECT_FLOAT_EQ(r.height, 100);
        EXPECT_FLOAT_EQ(r.width, 800) << "rows take the list's width";
        EXPECT_FLOAT_EQ(r.x, 100);
    }
    // A row added later is placed in the same frame.
    Place(content_, "Row10", {0, 0, 100, 100});
    // Calls the layout directly instead of stepping a frame, so the new row can be measured at
    // once.
    UiSystem::Of(engine_).RunLayout();
    EXPECT_FLOAT_EQ(RectLayout::ScreenRectTopLeft(*content_->GetChild(10)).y, 920 + 20 + 1100);
}

// Drag and wheel points count y down from the top of the screen, unlike the world positions used
// for pointer events and raycasts. Here 1100 is 820 from the bottom, inside row 1, which spans 770
// to 870.
TEST_F(ScrollListTest, DragScrollsWithinBoundsAndDoesNotClickTheRowItStartedOn) {
    // Drag up by 300 from row 1: the content follows the finger.
    Events().InjectDrag({500, 1100}, {500, 800}, 6);
    // More frames than the 6 given to the drag, so the release has been handled before the checks.
    Frame(8);
    EXPECT_NEAR(content_->Transform().anchoredPosition.y, 300, 0.5f);
    EXPECT_TRUE(clicked_.empty()) << "a drag is not a click";
    // The normalised position is 1 at the top and 0 at the bottom; after 300 of 610 it is about
    // 0.508.
    EXPECT_NEAR(scroll_->VerticalNormalizedPosition(), 1.0f - 300.0f / 610.0f, 1e-3f);

    // Far past the end: clamped at content height - view height.
    Events().InjectDrag({500, 1300}, {500, 100}, 6);
    Frame(8);
    // The second drag asks for 1200 more, which would give 1500 without the clamp.
    EXPECT_NEAR(content_->Transform().anchoredPosition.y, 610, 0.5f);
    EXPECT_NEAR(scroll_->VerticalNormalizedPosition(), 0.0f, 1e-3f);

    // The last row is in view now and takes a tap; rows scrolled out of the mask do not.
    Events().InjectTapOnNode(*content_->GetChild(9));
    // With 610 scrolled away, row 9 fills the lowest 100 units of the view.
    Frame();
    EXPECT_EQ(clicked_, (std::vector<int>{9}));
    // Row 0 still exists above the view, but the mask cuts it off, and nothing else lies at that
    // point to be hit.
    EXPECT_EQ(EventSystem::Of(engine_).Raycast(RectLayout::WorldPosition(*content_->GetChild(0)) + Vector2{50, 50}), nullptr);

    scroll_->SetVerticalNormalizedPosition(1.0f);
    // Setting the position from code moves the content immediately, without a frame.
    EXPECT_NEAR(content_->Transform().anchoredPosition.y, 0, 0.5f);
}

TEST_F(ScrollListTest, TheWheelScrollsTheListUnderThePointerWithinBounds) {
    // Read from the widget so that the test follows its default. The checks need 3 steps to stay
    // within 610 and 50 steps to reach it, so a step between 12.2 and about 203.
    const float step = scroll_->ScrollSensitivity();
    // Turned towards the player: the content moves up, showing what is below.
    Events().InjectWheel({500, 1100}, {0, -3});
    Frame(2);
    EXPECT_NEAR(content_->Transform().anchoredPosition.y, 3 * step, 0.5f);
    // Away from the player, far past the top: clamped there.
    Events().InjectWheel({500, 1100}, {0, 20});
    Frame(2);
    EXPECT_NEAR(content_->Transform().anchoredPosition.y, 0, 0.5f);
    // Past the bottom: clamped at content height - view height.
    Events().InjectWheel({500, 1100}, {0, -50});
    Frame(2);
    EXPECT_NEAR(content_->Transform().anchoredPosition.y, 610, 0.5f);
    // Outside the list the wheel moves nothing.
    Events().InjectWheel({500, 300}, {0, 5});
    Frame(2);
    // The list starts this part at its bottom end, where a positive turn could move it back up, so
    // an unchanged 610 shows that the wheel was ignored. The point is 300 from the top, while the
    // view begins at 920.
    EXPECT_NEAR(content_->Transform().anchoredPosition.y, 610, 0.5f);
    EXPECT_TRUE(clicked_.empty());
}

TEST_F(WidgetTest, KeysAreDownForTheFrameTheyWentDown) {
    Input& keys = Input::Of(engine_);
    Events().InjectKey(SDLK_ESCAPE);
    bool backInFrame = false;
    // The key is read inside the frame, in the Update phase, and the result is kept with an or, so
    // later frames cannot clear it. The hook stays installed and refers to local variables, so
    // frames may only run while this test is in scope.
    engine_.AddFrameHook(FramePhase::Update, [&] { backInFrame = backInFrame || keys.BackKeyDown(); });
    Frame();
    EXPECT_TRUE(backInFrame);
    // The key still counts as held between frames, until the release is handled.
    EXPECT_TRUE(keys.GetKey(SDLK_ESCAPE));
    Frame();  // released in the next frame
    EXPECT_FALSE(keys.BackKeyDown());
    EXPECT_TRUE(keys.GetKeyUp(SDLK_ESCAPE));
    EXPECT_FALSE(keys.GetKey(SDLK_ESCAPE));
    // The released state also lasts a single frame, so one more frame clears it.
    Frame();
    EXPECT_FALSE(keys.GetKeyUp(SDLK_ESCAPE));
}

}  // namespace
