/*
 * Decides whether a red packet may open, pushes the matching dialog context and keeps the
 * on-screen button in step. A trigger message or a button tap leads to TryShowRedPacket, which
 * checks availability, login and chance in turn before it opens a dialog, stops the button's
 * animation and pauses play; OnRedPacketDismiss later refreshes the button and can resume play.
 * OnRedPacketResumeUi and OnStageStart start a missing login through StartLogin, and OnStartUser
 * refreshes the button when the account reply arrives. The button methods share redPacketButton,
 * which may be empty, and pause and resume messages go out only once OnStageStart has set
 * isStageStarted.
 */
#include "redpacket/SpriteManager.h"

#include "ads/AdTool.h"
#include "backend/BlockManager.h"
#include "backend/NumberHelper.h"
#include "backend/RedPacketEvents.h"
#include "backend/protocol/ReplyRecords.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "config/GameData.h"
#include "config/NumberConfig.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/template/Template.h"
#include "engine/ui/Text.h"
#include "redpacket/RedContexts.h"
#include "redpacket/RedPackageButton.h"
#include "lang/PlayerTips.h"
#include "ui/ContextManager.h"
#include "util/GameUtil.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kLoginPendingTip = "账号初始化中，请稍后";
constexpr float kTipSeconds = 2.0f;

std::string Bool(bool value) { return value ? "true" : "false"; }

bool Installed(const UI::UIType& type) {
    // Asked each frame by the buttons shown while red packets work: the file is looked for once per resources
    // folder, not stat-ed every frame.
    static std::filesystem::path root;
    static std::string path;
    static bool installed = false;
    std::filesystem::path now = engine::Resources::Root();
    // The cache holds one answer, keyed by folder and path, and the empty initial path forces the
    // first lookup. A file added to the same folder later is not noticed until one of the two keys
    // changes, and asking for two types in turn would repeat the lookup each time.
    if (path.empty() || now != root || path != type.Path) {
        installed = !engine::Resources::Locate<engine::Template>(type.Path).empty();
        root = std::move(now);
        path = type.Path;
    }
    return installed;
}

// A configuration object that does not exist yet counts as not loaded, the same as one that is not
// initialised.
bool ConfigLoaded() {
    const std::shared_ptr<corvan::NumberConfig> config = corvan::NumberConfig::Instance();
    return config && config->isInited;
}

}  // namespace

void SpriteManager::onAwake() {
    triggerRed_ = UI::Message::AddListener(UI::MsgType::ON_TRIGGER_RED, {this, &SpriteManager::onTriggerRed});
}

void SpriteManager::Init() {
    // Counts the calls, whether or not the login succeeds.
    ++initCount_;
    BlockManager::inst().Login();
}

bool SpriteManager::IsRedPacketWorking() const {
    if (!BlockManager::inst().isWorking()) return false;
    // Until the offer's screen is installed an offer could open nothing and leave play paused.
    return Installed(UI::UIType::RedPackageView1);
}

void SpriteManager::onTriggerRed(const std::any&) {
    const UI::ContextManager::ContextPtr top = UI::ContextManager::Instance().PeekOrNull();
    // With no context open, the cast of the null top is null as well, so the trigger goes on to
    // the offer.
    if (std::dynamic_pointer_cast<RedBaseContext>(top)) return;
    engine::Log::Info("Android OnClickItem!");
    TryShowRedPacket(true, true, "ClickSpot");
}

void SpriteManager::OnRedPacketClick(bool canOpen) {
    engine::Log::Info("Android OnRedPacketClick called.");
    const bool shown = TryShowRedPacket(canOpen, false, "ClickRedBtn");
    engine::Log::Info(std::string("Android OnRedPacketClick RES = ") + (shown ? "True" : "False"));
}

