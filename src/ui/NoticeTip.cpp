#include "ui/NoticeTip.h"

#include "config/GameData.h"
#include "config/NumberConfig.h"
#include "engine/core/Engine.h"
#include "ui/LoopText.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "util/GameUtil.h"
#include "util/RandomStringBuilder.h"

#include <cmath>
#include <utility>

namespace UI {

namespace {
std::function<bool()>& BackendEnabledQuery() {
    static std::function<bool()> query;
    return query;
}

bool BackendEnabled() {
    if (const auto& query = BackendEnabledQuery()) return query();
    return corvan::NumberConfig::Instance()->blockAB.empty();
}
}  // namespace

void NoticeTip::SetBackendEnabledQuery(std::function<bool()> query) { BackendEnabledQuery() = std::move(query); }

bool NoticeTip::Active() const {
    return active && corvan::VeskoConfig::inst()->ActiveNotice && GameData::HasFinishTutorial() && BackendEnabled() &&
           GameUtil::IsNetworkReachability();
}

void NoticeTip::Start() {
    playState_ = Message::AddListener(MsgType::GAME_PLAY_STATE, {this, &NoticeTip::OnPlayState});
    if (!Active())
        if (engine::Node* box = root.Get()) box->SetActive(false);
}

void NoticeTip::OnDestroy() { playState_.Release(); }

void NoticeTip::OnPlayState(const std::any& payload) {
    const auto* state = std::any_cast<MsgSubType>(&payload);
    if (!state) return;
    if (*state == MsgSubType::GAME_PAUSE) active = false;
    else if (*state == MsgSubType::GAME_RESUME) active = true;
}

std::string NoticeTip::MakeLine() {
    const auto config = corvan::VeskoConfig::inst();
    const float from = float(config->RedPackMinValue);
    const float to = float(config->RedPackMaxValue);
    const double amount = from < to ? double(GetEngine().GetRandom().Range(from, to)) : double(from);
    // Two decimals, halves away from zero.
    const double rounded = std::round(amount * 100.0) / 100.0;
    return GameUtil::Format("用户{0}提现{1}元成功。", RandomStringBuilder::CreateNum(6), rounded);
}

void NoticeTip::Update() {
    if (!Active()) return;
    const float dt = GetEngine().DeltaTime();
    _time -= dt;
    if (_time <= 0.0f) {
        _time = GetEngine().GetRandom().Range(1.8f, 5.0f);
        Show(MakeLine());
    }
    if (isAutoClose) {
        duration -= dt;
        if (duration < 0.0f) {
            isAutoClose = false;
            Hide();
        }
    }
}

void NoticeTip::Retire(LoopText& line) {
    const engine::Handle<engine::Node> node = line.GetNode().GetHandle();
    const engine::Handle<NoticeTip> self = engine::HandleOf(this);
    line.Hide([node, self] {
        engine::Node* retired = node.Get();
        NoticeTip* ticker = self.Get();
        if (!retired || !ticker) return;
        retired->SetActive(false);
        ticker->cacheQueue.push_back(node);
    });
}

void NoticeTip::Show(const std::string& text) {
    if (engine::Node* box = root.Get(); box && !box->ActiveSelf()) box->SetActive(true);
    if (LoopText* old = curTxt.Get()) Retire(*old);
    curTxt.Reset();

    engine::Node* lineNode = nullptr;
    while (!cacheQueue.empty() && !lineNode) {
        lineNode = cacheQueue.front().Get();
        cacheQueue.pop_front();
    }
    if (!lineNode) lineNode = lineTemplate.Instantiate(parent.Get(), true);
    if (!lineNode) return;
    lineNode->SetActive(true);
    LoopText* line = lineNode->GetComponent<LoopText>();
    if (!line) return;
    curTxt = engine::HandleOf(line);
    line->Init(text, false);
    isAutoClose = false;
    duration = 3.0f;
    const engine::Handle<NoticeTip> self = engine::HandleOf(this);
    line->Show([self] {
        if (NoticeTip* ticker = self.Get()) ticker->isAutoClose = true;
    });
}

void NoticeTip::Hide() {
    if (LoopText* line = curTxt.Get()) {
        line->GetNode().SetActive(false);
        cacheQueue.push_back(line->GetNode().GetHandle());
    }
    if (engine::Node* box = root.Get()) box->SetActive(false);
    curTxt.Reset();
}

}  // namespace UI
