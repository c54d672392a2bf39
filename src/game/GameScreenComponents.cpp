/*
 * Fills the template registry with the game screen, its dialogs and the helper components they
 * carry, so that a template can name a component and set its fields by string. One function does
 * it all in a single pass guarded by a local static: it installs the game flow, runs the
 * registrations of the other modules, then adds its own classes. Each entry ties a string to a
 * member pointer, and Base names the framework class a view derives from. Nothing here creates a
 * view.
 */
#include "game/GameScreenComponents.h"

#include "game/CompetedMergeView.h"
#include "game/BtnUseItem.h"
#include "game/ContinueGameView.h"
#include "game/GameOverView.h"
#include "game/GameView.h"
#include "game/ItemHintView.h"
#include "game/NewRecordView.h"
#include "game/Pause.h"
#include "game/PauseView.h"
#include "game/ResurrectionView.h"

#include "core/CoreComponents.h"
#include "core/GameController_Vantle.h"
#include "lang/LocalizedText.h"
#include "game/GlobalGameManager.h"
#include "ui/UIComponents.h"

#include "battle/BattleScreens.h"
#include "redpacket/RedPackageButton.h"
#include "battle/RedBattleButton.h"

#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void RegisterGameScreenComponents() {
    // The initialiser of a local static runs once, and a second thread arriving meanwhile waits
    // for it. No function called in here may call back into this one: re-entering a static's
    // initialiser is undefined behaviour.
    static const bool registered = [] {
        GlobalGameManager::InstallGameFlow();
        UI::RegisterUIComponents();
        RegisterRedPacketComponents();
        RegisterBattleScreenComponents();
        RegisterRedBattleButton();
        RegisterCoreComponents();
        // The strings are what a template's fields are matched by, so a member can be renamed in
        // C++ as long as its string stays. That goes for odd spellings too, such as hightScoreTxt
        // below.
        engine::RegisterComponent<GameView>("GameView")
            .Base<UI::BaseView>()
            .Field("highTxt", &GameView::highTxt)
            .Field("scoreTxt", &GameView::scoreTxt)
            .Field("backBtn", &GameView::backBtn)
            .Field("pauseBtn", &GameView::pauseBtn)
            .Field("helpBtn", &GameView::helpBtn)
            .Field("redBtn", &GameView::redBtn)
            .Field("guideMask", &GameView::guideMask)
            .Field("currentGame", &GameView::currentGame)
            .Field("tipTxt", &GameView::tipTxt)
            .Field("guideHand", &GameView::guideHand)
            .Field("itemBtn", &GameView::itemBtn);
        // BtnUseItem and Pause are the entries without a Base; every view registered here names
        // one.
        engine::RegisterComponent<BtnUseItem>("BtnUseItem")
            .Field("adGroup", &BtnUseItem::adGroup)
            .Field("freeGroup", &BtnUseItem::freeGroup)
            .Field("cntTxt", &BtnUseItem::cntTxt);
        engine::RegisterComponent<ItemHintView>("ItemHintView")
            .Base<UI::AnimateView>()
            .Field("btnOk", &ItemHintView::btnOk)
            .Field("btnCenter", &ItemHintView::btnCenter)
            .Field("pages", &ItemHintView::pages);
        engine::RegisterComponent<GameOverView>("GameOverView")
            .Base<UI::AnimateView>()
            .Field("scoreTxt", &GameOverView::scoreTxt)
            .Field("hightScoreTxt", &GameOverView::hightScoreTxt)
            .Field("resetBtn", &GameOverView::resetBtn)
            .Field("homeBtn", &GameOverView::homeBtn)
            .Field("rankObj", &GameOverView::rankObj)
            .Field("infoRoot", &GameOverView::infoRoot);
        engine::RegisterComponent<NewRecordView>("NewRecordView").Base<UI::AnimateView>();
        engine::RegisterComponent<PauseView>("PauseView")
            .Base<UI::AnimateView>()
            .Field("restartBtn", &PauseView::restartBtn)
            .Field("continueBtn", &PauseView::continueBtn)
            .Field("homeBtn", &PauseView::homeBtn)
            .Field("scoreTxt", &PauseView::scoreTxt)
            .Field("scoreHightTxt", &PauseView::scoreHightTxt)
            .Field("freeze", &PauseView::freeze);
        engine::RegisterComponent<Pause>("Pause");
        engine::RegisterComponent<ResurrectionView>("ResurrectionView")
            .Base<UI::AnimateView>()
            .Field("continueBtn", &ResurrectionView::continueBtn)
            .Field("noBtn", &ResurrectionView::noBtn)
            .Field("progressImg", &ResurrectionView::progressImg)
            .Field("hearts", &ResurrectionView::hearts)
            .Field("numTxt", &ResurrectionView::numTxt);
        engine::RegisterComponent<CompetedMergeView>("CompetedMergeView")
            .Base<UI::DialogView>()
            .Field("img", &CompetedMergeView::img);
        engine::RegisterComponent<ContinueGameView>("ContinueGameView").Base<UI::AnimateView>();
        // The value only gives the static something to hold; what counts is that the lambda has
        // run.
        return true;
    }();
    (void)registered;
}
