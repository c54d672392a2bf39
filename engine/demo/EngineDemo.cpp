/*
 * Wires a showcase screen and plays an intro that can be restarted at will. Start records the
 * bricks' resting places, subscribes to the widgets, brings the texts in line with the current
 * state, fills the list and calls PlayIntro, which the play button calls again later. PlayIntro
 * kills the previous run by tween id and resets its start values before creating new tweens. The
 * list fade belongs to Start alone, so a replay leaves the list as it is.
 */
#include "engine/demo/EngineDemo.h"

#include "engine/core/Node.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SpriteResource.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/UiComponents.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace engine::demo {

namespace {

constexpr const char* kBannerId = "DemoBanner";
constexpr const char* kProgressId = "DemoProgress";
constexpr const char* kListFadeId = "DemoListFade";
constexpr int kComboIds = 5;

// Maps a zero-based index to the ids Combo1 to Combo5 and wraps after that: index 4 gives Combo5,
// index 5 gives Combo1 again. PlayIntro can therefore stop all bricks by killing five ids.
std::string ComboId(std::size_t index) { return "Combo" + std::to_string(index % kComboIds + 1); }

// 2048000 → "2,048,000": digits in groups, as scores are shown.
std::string GroupDigits(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right, so an inserted comma never shifts a position still to come. For
    // 2048000 (seven digits) it inserts at 4, giving 2048,000, then at 1, giving 2,048,000. Three
    // digits or fewer skip the loop.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

template <typename T>
T* Child(Node& node, const char* name) {
    // Gives null both when the child is absent and when it lacks the component, so callers need a
    // single check.
    Node* child = node.FindChildByName(name);
    return child ? child->GetComponent<T>() : nullptr;
}

}  // namespace

void EngineDemo::Start() {
    // Must happen before PlayIntro moves the bricks. An empty handle still adds an entry, which
    // keeps brickRest_ and bricks matched by index.
    for (const Handle<Node>& brick : bricks)
        brickRest_.push_back(brick ? brick.Get()->Transform().anchoredPosition : Vector2{});

    const Handle<EngineDemo> self = HandleOf(this);
    if (Button* button = playButton.Get())
        button->onClick.Subscribe([self] {
            if (EngineDemo* demo = self.Get()) {
                ++demo->clicks_;
                demo->ShowClicks();
                if (AudioSource* sound = demo->clickSound.Get()) sound->Play();
                demo->PlayIntro();
                if (Animator* animator = demo->medal.Get()) animator->SetTrigger("Wiggle");
            }
        });
    if (Toggle* toggle = spinToggle.Get()) {
        toggle->onValueChanged.Subscribe([self](bool on) {
            if (EngineDemo* demo = self.Get()) demo->ShowSpin(on);
        });
        // Shows the toggle's starting state now instead of waiting for the first change. The name
        // field below is handled the same way.
        ShowSpin(toggle->IsOn());
    }
    if (InputField* field = nameField.Get()) {
        field->onValueChanged.Subscribe([self](const std::string& name) {
            if (EngineDemo* demo = self.Get()) demo->Greet(name);
        });
        Greet(field->GetText());
    }

    FillList();
    ShowClicks();
    if (CanvasGroup* group = listGroup.Get()) {
        group->SetAlpha(0.0f);
        DOFade(group, 1.0f, 0.6f).SetDelay(0.15f).SetEase(Ease::OutQuad).SetId(kListFadeId);
    }
    PlayIntro();
}

void EngineDemo::PlayIntro() {
    // A replay starts from the top: whatever is still running of the last one stops where it is.
    for (int i = 1; i <= kComboIds; ++i) Tweens::KillById("Combo" + std::to_string(i));
    Tweens::KillById(kBannerId);
    Tweens::KillById(kProgressId);

    // The second bound covers a call made before Start, when brickRest_ is still empty and no
    // brick has a known place to land.
    for (std::size_t i = 0; i < bricks.size() && i < brickRest_.size(); ++i) {
        Node* brick = bricks[i].Get();
        if (!brick) continue;
        RectTransform& t = brick->Transform();
        // Starts from the recorded place, not the current one, so a replay that interrupts a drop
        // does not shift the landing point.
        t.anchoredPosition = {brickRest_[i].x, brickRest_[i].y + brickDrop};
        t.localScale = {0.0f, 0.0f, 1.0f};  // out of sight until its turn
        // Staggers the row by 0.08 s a brick: the fifth (i = 4) starts at 0.32 s and lands at 0.82
        // s.
        const float delay = 0.08f * static_cast<float>(i);
        // Move and scale carry the same id, so one kill stops both tweens of a brick.
        DOAnchorPosY(brick, brickRest_[i].y, 0.5f).SetDelay(delay).SetEase(Ease::OutBack).SetId(ComboId(i));
        DOScale(brick, 1.0f, 0.4f).SetDelay(delay).SetEase(Ease::OutBack).SetId(ComboId(i));
    }

    if (Image* fill = progressFill.Get()) {
        fill->SetFillAmount(0.0f);
        const Handle<EngineDemo> self = HandleOf(this);
        const Handle<Image> image = progressFill;
        DOFillAmount(fill, progressTarget, 1.2f)
            .SetEase(Ease::OutCubic)
            .SetId(kProgressId)
            .OnUpdate([self, image] {
                // Both handles are looked up on every update, since the component or the image may
                // go away while the tween runs.
                EngineDemo* demo = self.Get();
                Image* filled = image.Get();
                if (!demo || !filled) return;
                // The label follows the filled amount itself, so it counts along with the bar.
                // Rounding to nearest turns 0.347 into 35%, where a plain cast would give 34%.
                if (Text* text = demo->progressText.Get())
                    text->SetText(std::to_string(static_cast<int>(std::lround(filled->FillAmount() * 100.0f))) + "%");
            });
    }

    Node* bannerNode = banner.Get();
    CanvasGroup* group = bannerGroup.Get();
    // The sequence needs both the node and its group; with either missing, bricks and progress bar
    // still play.
    if (!bannerNode || !group) return;
    bannerNode->Transform().localScale = {0.3f, 0.3f, 1.0f};
    group->SetAlpha(0.0f);
    const Handle<ParticleSystem> particles = burst;
    // Timeline in seconds from the start: wait until 0.45, scale in until 0.85 with the fade done
    // by 0.65, hold until 1.85, then shrink and fade out until 2.15. The burst sits at the
    // absolute time 0.55, during the scale-in. Join runs a tween alongside the one appended before
    // it.
    CreateSequence()
        .AppendInterval(0.45f)
        .Append(DOScale(bannerNode, 1.0f, 0.4f).SetEase(Ease::OutBack, 2.2f))
        .Join(DOFade(group, 1.0f, 0.2f))
        .InsertCallback(0.55f,
                        [particles] {
                            if (ParticleSystem* p = particles.Get()) p->Play();
                        })
        .AppendInterval(1.0f)
        .Append(DOScale(bannerNode, 0.4f, 0.3f).SetEase(Ease::InBack))
        .Join(DOFade(group, 0.0f, 0.3f))
        .SetId(kBannerId);
}

void EngineDemo::FillList() {
    Node* content = listContent.Get();
    if (!content || rowPrefab.IsEmpty()) return;
    for (int n = 1; n <= rowCount; ++n) {
        Node* row = rowPrefab.Instantiate(content, true, "Row" + std::to_string(n));
        // A failed instantiation ends the filling; rows already made stay.
        if (!row) return;
        row->SetActive(true);
        // Rows 1 … 11 carry the brick of their number; the last ones the coin.
        const std::string sprite = n <= 11 ? "Textures/brick_" + std::to_string(n) : "Textures/coin";
        if (Image* icon = Child<Image>(*row, "Icon")) icon->SetSprite(Resources::Load<Sprite>(sprite));
        if (Text* title = Child<Text>(*row, "Title")) title->SetText(n <= 11 ? "第 " + std::to_string(n) + " 关" : "金币奖励");
        // The score doubles with each row: row 1 shows 1,000 and row 12 shows 1000 × 2^11 =
        // 2,048,000. The LL keeps the shift in 64 bits; a 32-bit int would overflow at row 23.
        if (Text* score = Child<Text>(*row, "Score")) score->SetText(GroupDigits(1000LL << (n - 1)));
    }
}

void EngineDemo::ShowClicks() {
    if (Text* text = counterText.Get()) text->SetText("已点击 " + std::to_string(clicks_) + " 次");
}

void EngineDemo::ShowSpin(bool on) {
    if (Text* text = spinText.Get()) text->SetText(on ? "旋转：开" : "旋转：关");
    // The bool is written on every change, on and off, unlike the Wiggle trigger, which the play
    // button fires once per click.
    if (Animator* animator = medal.Get()) animator->SetBool("spin", on);
}

void EngineDemo::Greet(const std::string& name) {
    if (Text* text = greeting.Get()) text->SetText(name.empty() ? "你好！写下你的名字" : "你好，" + name + "！");
}

void RegisterDemoComponents() {
    RegisterUiComponents();
    RegisterAnimatorComponent();
    RegisterAudioComponents();
    // The strings are the names under which a template sets these members, so renaming one also
    // means changing the templates that use it.
    RegisterComponent<EngineDemo>("EngineDemo")
        .Field("bricks", &EngineDemo::bricks)
        .Field("brickDrop", &EngineDemo::brickDrop)
        .Field("banner", &EngineDemo::banner)
        .Field("bannerGroup", &EngineDemo::bannerGroup)
        .Field("burst", &EngineDemo::burst)
        .Field("progressFill", &EngineDemo::progressFill)
        .Field("progressText", &EngineDemo::progressText)
        .Field("progressTarget", &EngineDemo::progressTarget)
        .Field("listGroup", &EngineDemo::listGroup)
        .Field("playButton", &EngineDemo::playButton)
        .Field("counterText", &EngineDemo::counterText)
        .Field("clickSound", &EngineDemo::clickSound)
        .Field("spinToggle", &EngineDemo::spinToggle)
        .Field("spinText", &EngineDemo::spinText)
        .Field("medal", &EngineDemo::medal)
        .Field("nameField", &EngineDemo::nameField)
        .Field("greeting", &EngineDemo::greeting)
        .Field("rowPrefab", &EngineDemo::rowPrefab)
        .Field("listContent", &EngineDemo::listContent)
        .Field("rowCount", &EngineDemo::rowCount);
}

}  // namespace engine::demo