// The two flags are independent: canOpen picks the offer or the balance dialog, while isNew marks
// a packet spawned by play rather than by a tap. The balance dialog needs a login but no chance
// roll, and it sends no analytics event.
bool SpriteManager::TryShowRedPacket(bool canOpen, bool isNew, const std::string& source) {
    if (!IsRedPacketWorking()) return false;
    BlockManager& account = BlockManager::inst();
    if (!account.isLogin) {
        // Only a tap gets the tip, since the player is waiting for an answer; a trigger from play
        // fails quietly.
        if (!isNew) PlayerTips::Push(kLoginPendingTip, kTipSeconds);
        return false;
    }
    if (canOpen) {
        if (!CheckChance(isNew)) {
            engine::Log::Warning("Can't call tryShowRedPacket!");
            return false;
        }
        // Requested before the unopened-reward check below, so a missing ad is asked for even when
        // no offer opens this time.
        if (!AdTool::inst().IsRewardAvaiable(!GameData::HasFreeRedPack())) AdTool::inst().RequestDefault(source);
        // A new packet arriving while one is still unopened pushes the fly context instead of a
        // second offer. The event is still sent, but the result is false, play is not paused and
        // the button keeps its animation.
        if (isNew && account.UserData().hasUnopenReward) {
            UI::ContextManager::PushContext(std::make_shared<RedPackageFlyContext>(), false);
            SendRedGetEvent(source);
            engine::Log::Warning("Can't call tryShowRedPacket!");
            return false;
        }
        UI::ContextManager::PushContext(std::make_shared<RedPackageContext1>(), true);
        SendRedGetEvent(source);
    } else {
        UI::ContextManager::PushContext(std::make_shared<RedPackageContext3>(), true);
    }
    SetRedPacketButtonAnimate(false);
    PauseGame();
    return true;
}

// Tests run from the cheapest to the random one: the tutorial blocks taps and triggers alike, and
// the roll is reached only by a new packet when no free one is left.
bool SpriteManager::CheckChance(bool isNew) {
    if (!GameData::HasFinishTutorial()) return false;
    if (!isNew) return true;
    if (GameData::HasFreeRedPack()) return true;
    engine::Engine* engine = engine::Engine::Current();
    // Without an engine the roll is 0, so a rate above 0 passes.
    const float roll = engine ? engine->GetRandom().Value() : 0.0f;
    // Dividing by 100 brings the balance to the unit of the step levels: a totalCash of 2550 is
    // compared as 25.5.
    const float balance = static_cast<float>(BlockManager::inst().UserData().totalCash) / 100.0f;
    const std::shared_ptr<corvan::VeskoConfig> config = corvan::VeskoConfig::inst();
    double rate = config->defaultRate;
    // Steps are tested from the highest down and the first match wins, so the levels have to rise
    // from step 1 to step 4. With levels 10, 20, 30 and 40, a balance of 25.5 takes
    // ControlStep2Value, while exactly 20 takes ControlStep1Value because the comparison is
    // strict; 10 or less keeps defaultRate.
    if (balance > static_cast<float>(config->ControlStep4Lv))
        rate = config->ControlStep4Value;
    else if (balance > static_cast<float>(config->ControlStep3Lv))
        rate = config->ControlStep3Value;
    else if (balance > static_cast<float>(config->ControlStep2Lv))
        rate = config->ControlStep2Value;
    else if (balance > static_cast<float>(config->ControlStep1Lv))
        rate = config->ControlStep1Value;
    engine::Log::Info(GameUtil::Format("Red Chance = {0}, rate:{1}", roll, rate));
    // Strict as well, so a rate of 0 never opens an offer, not even on a roll of 0.
    return rate > roll;
}

void SpriteManager::PauseGame() {
    engine::Log::Info("Android PauseGame");
    // A pause asked for before the stage starts is dropped, not kept for later; TryShowRedPacket
    // still reports the dialog as opened.
    if (!isStageStarted) {
        engine::Log::Warning("Game not started when trying to invke pause!");
        return;
    }
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_PAUSE);
}

void SpriteManager::ResumeGame() {
    engine::Log::Info("Android ResumeGame");
    if (!isStageStarted) {
        engine::Log::Warning("Game not started when trying to invke resume!");
        return;
    }
    UI::Message::Send(UI::MsgType::GAME_PLAY_STATE, UI::MsgSubType::GAME_RESUME);
}

