#pragma once
// The view registry: one UIType per kind of view, naming its template's resource path and the canvas it is
// drawn with. Entries are compared by identity: every map and search of the UI framework keys on the entry
// object itself, never on its path.
//
//   ContextManager::PushContext(std::make_shared<SettingContext>());    // SettingContext names UIType::SettingView
//   if (context->ViewType == UIType::TipView) ...                       // the same entry object

#include "ui/CanvansConfig.h"
#include "util/CutoutConfig.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace UI {

class UIType {
public:
    // An entry drawn with a shared canvas configuration. Paths are string literals: entries live for the run.
    template <std::size_t N>
    constexpr UIType(const char (&path)[N], const CanvansConfig& config)
        : Path(path, N - 1), Name(NameOf(Path)), canvansConfig(config) {}
    // An entry with a fresh configuration of its own (Normal, match width or height, 0).
    template <std::size_t N>
    explicit constexpr UIType(const char (&path)[N])
        : Path(path, N - 1), Name(NameOf(Path)), canvansConfig(ownConfig_) {}

    UIType(const UIType&) = delete;
    UIType& operator=(const UIType&) = delete;

    // "path : {Path} name : {Name}".
    std::string ToString() const;

    // Identity: the same entry object.
    friend bool operator==(const UIType& a, const UIType& b) { return &a == &b; }

private:
    CanvansConfig ownConfig_{};  // only for entries built without a shared configuration

public:
    const std::string_view Path;          // resource path of the view template ("View/HomeView")
    const std::string_view Name;          // the part after the last "/": the live instance's and the page's name
    const CanvansConfig& canvansConfig;   // a shared instance, or this entry's own default
    const CutoutConfig cutoutConfig{};    // the band behind the cut-out while the view is on top

    // ---- The registry, in creation order ----
    static const UIType RedPackageFlyView;
    static const UIType RedPackageView1;
    static const UIType RedPackageView2;
    static const UIType RedPackageView3;
    static const UIType RedPackageView4;
    static const UIType RedPackageView5;
    static const UIType RedPackageDialog;
    static const UIType RedPackageHistoryView;
    static const UIType BattleMainView;
    static const UIType BattleGameView;
    static const UIType BattleFailedView;
    static const UIType BattleWinView;
    static const UIType BattleHistoryView;
    static const UIType BattleNotifyView;
    static const UIType LauncherView;
    static const UIType SceneLoadingView;
    static const UIType HomeView;
    static const UIType GameView;
    static const UIType GuideView;
    static const UIType GameOverView;
    static const UIType Guide20View;
    static const UIType NetworkErrorView;
    static const UIType TipView;
    static const UIType GameTipView;
    static const UIType DialogView;
    static const UIType ExitAffirmView;
    static const UIType CompetedNoticeView;
    static const UIType ContinueGameView;
    static const UIType CompetedMergeView;
    static const UIType PauseView;
    static const UIType SettingView;
    static const UIType HelpView;
    static const UIType ResurrectionView;
    static const UIType ItemHintView;
    static const UIType ItemUseView;
    static const UIType NewRecordView;
    static const UIType LaunchGuideView;
    static const UIType DailyCompleteView;
    static const UIType DailyGuideView;
    static const UIType DownloadView;
    static const UIType LoadingTipView;
    static const UIType LoadingGameView;
    static const UIType TimesUpView;

    static constexpr std::size_t kCount = 43;
    // Every entry above, in creation order.
    static const std::array<const UIType*, kCount> All;

private:
    static constexpr std::string_view NameOf(std::string_view path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? path : path.substr(slash + 1);
    }
};

