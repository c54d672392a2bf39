/*
 * Checks the number roll-up tweens and the rectangle helpers of UIExtension. A tween writes to its
 * label, or hands its text to a callback, as the host advances, so the tests start several at once
 * and look at them after chosen times. The rectangle helpers act at once on a bare RectTransform
 * and need no frames.
 */
#include "UiTestSupport.h"

#include "engine/ui/Text.h"
#include "ui/UIExtension.h"

#include <string>
#include <vector>

namespace {

using UI::UIExtension;

class UIExtensionTest : public uitest::HeadlessTest {
protected:
    engine::Text* MakeText() { return Engine().CreateNode("Label")->AddComponent<engine::Text>("?"); }
};

TEST_F(UIExtensionTest, NumbersRollUpOnTextsAndEndOnTheTarget) {
    engine::Text* plain = MakeText();
    engine::Text* quick = MakeText();
    engine::Text* formatted = MakeText();
    // Declared before the tweens because the callback keeps a reference to it and runs in later
    // frames.
    std::vector<std::string> handed;
    UIExtension::DoIntValueTween(plain, 0, 100);
    UIExtension::DoIntValueTween(quick, 0, 10, 0.25f);
    UIExtension::DoIntValueTween(formatted, 5, 50, 0.5f, "{0}分");
    UIExtension::DoIntValueTween(plain, 7, 9, [&](const std::string& value) { handed.push_back(value); });
    // At 0.3 s the 0.25 s roll is over while the default one-second roll is still going; the next
    // step brings the total to 1.1 s, past the end of all four.
    Host().RunFor(0.3);
    EXPECT_EQ(quick->GetText(), "10");
    EXPECT_NE(plain->GetText(), "100") << "one second is not over";
    Host().RunFor(0.8);
    EXPECT_EQ(plain->GetText(), "100");
    EXPECT_EQ(formatted->GetText(), "50分");
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back(), "9");
    EXPECT_EQ(plain->GetText(), "100") << "handing the text on leaves the label alone";
}

TEST_F(UIExtensionTest, EqualEndsRollAtOnceAndATextGoneStopsTheRoll) {
    engine::Text* text = MakeText();
    engine::Tween same = UIExtension::DoIntValueTween(text, 42, 42);
    Frames(2);
    EXPECT_EQ(text->GetText(), "42");
    EXPECT_FALSE(same.IsActive());

    engine::Text* gone = MakeText();
    engine::Tween roll = UIExtension::DoIntValueTween(gone, 0, 100);
    // The node goes at the end of the frame, so the tween needs frames to run before it can notice
    // and stop.
    engine::Destroy(&gone->GetNode());
    Frames(2);
    EXPECT_FALSE(roll.IsActive());
}

TEST_F(UIExtensionTest, RectangleHelpers) {
    engine::RectTransform t;
    UIExtension::SetAnchoredPosition3D(t, {10, 20, 30});
    EXPECT_EQ(t.anchoredPosition, (engine::Vector2{10, 20}));
    UIExtension::SetAnchoredPosition3D_X(t, 5);
    UIExtension::SetAnchoredPosition3D_Y(t, 6);
    UIExtension::AddAnchoredPosition3D_Y(t, 4);
    EXPECT_EQ(t.anchoredPosition, (engine::Vector2{5, 10}));
    t.sizeDelta = {300, 100};
    UIExtension::SetHeight(t, 250);
    EXPECT_EQ(t.sizeDelta, (engine::Vector2{300, 250}));

    struct Case {
        int index;
        float start, height, spacing, expected;
    };
    // An item's position is start + index * (height + spacing): 10 + 3 * (170 + 20) = 580, and -50
    // + 2 * (100 + 0) = 150. Index 0 gives the start itself.
    for (const Case& c : {Case{0, 10, 170, 20, 10}, Case{3, 10, 170, 20, 580}, Case{2, -50, 100, 0, 150}})
        EXPECT_EQ(UIExtension::GetItemPosition(c.index, c.start, c.height, c.spacing), c.expected) << c.index;
    const std::vector<int> rows{1, 2, 3};
    // Index 3 is one past the last of the three rows and still gives 580, so the list's size does
    // not limit the index.
    EXPECT_EQ(UIExtension::GetItemPosition(rows, 3, 10, 170, 20), 580.0f);
}

}  // namespace
