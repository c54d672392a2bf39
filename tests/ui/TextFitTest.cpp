// Every text of every template fits its box, in English and in Chinese, on the window's default 540 × 960 and on
// the phone's 1080 × 1920: each template of the built resource folder is built on a headless host under a scaled
// canvas, each text is shown in the language (keys and plain texts through the language table; texts the game
// fills at run time with their longest realistic values) and laid out as the renderer lays it out. A text fails
// when its lines are wider or taller than its rectangle or the rectangle cuts lines, when a button's label comes
// closer than 4 % of the button's width to either end (or to the icon beside it), and when an English line wraps
// to leave one word alone.

#include "ViewTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/render/TextLayout.h"
#include "engine/resources/Resources.h"
#include "engine/template/Instantiate.h"
#include "engine/template/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "lang/LangProxy.h"
#include "lang/LocalizedText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Texts the game writes at run time, by template and node path: the longest it shows there (keys are looked up).
// A 6-digit score is the longest a player realistically reaches.
const std::map<std::string, std::map<std::string, std::vector<std::string>>>& FilledByCode() {
    static const std::map<std::string, std::map<std::string, std::vector<std::string>>> table = {
        {"View/GameView",
         {{"Scores/scoreTxt", {"999999"}},
          {"Scores/BestPill/highTxt", {"999999"}},
          {"SafeArea/tipTxt",
           {"LB_GAME_TIP", "LB_GUIDE_1", "LB_GUIDE_2", "LB_GUIDE_3", "LB_GUIDE_4", "LB_GUIDE_5", "LB_GUIDE_6",
            "LB_GUIDE_7", "LB_GUIDE_8", "LB_GUIDE_9", "LB_GUIDE_10"}},
          {"itemBtn/freeGroup/cntTxt", {"999"}}}},
        // The magnet's hint: the confirmation's default buttons.
        {"View/Dialogs/ItemUseView", {{"Panel/BtnOk/Label", {"确定"}}, {"Panel/BtnCenter/Label", {"取消"}}}},
        {"View/Dialogs/PauseView",
         {{"Panel/ScoreBox/Score/scoreTxt", {"999999"}}, {"Panel/ScoreBox/Best/scoreHightTxt", {"999999"}}}},
        {"View/GameOverView",
         {{"Panel/infoRoot/ScoreRow/scoreTxt", {"999999"}}, {"Panel/infoRoot/BestRow/hightScoreTxt", {"999999"}}}},
        // The in-game confirmation (back to the home screen) and the home screen's (quit the game).
        {"View/Dialogs/ExitAffirmView",
         {{"Panel/Ribbon/Title", {"LB_DIALOG_EXITAFFIRM_TITLE", "退出游戏"}},
          {"Panel/Content", {"LB_DIALOG_EXITAFFIRM_CONTEXT", "确定退出游戏吗？"}},
          {"Panel/BtnOk/Label", {"LB_DIALOG_EXITAFFIRM_BTN_OK", "退出游戏"}},
          {"Panel/BtnCenter/Label", {"LB_DIALOG_EXITAFFIRM_BTN_CENTER", "继续游戏"}}}},
        {"View/Dialogs/DialogView",
         {{"Panel/Ribbon/Title", {"提示", "通知"}},
          {"Panel/Content",
           {"LB_AD_VIDEO_NO_READY", "账号初始化中，请稍后", "一台手机只可绑定一个支付宝账号，绑定之后不可更改，请确认是否正确。",
            "提现账号姓名绑定后不可更改，请确认是否正确。"}},
          {"Panel/BtnOk/Label", {"确定"}},
          {"Panel/BtnCenter/Label", {"取消"}}}},
        {"View/Battle/BattleMainView",
         {{"Panel/battleGroup/battleCnt", {"今日剩余抢夺次数:{0}"}},
          {"Panel/historyGroup/historyTxt", {"今日剩余抢夺次数:{0}"}},
          {"Panel/battleGroup/btnAddCnt/addTimeTxt", {"20:00"}},
          {"Panel/battleGroup/ItemTemplate/txtName", {"Lucky_Star_8888", "夏天的风12"}},
          {"Panel/battleGroup/ItemTemplate/txtMoney", {"99999.99元"}},
          {"Panel/battleGroup/ItemTemplate/txtBtnBattle", {"抢夺成功", "抢夺失败"}},
          {"Panel/historyGroup/RecordTemplate/txtName", {"Lucky_Star_8888", "夏天的风12"}},
          {"Panel/historyGroup/RecordTemplate/txtMoney", {"-99999.99元"}},
          {"Panel/historyGroup/RecordTemplate/txtTime", {"2026-12-31 23:59:59"}},
          {"Panel/historyGroup/RecordTemplate/txtBtnBattle", {"已抢回", "抢夺失败"}}}},
        {"View/Battle/BattleHistoryView",
         {{"Panel/historyTxt", {"LB_BATTLE_SUCCESS_CNT"}},
          {"Panel/ItemTemplate/txtName", {"Lucky_Star_8888", "夏天的风12"}},
          {"Panel/ItemTemplate/txtMoney", {"+9999.99元"}},
          {"Panel/ItemTemplate/txtTime", {"2026-12-31 23:59:59"}}}},
        {"View/Battle/BattleGameView",
         {{"Panel/nameLeft", {"LB_BATTLE_SELF", "夏天的风12", "Lucky_Star_8888"}},
          {"Panel/nameRight", {"夏天的风12", "Lucky_Star_8888"}}}},
        {"View/Battle/BattleWinView", {{"Panel/Content", {"+99999.99元"}}}},
        {"View/Battle/BattleFailedView", {{"Panel/Content", {"+0.00元"}}}},
        {"View/Battle/BattleNotifyView",
         {{"Panel/Ribbon/Title", {"通知"}}, {"Panel/Content", {"LB_BATTLE_NOTIFY"}}, {"Panel/BtnOk/Label", {"确定"}}}},
        {"View/Dialogs/TipView",
         {{"Panel/Text", {"网络异常", "正在加载视频，请稍等。", "LB_AD_VIDEO_NO_READY", "LB_ITEM_NOT_NOW"}}}},
        {"Scene/GameLauncher", {{"LaunchView/Bottom/progressTxt", {"100%"}}, {"LaunchView/Bottom/contextTxt", {"加载中 ..."}}}},
        {"Prefabs/NumberedBrick", {{"Label", {"11"}}}},
    };
    return table;
}