void SpriteManager::OnRedPacketDismiss(const std::string& param, bool needResume) {
    // "true|false" means the packet could be opened but was not, so the animation starts;
    // "true|true" stops it. Without a bar the whole text is taken as the first part and the second
    // stays empty, which also stops the animation after "true". Any other first part leaves the
    // animation as it was.
    const std::size_t bar = param.find('|');
    const std::string canOpen = param.substr(0, bar);
    const std::string opened = bar == std::string::npos ? std::string() : param.substr(bar + 1);
    engine::Log::Info("Android onRedPacketDismiss! canOpen = " + canOpen + ", open = " + opened);
    SetRedPacketButtonActive(IsRedPacketWorking());
    if (canOpen == "true") SetRedPacketButtonAnimate(opened == "false");
    if (needResume) ResumeGame();
}

// Init runs only with a loaded configuration. Otherwise this call merely starts the configuration
// request, whose callback here does nothing, and without an engine it has no effect.
void SpriteManager::StartLogin() {
    if (ConfigLoaded())
        Init();
    else if (engine::Engine* engine = engine::Engine::Current())
        engine->StartRoutine(ThirdInnerSdk::NumberHelper::RequestRemoteConfig([] {}));
}

void SpriteManager::OnRedPacketResumeUi(engine::Node* button) {
    engine::Log::Info("Android OnRedPacketResumeUi");
    redPacketButton = engine::Handle<engine::Node>(button);
    SetRedPacketButtonActive(IsRedPacketWorking());
    BlockManager& account = BlockManager::inst();
    // The record may not exist before the login. In that case the button's text stays as it is and
    // only the animation is switched off.
    if (const VeskoUserData* data = account.PeekUserData()) {
        SetRedPacketButtonText(data->GetTotalCashStr());
        SetRedPacketButtonAnimate(data->hasUnopenReward);
    } else {
        SetRedPacketButtonAnimate(false);
    }
    // This return ends the cycle with OnStartUser, which calls this method again after a
    // successful reply.
    if (account.isLogin) return;
    StartLogin();
    startUser_ = UI::Message::AddListener(ThirdInnerSdk::OPERATION::START_USER_ACCOUNT,
                                          {this, &SpriteManager::OnStartUser});
}

void SpriteManager::OnStartUser(const std::any& payload) {
    // Released before the refresh below, because OnRedPacketResumeUi may store a new subscription
    // in the same member when the login is still open.
    startUser_.Release();
    // A failed start only stops the listening: refreshing would start the login again, and a server that is
    // down would be asked again and again. The next screen or resume tries once more.
    if (!std::any_cast<ThirdInnerSdk::UserAccountSettings>(&payload)) return;
    if (!IsRedPacketWorking()) return;
    SetRedPacketButtonActive(true);
    OnRedPacketResumeUi(redPacketButton.Get());
}

void SpriteManager::OnStageStart() {
    // Set before the availability check, so pause and resume messages work on a stage without red
    // packets too.
    isStageStarted = true;
    if (!IsRedPacketWorking()) {
        SetRedPacketButtonActive(false);
        return;
    }
    BlockManager& account = BlockManager::inst();
    if (!account.isLogin) StartLogin();
    SetRedPacketButtonAnimate(account.UserData().hasUnopenReward);
}

void SpriteManager::OnRedPacketRefreshAmount(const std::string& amount) {
    engine::Log::Info(GameUtil::Format("Android OnRedPacketRefreshAmount! {0}", amount));
    SetRedPacketButtonText(amount);
}

void SpriteManager::OnRedPacketAdReward(const std::string&) {
    engine::Log::Info("Android onRedPacketAdReward!");
    engine::Log::Info("Android reset trigger index to -1.");
    SetRedPacketButtonAnimate(false);
}

