/*
 * Checks the component that keeps a Text in step with the chosen language, together with a
 * forwarder that hands ids to it and a component that widens letter spacing. SetUp loads the table
 * before a label is made, because a label looks its id up on waking. From then on ChangeLanguage
 * sends a bus message, and a listening label with an id looks its text up again without a frame
 * being stepped. The last test builds the same components from a JSON template.
 */
#include "lang/LocalizedText.h"

#include "launch/LaunchTestSupport.h"
#include "config/SaveFileStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/template/Instantiate.h"
#include "engine/ui/Text.h"
#include "lang/LangProxy.h"
#include "bus/Message.h"
#include "bus/MsgType.h"

#include <gtest/gtest.h>

namespace {

using namespace launch_test;

class LocalizedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Paths::SetOverride(folder.path);
        SaveFileStore::Instance().Init();
        LangProxy::ResetForTests();
        LangProxy::Instance().SetDeviceLanguageSource([] { return std::string("ENGLISH"); });
        LangProxy::Instance().ChooseLanguage();
        ASSERT_TRUE(LangProxy::Instance().LoadText(Packed(kTable)));
    }
    void TearDown() override {
        LangProxy::ResetForTests();
        engine::Paths::SetOverride({});
    }
    // A node with a Text and, when `id` is given, a LocalizedText that has it before it wakes.
    std::pair<engine::Text*, LocalizedText*> MakeLabel(const std::string& id) {
        engine::Node* node = engine_.CreateNode("label");
        // While the node is inactive the component does not wake, so _textID can be written
        // directly first; activating the node then shows it. The Text is added before
        // LocalizedText so that it is there to be found.
        node->SetActive(false);
        engine::Text* text = node->AddComponent<engine::Text>("as authored");
        LocalizedText* localized = node->AddComponent<LocalizedText>();
        localized->_textID = id;
        node->SetActive(true);
        return {text, localized};
    }

    TempFolder folder;
    engine::Engine engine_;
};

TEST_F(LocalizedTextTest, ShowsItsKeyWhenCreatedAndAgainWhenTheLanguageChanges) {
    auto [text, localized] = MakeLabel("LB_GAME_TIP");
    auto [other, unset] = MakeLabel("");
    EXPECT_EQ(text->GetText(), "Tap matching neighbours");
    EXPECT_EQ(other->GetText(), "as authored");  // nothing to show yet
    EXPECT_EQ(localized->Label(), text);

    LangProxy::Instance().ChangeLanguage("CHINESE");
    EXPECT_EQ(text->GetText(), "点击相同数字");
    EXPECT_EQ(other->GetText(), "as authored");  // no id: a change leaves the label alone
}

TEST_F(LocalizedTextTest, SettingAnIdStoresItAndSetupShowsWithoutStoring) {
    auto [text, localized] = MakeLabel("LB_GAME_TIP");
    // This call leaves both the stored id and the shown text as they were.
    localized->SetTextID("");
    EXPECT_EQ(localized->TextID(), "LB_GAME_TIP");
    EXPECT_EQ(text->GetText(), "Tap matching neighbours");

    localized->SetupTextID("网络异常");
    EXPECT_EQ(text->GetText(), "Network error");
    EXPECT_EQ(localized->TextID(), "LB_GAME_TIP");
    LangProxy::Instance().ChangeLanguage("CHINESE");
    EXPECT_EQ(text->GetText(), "点击相同数字");  // the stored id comes back

    localized->SetTextID("LB_BATTLE_NOTIFY");
    localized->replaces = {{"name", "Ann"}, {"value", "2.00元"}};
    // Assigning `replaces` is a plain field write, so the label needs Refresh to show the new
    // values.
    localized->Refresh();
    EXPECT_EQ(text->GetText(), "Ann抢走了2.00元");
}

TEST_F(LocalizedTextTest, ADestroyedTextStopsListening) {
    // Counted relative to the start, as the bus is shared by the whole process.
    const std::size_t before = UI::Message::ListenerCount(UI::MsgType::CHANGE_LANGUAGE);
    auto [text, localized] = MakeLabel("LB_GAME_TIP");
    EXPECT_EQ(UI::Message::ListenerCount(UI::MsgType::CHANGE_LANGUAGE), before + 1);
    engine::Destroy(&localized->GetNode());
    // The count is checked after a step, in which the destroyed node is cleaned up; `text` and
    // `localized` must not be used from here on.
    engine_.Step(1.0f / 30);
    EXPECT_EQ(UI::Message::ListenerCount(UI::MsgType::CHANGE_LANGUAGE), before);
    LangProxy::Instance().ChangeLanguage("CHINESE");  // nothing left to call
}