// Placeholders the game fills, with their longest values.
// A robber's name is at most four characters and a suffix; a robbery takes at most a few yuan.
const std::map<std::string, std::string> kReplaces = {{"score", "999999"}, {"name", "夏天的风12"}, {"value", "99.99元"}, {"cnt1", "9999"}};

// Pieces that must stay on their card, `inset` design units inside its rectangle (the card's picture has about
// 20 units of shadow round it, and a piece wants some room from its edge).
struct OnCard {
    const char* templ;
    const char* piece;
    const char* card;
    float inset;
};
constexpr OnCard kOnCard[] = {{"View/GameOverView", "Panel/rankObj", "Panel", 40}};

constexpr float kButtonMargin = 0.04f;  // of the button's width, each side

struct ScreenSize {
    float width, height;
};
constexpr ScreenSize kScreens[] = {{540, 960}, {1080, 1920}};

// The node templates of the built resource folder ("View/GameOverView" …); animation controllers are left out.
std::vector<std::string> NodeTemplates() {
    std::vector<std::string> found;
    const std::filesystem::path root = VANTLE_RES_DIR;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (!json.is_object() || !json.contains("name") || !json.contains("children")) continue;
        std::string path = std::filesystem::relative(entry.path(), root).replace_extension().generic_string();
        found.push_back(std::move(path));
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string RelativePath(const engine::Node& node, const engine::Node& root) {
    std::string path;
    for (const engine::Node* at = &node; at && at != &root; at = at->Parent())
        path = path.empty() ? at->Name() : at->Name() + "/" + path;
    return path;
}

// Non-blank characters of the last word of the last paragraph, and how many words that paragraph has.
std::pair<std::size_t, std::size_t> LastWord(const std::string& text) {
    const std::string paragraph = text.substr(text.find_last_of('\n') == std::string::npos ? 0
                                                                                           : text.find_last_of('\n') + 1);
    std::istringstream words(paragraph);
    std::string word, last;
    std::size_t count = 0;
    while (words >> word) {
        last = word;
        ++count;
    }
    return {engine::Utf8Length(last), count};
}

// What is wrong with `value` laid out with `settings` in a box of `box` pixels at `scale` ("" when it fits);
// `laid` is left with the layout as drawn.
std::string FitProblem(const std::string& value, const engine::TextSettings& settings, engine::Vector2 box,
                       float scale, engine::TextLayoutResult& laid) {
    static engine::TextLayouter layouter;
    engine::TextLayoutResult whole;
    layouter.Layout(value, settings, box, scale, laid);
    engine::TextSettings uncut = settings;
    uncut.verticalOverflow = engine::VerticalWrapMode::Overflow;
    layouter.Layout(value, uncut, box, scale, whole);
    std::ostringstream out;
    if (whole.lineCount > laid.lineCount)
        out << "the box cuts lines (" << laid.lineCount << " of " << whole.lineCount << " shown)";
    else if (laid.blockWidth > box.x + 0.5f)
        out << "wider than its box (" << laid.blockWidth << " > " << box.x << " px)";
    else if (whole.blockHeight > box.y + 0.5f)
        out << "taller than its box (" << whole.blockHeight << " > " << box.y << " px)";
    if (!out.str().empty() || laid.lineCount < 2 || !LangProxy::Instance().currentLang.starts_with("ENGLISH"))
        return out.str();
    const auto [lastWord, words] = LastWord(value);
    float lastBaseline = 0;
    for (const engine::PlacedGlyph& glyph : laid.glyphs) lastBaseline = std::max(lastBaseline, glyph.baseline);
    const auto onLastLine = std::count_if(laid.glyphs.begin(), laid.glyphs.end(),
                                          [&](const auto& glyph) { return glyph.baseline == lastBaseline; });
    return words > 1 && std::size_t(onLastLine) == lastWord ? "one word alone on its last line" : "";
}

class TextFit : public uitest::RealViews {
protected:
    // What is wrong with the texts of `templ` in the current language on a screen of `screen`, one line each.
    std::vector<std::string> Check(const std::string& templ, ScreenSize screen) {
        std::vector<std::string> problems;
        SetScreen(screen.width, screen.height);
        engine::Node* host = Engine().CreateNode("Screen");
        auto* canvas = host->AddComponent<engine::Canvas>();
        auto* scaler = host->AddComponent<engine::CanvasScaler>();
        scaler->SetUiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({1080.0f, 1920.0f});
        scaler->SetScreenMatchMode(engine::ScreenMatchMode::Expand);
        // Game components this program does not register are left out of the copy (logged): texts do not need them.
        engine::Log::SetEchoToStderr(false);
        engine::Node* root = engine::Instantiate(engine::Resources::Load<engine::Template>(templ), host);
        engine::Log::SetEchoToStderr(true);
        if (!root) return {templ + ": did not build"};
        const float scale = canvas->ScaleFactor();
        const std::string where = LangProxy::Instance().currentLang + " " + std::to_string(int(screen.width)) + "x" +
                                  std::to_string(int(screen.height)) + " " + templ + ":";

        // Each text with what it shows: the language table's text of its key, or the game's values.
        struct Shown {
            engine::Text* text;
            std::string path;
            std::vector<std::string> values;
        };
        std::vector<Shown> shown;
        LangProxy& lang = LangProxy::Instance();
        const auto filled = FilledByCode().find(templ);
        if (filled != FilledByCode().end())
            for (const auto& [path, values] : filled->second) {
                const engine::Node* node = root->Find(path);
                if (!node || !node->GetComponent<engine::Text>()) problems.push_back(where + path + ": no such text");
            }
        for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) {
            Shown item{text, RelativePath(text->GetNode(), *root), {}};
            std::vector<std::string> keys;
            if (filled != FilledByCode().end() && filled->second.contains(item.path)) {
                keys = filled->second.at(item.path);
            } else {
                const LocalizedText* localized = text->GetNode().GetComponent<LocalizedText>();
                keys.push_back(localized && !localized->TextID().empty() ? localized->TextID() : text->GetText());
            }
            for (const std::string& key : keys) {
                std::string value = lang.getText(key, kReplaces);
                if (!value.empty()) item.values.push_back(std::move(value));
            }
            if (!item.values.empty()) shown.push_back(std::move(item));
        }

        std::size_t rounds = 0;
        for (const Shown& item : shown) rounds = std::max(rounds, item.values.size());
        engine::TextLayoutResult laid;
        for (std::size_t round = 0; round < rounds; ++round) {
            for (Shown& item : shown) item.text->SetText(item.values[std::min(round, item.values.size() - 1)]);
            Frames(1);  // layout groups and size fitters follow the texts
            for (const Shown& item : shown) {
                if (round >= item.values.size()) continue;
                const std::string& value = item.values[round];
                const engine::Node& node = item.text->GetNode();
                const std::string what = where + item.path + " \"" + value + "\": ";
                const engine::Vector2 size = engine::RectLayout::Size(node);
                const engine::Vector2 box{size.x * scale, size.y * scale};
                const std::string problem = FitProblem(value, item.text->Settings(), box, scale, laid);
                if (!problem.empty()) {
                    problems.push_back(what + problem);
                    continue;
                }
                const engine::Node* parent = node.Parent();
                if (parent && parent->GetComponent<engine::Button>()) {
                    const engine::Rect button = engine::RectLayout::ScreenRect(*parent);
                    const engine::Rect label = engine::RectLayout::ScreenRect(node);
                    // The room is the button less the pictures beside the label (an icon on its left).
                    float leftEnd = button.xMin(), rightEnd = button.xMax();
                    for (const engine::Node* beside : parent->Children()) {
                        if (beside == &node || !beside->ActiveSelf() || !beside->GetComponent<engine::Image>())
                            continue;
                        const engine::Rect picture = engine::RectLayout::ScreenRect(*beside);
                        // A picture under the label (its backing tag, a state of the button) is not beside it.
                        if (picture.xMax() > label.xMin() && picture.xMin() < label.xMax()) continue;
                        if (picture.center().x < label.center().x) leftEnd = std::max(leftEnd, picture.xMax());
                        else rightEnd = std::min(rightEnd, picture.xMin());
                    }
                    const float left = label.x + laid.offsetX - leftEnd;
                    const float right = rightEnd - (label.x + laid.offsetX + laid.blockWidth);
                    const float margin = kButtonMargin * button.width;
                    if (left < margin || right < margin)
                        problems.push_back(what + "too close to the ends of its button (" +
                                           std::to_string(int(std::min(left, right))) + " px, at least " +
                                           std::to_string(int(std::ceil(margin))) + ")");
                }
            }
        }
        for (const OnCard& rule : kOnCard) {
            if (templ != rule.templ) continue;
            const engine::Rect card = engine::RectLayout::ScreenRect(*root->Find(rule.card));
            const float inset = rule.inset * scale - 0.5f;
            for (const engine::Vector2 corner : engine::RectLayout::WorldCorners(*root->Find(rule.piece)))
                if (corner.x < card.xMin() + inset || corner.x > card.xMax() - inset ||
                    corner.y < card.yMin() + inset || corner.y > card.yMax() - inset) {
                    problems.push_back(where + rule.piece + ": sticks out of " + rule.card);
                    break;
                }
        }
        engine::Destroy(host);
        Frames(1);
        return problems;
    }

    std::vector<std::string> CheckAll(const char* language) {
        LangProxy& lang = LangProxy::Instance();
        lang.SetLanguageOverride(language);
        lang.ChooseLanguage();
        EXPECT_EQ(lang.currentLang, language);
        std::vector<std::string> problems;
        const std::vector<std::string> templates = NodeTemplates();
        EXPECT_GE(templates.size(), 15u) << "the resource folder's templates were not found";
        for (const std::string& templ : templates)
            for (const ScreenSize screen : kScreens)
                for (std::string& problem : Check(templ, screen)) problems.push_back(std::move(problem));
        return problems;
    }
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    return all;
}