// These five callbacks only write to the log; neither the button nor the play state changes.
void SpriteManager::OnRedPacketCreateUi() { engine::Log::Info("Android OnRedPacketCreateUi"); }
void SpriteManager::OnRedPacketPauseUi() { engine::Log::Info("Android OnRedPacketPauseUi"); }
void SpriteManager::OnRedPacketAdShow() { engine::Log::Info("Android OnRedPacketAdShow"); }
void SpriteManager::OnRedPacketAdClick() { engine::Log::Info("Android OnRedPacketAdClick"); }
void SpriteManager::OnRedPacketShow(const std::string& param) { engine::Log::Info("Android OnRedPacketShow " + param); }

void SpriteManager::OnRedPacketDestroyUi() {
    engine::Log::Info("Android OnRedPacketDestroyUi");
    // From here until the next OnRedPacketResumeUi the button setters find no node and change
    // nothing on screen.
    redPacketButton = {};
}

void SpriteManager::SetRedPacketButtonAnimate(bool animate) {
    engine::Log::Info(GameUtil::Format("Android KKKKKKKKKKKKKKKKKK SetRedPacketButtonAnimate! {0}", Bool(animate)));
    // Stored before the node check, so ButtonAnimating() reports the last request even when no
    // button is present.
    buttonAnimating_ = animate;
    engine::Node* button = redPacketButton.Get();
    if (!button) return;
    // A RedPackageButton component takes precedence; a button without one is driven through the
    // "isPlay" flag of an animator found among its children.
    if (auto* red = button->GetComponent<RedPackageButton>())
        red->SetAnim(animate);
    else if (auto* animator = button->GetComponentInChildren<engine::Animator>(true))
        animator->SetBool("isPlay", animate);
}

// Unlike the animation flag, this state is not stored: a call made without a button is lost, and
// OnRedPacketResumeUi works it out anew.
void SpriteManager::SetRedPacketButtonActive(bool active) {
    engine::Log::Info(GameUtil::Format("Android KKKKKKKKKKKKKKKKKK SetRedPacketButtonActive! {0}", Bool(active)));
    if (engine::Node* button = redPacketButton.Get()) button->SetActive(active);
}

void SpriteManager::SetRedPacketButtonText(const std::string& text) {
    engine::Log::Info(GameUtil::Format("Android KKKKKKKKKKKKKKKKKK SetRedPacketButtonText! {0}", text));
    engine::Node* button = redPacketButton.Get();
    if (!button) return;
    // Same order of preference as for the animation: the component first, then a text found among
    // the children.
    if (auto* red = button->GetComponent<RedPackageButton>())
        red->SetText(text);
    else if (auto* label = button->GetComponentInChildren<engine::Text>(true))
        label->SetText(text);
}

// The event methods from here on pass their arguments straight to RedPacketEvents and touch no
// state of this class.
void SpriteManager::SendRedGetEvent(const std::string& source) { RedPacketEvents::SendRedGetEvent(source); }
void SpriteManager::SendRedInitEvent(float total) { RedPacketEvents::SendRedInitEvent(total); }
void SpriteManager::SendRedOpenSendEvent(const std::string& source) { RedPacketEvents::SendRedOpenSendEvent(source); }
void SpriteManager::SendRedOpenFinishEvent(float reward, const std::string& source, const std::string& errMsg) {
    RedPacketEvents::SendRedOpenFinishEvent(reward, source, errMsg);
}
void SpriteManager::SendRedSaveSendEvent(float reward, const std::string& source) {
    RedPacketEvents::SendRedSaveSendEvent(reward, source);
}
void SpriteManager::SendRedSaveFinishEvent(float reward, const std::string& source, const std::string& errMsg) {
    RedPacketEvents::SendRedSaveFinishEvent(reward, source, errMsg);
}
void SpriteManager::SendRedRedrawSendEvent(const std::string& source) { RedPacketEvents::SendRedRedrawSendEvent(source); }
// The overload without an amount; the compiler tells it from the one above by the missing reward
// argument.
void SpriteManager::SendRedSaveFinishEvent(const std::string& source, const std::string& errMsg) {
    RedPacketEvents::SendRedSaveFinishEvent(source, errMsg);
}