TEST_F(LocalizedTextTest, WithoutATextNothingBreaks) {
    engine::Node* node = engine_.CreateNode("no text");
    LocalizedText* localized = node->AddComponent<LocalizedText>();
    // With no Text beside the component, both the id change and the later message have no label to
    // write to.
    localized->SetTextID("LB_GAME_TIP");
    EXPECT_EQ(localized->Label(), nullptr);
    LangProxy::Instance().ChangeLanguage("CHINESE");
}

TEST_F(LocalizedTextTest, SetLocalizedTextForwardsToItsText) {
    auto [text, localized] = MakeLabel("");
    SetLocalizedText* setter = engine_.CreateNode("setter")->AddComponent<SetLocalizedText>();
    setter->SetupTextID("LB_GAME_TIP");  // holds nothing yet
    setter->text = engine::Handle<LocalizedText>(localized);
    setter->SetupTextID("LB_GAME_TIP");
    // Unlike LocalizedText::SetupTextID, the forwarder's method of the same name leaves the id
    // stored.
    EXPECT_EQ(localized->TextID(), "LB_GAME_TIP");
    EXPECT_EQ(text->GetText(), "Tap matching neighbours");
}

TEST_F(LocalizedTextTest, TextSpacingAddsItsSpacingOnlyWhileEnabled) {
    engine::Node* node = engine_.CreateNode("spaced");
    engine::Text* text = node->AddComponent<engine::Text>("abc");
    text->SetLetterSpacing(2.0f);
    TextSpacing* spacing = node->AddComponent<TextSpacing>();
    EXPECT_FLOAT_EQ(spacing->TextSpacingValue(), 1.0f);
    EXPECT_FLOAT_EQ(text->LetterSpacing(), 3.0f);
    // A new value replaces the earlier addition instead of stacking on it: 2 + 4 = 6, not 3 + 4 =
    // 7. Disabling brings back the Text's own 2, and the 5 set meanwhile counts only once enabled
    // again: 2 + 5 = 7.
    spacing->SetTextSpacing(4.0f);
    EXPECT_FLOAT_EQ(text->LetterSpacing(), 6.0f);
    spacing->SetEnabled(false);
    EXPECT_FLOAT_EQ(text->LetterSpacing(), 2.0f);
    spacing->SetTextSpacing(5.0f);
    EXPECT_FLOAT_EQ(text->LetterSpacing(), 2.0f);
    spacing->SetEnabled(true);
    EXPECT_FLOAT_EQ(text->LetterSpacing(), 7.0f);
}

TEST_F(LocalizedTextTest, TemplatesSetTheKeyAndPlaceholders) {
    // Registration comes before Instantiate because the template names its components by type
    // string.
    RegisterLocalizedTextComponents();
    RegisterLocalizedTextComponents();  // a second call changes nothing
    auto templ = engine::Template::FromJson(nlohmann::json::parse(R"({
        "name": "Best",
        "components": [
          {"type": "LocalizedText", "_textID": "LB_BATTLE_NOTIFY", "replaces": {"name": "Bo", "value": "1元"}},
          {"type": "TextSpacing", "_textSpacing": 3},
          {"type": "SetLocalizedText", "text": ""}
        ]})"));
    engine::Node* node = engine::Instantiate(templ);
    ASSERT_NE(node, nullptr);
    LocalizedText* localized = node->GetComponent<LocalizedText>();
    ASSERT_NE(localized, nullptr);
    EXPECT_EQ(localized->TextID(), "LB_BATTLE_NOTIFY");
    EXPECT_EQ(localized->replaces.at("name"), "Bo");
    EXPECT_FLOAT_EQ(node->GetComponent<TextSpacing>()->TextSpacingValue(), 3.0f);
    // The handle is filled during instantiation and points to the LocalizedText on the same node.
    EXPECT_EQ(node->GetComponent<SetLocalizedText>()->text.Get(), localized);

    // The Text an author puts beside it shows the key's text.
    engine::Text* text = node->AddComponent<engine::Text>();
    // The node was built without a Text, so Refresh has to find the one added since.
    localized->Refresh();
    EXPECT_EQ(text->GetText(), "Bo took 1元");
}

}  // namespace
