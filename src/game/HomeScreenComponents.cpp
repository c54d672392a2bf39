/*
 * Wires the home screen, the launch guide and the help pages into the component registry, along
 * with the game flow and the component sets they build on. Everything runs inside the initializer
 * of one function-local static, so a repeated call falls straight through. The order within it
 * matters: shared registrations come first, then the three views.
 */
#include "game/HomeScreenComponents.h"

#include "game/HelpView.h"
#include "game/HomeView.h"
#include "game/LaunchGuideView.h"

#include "lang/LocalizedText.h"
#include "media/ButtonSwitch.h"
#include "game/GlobalGameManager.h"
#include "ui/UIComponents.h"

#include "battle/BattleScreens.h"
#include "redpacket/RedPackageButton.h"
#include "battle/RedBattleButton.h"

#include "engine/core/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

void RegisterHomeScreenComponents() {
    static const bool registered = [] {
        GlobalGameManager::InstallGameFlow();
        // The bases must be known first: a derived type copies their properties when registered.
        UI::RegisterUIComponents();
        RegisterRedPacketComponents();
        RegisterBattleScreenComponents();
        RegisterRedBattleButton();
        // Each Field ties a property name to a member pointer. The name is a plain string, so
        // renaming the member in C++ does not change it, and the two must be kept in step by hand.
        engine::RegisterComponent<HomeView>("HomeView")
            .Base<UI::BaseView>()
            .Field("startBtn", &HomeView::startBtn)
            .Field("settingBtn", &HomeView::settingBtn)
            .Field("helpBtn", &HomeView::helpBtn)
            .Field("btnRedPackage", &HomeView::btnRedPackage)
            .Field("bestScoreTxt", &HomeView::bestScoreTxt);
        engine::RegisterComponent<LaunchGuideView>("LaunchGuideView")
            .Base<UI::BaseView>()
            .Field("startBtn", &LaunchGuideView::startBtn)
            .Field("passBtn", &LaunchGuideView::passBtn)
            .Field("nextBtn", &LaunchGuideView::nextBtn)
            .Field("left", &LaunchGuideView::left)
            .Field("right", &LaunchGuideView::right)
            .Field("pages", &LaunchGuideView::pages);
        engine::RegisterComponent<HelpView>("HelpView")
            .Base<UI::AnimateView>()
            .Field("toggles", &HelpView::toggles)
            .Field("targets", &HelpView::targets)
            .Field("left", &HelpView::left)
            .Field("right", &HelpView::right);
        // The value itself carries nothing; it only gives the static something to hold.
        return true;
    }();
    (void)registered;
}