TEST_F(TextFit, EveryEnglishTextFitsItsBox) {
    const std::vector<std::string> problems = CheckAll("ENGLISH");
    EXPECT_TRUE(problems.empty()) << problems.size() << " texts do not fit:" << Lines(problems);
}

TEST_F(TextFit, EveryChineseTextFitsItsBox) {
    const std::vector<std::string> problems = CheckAll("CHINESESIMPLIFIED");
    EXPECT_TRUE(problems.empty()) << problems.size() << " texts do not fit:" << Lines(problems);
}

// The checks themselves: digits cut by a narrow box, a line wider than its box, a line too tall, an English
// line that leaves its last word alone; and their fitting counterparts pass.
TEST_F(TextFit, TheChecksCatchWhatTheyLookFor) {
    LangProxy::Instance().SetLanguageOverride("ENGLISH");
    LangProxy::Instance().ChooseLanguage();
    engine::TextSettings wrapping;
    wrapping.fontSize = 80;
    wrapping.alignment = engine::TextAnchor::MiddleCenter;
    engine::TextSettings overflowing = wrapping;
    overflowing.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    engine::TextSettings uncut = overflowing;
    uncut.verticalOverflow = engine::VerticalWrapMode::Overflow;
    const struct {
        const char* value;
        engine::TextSettings settings;
        engine::Vector2 box;
        const char* problem;  // the start of what is said; "" when it fits
    } cases[] = {
        {"999999", wrapping, {200, 110}, "the box cuts lines"},
        {"999999", wrapping, {400, 110}, ""},
        {"999999", overflowing, {200, 110}, "wider than its box"},
        {"999999", uncut, {400, 40}, "taller than its box"},
        {"went up by one", wrapping, {560, 300}, "one word alone"},
        {"went up by one", wrapping, {420, 300}, ""},
        {"went up by one", wrapping, {900, 300}, ""},
    };
    for (const auto& c : cases) {
        engine::TextLayoutResult laid;
        const std::string problem = FitProblem(c.value, c.settings, c.box, 1.0f, laid);
        EXPECT_TRUE(problem.starts_with(c.problem) && (problem.empty() == (*c.problem == 0)))
            << c.value << " in " << c.box.x << " x " << c.box.y << ": \"" << problem << "\"";
    }
}

}  // namespace