#define VANTLE_UI_ENTRY(name, path, config) \
    inline constexpr UIType UIType::name{path, CanvansConfig::config##_CANVANS_CONFIG};
VANTLE_UI_ENTRY(RedPackageFlyView, "View/RedPackage/RedPackageFly", OVERLAY)
VANTLE_UI_ENTRY(RedPackageView1, "View/RedPackage/RedPackageView1", DIALOG)
VANTLE_UI_ENTRY(RedPackageView2, "View/RedPackage/RedPackageView2", DIALOG)
VANTLE_UI_ENTRY(RedPackageView3, "View/RedPackage/RedPackageView3", DIALOG)
VANTLE_UI_ENTRY(RedPackageView4, "View/RedPackage/RedPackageView4", DIALOG)
VANTLE_UI_ENTRY(RedPackageView5, "View/RedPackage/RedPackageView5", DIALOG)
VANTLE_UI_ENTRY(RedPackageDialog, "View/RedPackage/RedDialogView", DIALOG)
VANTLE_UI_ENTRY(RedPackageHistoryView, "View/RedPackage/RedRedrawHistoryView", DIALOG)
VANTLE_UI_ENTRY(BattleMainView, "View/Battle/BattleMainView", DIALOG)
VANTLE_UI_ENTRY(BattleGameView, "View/Battle/BattleGameView", OVERLAY)
VANTLE_UI_ENTRY(BattleFailedView, "View/Battle/BattleFailedView", DIALOG)
VANTLE_UI_ENTRY(BattleWinView, "View/Battle/BattleWinView", DIALOG)
VANTLE_UI_ENTRY(BattleHistoryView, "View/Battle/BattleHistoryView", DIALOG)
VANTLE_UI_ENTRY(BattleNotifyView, "View/Battle/BattleNotifyView", DIALOG)
VANTLE_UI_ENTRY(LauncherView, "View/LauncherView", NORMAL)
VANTLE_UI_ENTRY(SceneLoadingView, "View/SceneLoadingView", OVERLAY)
VANTLE_UI_ENTRY(HomeView, "View/HomeView", NORMAL)
VANTLE_UI_ENTRY(GameView, "View/GameView", NORMAL)
VANTLE_UI_ENTRY(GuideView, "View/GuideView", NORMAL)
VANTLE_UI_ENTRY(GameOverView, "View/GameOverView", DIALOG)
VANTLE_UI_ENTRY(Guide20View, "View/Guide20View", DIALOG)
VANTLE_UI_ENTRY(NetworkErrorView, "View/Dialogs/NetworkErrorView", OVERLAY)
VANTLE_UI_ENTRY(TipView, "View/Dialogs/TipView", OVERLAY)
VANTLE_UI_ENTRY(GameTipView, "View/Dialogs/GameTipView", OVERLAY)
VANTLE_UI_ENTRY(DialogView, "View/Dialogs/DialogView", OVERLAY)
VANTLE_UI_ENTRY(ExitAffirmView, "View/Dialogs/ExitAffirmView", DIALOG)
VANTLE_UI_ENTRY(CompetedNoticeView, "View/Dialogs/CompetedNoticeView", DIALOG)
VANTLE_UI_ENTRY(ContinueGameView, "View/Dialogs/ContinueGameView", DIALOG)
VANTLE_UI_ENTRY(CompetedMergeView, "View/Dialogs/CompetedMergeView", DIALOG)
VANTLE_UI_ENTRY(PauseView, "View/Dialogs/PauseView", DIALOG)
VANTLE_UI_ENTRY(SettingView, "View/Dialogs/SettingView", DIALOG)
VANTLE_UI_ENTRY(HelpView, "View/Dialogs/HelpView", DIALOG)
VANTLE_UI_ENTRY(ResurrectionView, "View/Dialogs/ResurrectionView", DIALOG)
VANTLE_UI_ENTRY(ItemHintView, "View/Dialogs/ItemHintView", DIALOG)
VANTLE_UI_ENTRY(ItemUseView, "View/Dialogs/ItemUseView", DIALOG)
VANTLE_UI_ENTRY(NewRecordView, "View/Dialogs/NewRecordView", DIALOG)
VANTLE_UI_ENTRY(LaunchGuideView, "View/LaunchGuideView", DIALOG)
VANTLE_UI_ENTRY(DailyCompleteView, "View/Dialogs/DailyCompleteView", DIALOG)
VANTLE_UI_ENTRY(DailyGuideView, "View/Dialogs/DailyGuideView", DIALOG)
VANTLE_UI_ENTRY(DownloadView, "View/Dialogs/DownloadView", OVERLAY)
VANTLE_UI_ENTRY(LoadingTipView, "View/Dialogs/LoadingTipView", OVERLAY)
VANTLE_UI_ENTRY(LoadingGameView, "View/Dialogs/LoadingGameView", OVERLAY)
VANTLE_UI_ENTRY(TimesUpView, "View/Dialogs/TimesUpView", OVERLAY)
#undef VANTLE_UI_ENTRY

inline constexpr std::array<const UIType*, UIType::kCount> UIType::All{
    &RedPackageFlyView, &RedPackageView1, &RedPackageView2, &RedPackageView3, &RedPackageView4,
    &RedPackageView5, &RedPackageDialog, &RedPackageHistoryView, &BattleMainView, &BattleGameView,
    &BattleFailedView, &BattleWinView, &BattleHistoryView, &BattleNotifyView, &LauncherView,
    &SceneLoadingView, &HomeView, &GameView, &GuideView, &GameOverView,
    &Guide20View, &NetworkErrorView, &TipView, &GameTipView, &DialogView,
    &ExitAffirmView, &CompetedNoticeView, &ContinueGameView, &CompetedMergeView, &PauseView,
    &SettingView, &HelpView, &ResurrectionView, &ItemHintView, &ItemUseView,
    &NewRecordView, &LaunchGuideView, &DailyCompleteView, &DailyGuideView, &DownloadView,
    &LoadingTipView, &LoadingGameView, &TimesUpView,
};

}  // namespace UI
