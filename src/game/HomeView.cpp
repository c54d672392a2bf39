/*
 * Runs the home screen from entry to leaving for a game. Entry refills the score, re-arms the
 * start button and decides whether the red-packet button shows; if the feature is not working yet,
 * the account message gives it another chance later. Starting a game and opening settings or help
 * can all pass through an interstitial, so what follows is handed over as a callback.
 */
#include "game/HomeView.h"

#include "game/GameContexts.h"
#include "game/GlobalGameManager.h"

#include "ads/AdTool.h"
#include "backend/protocol/Operation.h"
#include "config/GameData.h"
#include "config/NumberConfig.h"
#include "lang/LocalizedText.h"
#include "redpacket/SpriteManager.h"
#include "ui/ContextManager.h"
#include "bus/Message.h"
#include "bus/MsgType.h"
#include "ui/SettingContext.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"

#include <memory>
#include <string>

namespace {

constexpr auto kOperationStartUser = ThirdInnerSdk::OPERATION::START_USER_ACCOUNT;

bool RedPacketWorking() {
    const SpriteManager* trigger = SpriteManager::GetSingleton();
    return trigger && trigger->IsRedPacketWorking();
}

// The trigger takes the button over (it shows it while red packets work).
void HandOverRedPacketButton(engine::Node* button) {
    if (SpriteManager* trigger = SpriteManager::GetSingleton()) trigger->OnRedPacketResumeUi(button);
}

}  // namespace

void HomeView::OnInit() {
    BaseView::OnInit();
    BindClick(startBtn, &HomeView::StartGame);
    BindClick(settingBtn, &HomeView::OnSettingClick);
    BindClick(helpBtn, &HomeView::OnHelpClick);
}

void HomeView::OnEnter(ContextPtr context) {
    BaseView::OnEnter(context);
    SetActive(true);
    // The flag comes from the context alone; a context of another type leaves the earlier value
    // standing.
    if (const auto home = std::dynamic_pointer_cast<HomeContext>(context)) needStartIntAd = home->needStartIntAd;
    if (engine::Button* button = startBtn.Get()) button->SetInteractable(true);

    if (RedPacketWorking()) {
        ShowRedPacketButton(true);
        HandOverRedPacketButton(btnRedPackage.Get());
    } else {
        ShowRedPacketButton(false);
        // With red packets not working, the button stays hidden and the trigger is asked to
        // initialise. OnStartUser checks again when the account answers.
        if (SpriteManager* trigger = SpriteManager::GetSingleton()) trigger->Init();
    }

    if (LocalizedText* text = bestScoreTxt.Get()) {
        // The score goes in before SetTextID so it is already there when the id is applied. An id
        // set in the template wins over kBestScoreKey.
        text->replaces["score"] = std::to_string(GameData::BestScore());
        text->SetTextID(text->TextID().empty() ? std::string(kBestScoreKey) : text->TextID());
    }

    // One listener however often the screen is visited before the account answers.
    if (!startUser_.Listening())
        startUser_ = UI::Message::AddListener(kOperationStartUser, {this, &HomeView::OnStartUser});
}

void HomeView::OnExit(ContextPtr context) {
    BaseView::OnExit(context);
    SetActive(false);
}

void HomeView::StartGame() {
    if (engine::Button* button = startBtn.Get()) button->SetInteractable(false);
    // The comparison is strict: a count of 2 sends nothing, 3 sends BACK_HOME.
    if (GameData::Prefs().startAppCnt > kBackHomeLaunchCount)
        UI::Message::Send(UI::MsgType::BACK_HOME, std::string(kBackHomeArg));

    // The lambda may outlive this call while an ad is up, so it holds a handle and its own copy of
    // source instead of the raw view. If the view has gone, the pop is skipped but the game still
    // starts.
    const engine::Handle<HomeView> self = engine::HandleOf(this);
    const std::string from = source;
    auto leave = [self, from] {
        if (HomeView* view = self.Get()) view->UIPopSelf();
        if (GlobalGameManager* manager = GlobalGameManager::Instance()) manager->StartGame(from, 0.0f);
    };
    if (needStartIntAd) {
        AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, source, leave);
    } else {
        leave();
    }
}

void HomeView::OnSettingClick() {
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, kSettingSource,
                             [] { UI::ContextManager::PushContext(std::make_shared<UI::SettingContext>(), true); });
}

void HomeView::OnHelpClick() {
    AdTool::inst().ShowIntAd(corvan::AdConfig::IntType::CDT123, kHelpSource,
                             [] { UI::ContextManager::PushContext(std::make_shared<HelpContext>(), true); });
}

void HomeView::OnStartUser(const std::any&) {
    if (RedPacketWorking()) {
        ShowRedPacketButton(true);
        HandOverRedPacketButton(btnRedPackage.Get());
    }
    // Released whether or not red packets turned out to work, so one subscription handles one
    // reply and a later OnEnter can subscribe afresh.
    StopListening();
}

void HomeView::OnDestroy() {
    // OnExit leaves the subscription in place, so a reply can still reach a hidden view;
    // destruction has to end it.
    StopListening();
    BaseView::OnDestroy();
}

void HomeView::ShowRedPacketButton(bool show) {
    if (engine::Node* button = btnRedPackage.Get()) button->SetActive(show);
}

void HomeView::StopListening() { startUser_.Release(); }
