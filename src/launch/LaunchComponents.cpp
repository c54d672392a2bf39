/*
 * Makes the launch scene's components known to the template registry under their type names, with
 * LaunchView's four display fields settable from a template.
 */
#include "launch/LaunchComponents.h"

#include "launch/GameLaunch.h"
#include "launch/LaunchView.h"
#include "ui/SceneLoadingView.h"

#include "ui/UIComponents.h"

#include "engine/template/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void RegisterLaunchComponents() {
    // The static's initialiser runs the registrations on the first call only; later calls find it
    // set and do nothing.
    static const bool registered = [] {
        UI::RegisterUIComponents();  // the base view first; it registers once
        engine::RegisterComponent<LaunchView>("LaunchView")
            .Field("contextTxt", &LaunchView::contextTxt)
            .Field("progressTxt", &LaunchView::progressTxt)
            .Field("progressImg", &LaunchView::progressImg)
            .Field("curProgress", &LaunchView::curProgress);
        engine::RegisterComponent<GameLaunch>("GameLaunch");
        engine::RegisterComponent<SceneLoadingView>("SceneLoadingView").Base<UI::BaseView>();
        return true;
    }();
    (void)registered;
}
