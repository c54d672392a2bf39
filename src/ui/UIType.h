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

// The registry, in creation order: X(entry, resource path, shared canvas configuration). This list alone makes
// the entries, their definitions and UIType::All.
#define VANTLE_UI_TYPES(X) \
    X(RedPackageFlyView, "View/RedPackage/RedPackageFly", OVERLAY) \
    X(RedPackageView1, "View/RedPackage/RedPackageView1", DIALOG) \
    X(RedPackageView2, "View/RedPackage/RedPackageView2", DIALOG) \
    X(RedPackageView3, "View/RedPackage/RedPackageView3", DIALOG) \
    X(RedPackageView4, "View/RedPackage/RedPackageView4", DIALOG) \
    X(RedPackageView5, "View/RedPackage/RedPackageView5", DIALOG) \
    X(RedPackageDialog, "View/RedPackage/RedDialogView", DIALOG) \
    X(RedPackageHistoryView, "View/RedPackage/RedRedrawHistoryView", DIALOG) \
    X(BattleMainView, "View/Battle/BattleMainView", DIALOG) \
    X(BattleGameView, "View/Battle/BattleGameView", OVERLAY) \
    X(BattleFailedView, "View/Battle/BattleFailedView", DIALOG) \
    X(BattleWinView, "View/Battle/BattleWinView", DIALOG) \
    X(BattleHistoryView, "View/Battle/BattleHistoryView", DIALOG) \
    X(BattleNotifyView, "View/Battle/BattleNotifyView", DIALOG) \
    X(LauncherView, "View/LauncherView", NORMAL) \
    X(SceneLoadingView, "View/SceneLoadingView", OVERLAY) \
    X(HomeView, "View/HomeView", NORMAL) \
    X(GameView, "View/GameView", NORMAL) \
    X(GuideView, "View/GuideView", NORMAL) \
    X(GameOverView, "View/GameOverView", DIALOG) \
    X(Guide20View, "View/Guide20View", DIALOG) \
    X(NetworkErrorView, "View/Dialogs/NetworkErrorView", OVERLAY) \
    X(TipView, "View/Dialogs/TipView", OVERLAY) \
    X(GameTipView, "View/Dialogs/GameTipView", OVERLAY) \
    X(DialogView, "View/Dialogs/DialogView", OVERLAY) \
    X(ExitAffirmView, "View/Dialogs/ExitAffirmView", DIALOG) \
    X(CompetedNoticeView, "View/Dialogs/CompetedNoticeView", DIALOG) \
    X(ContinueGameView, "View/Dialogs/ContinueGameView", DIALOG) \
    X(CompetedMergeView, "View/Dialogs/CompetedMergeView", DIALOG) \
    X(PauseView, "View/Dialogs/PauseView", DIALOG) \
    X(SettingView, "View/Dialogs/SettingView", DIALOG) \
    X(HelpView, "View/Dialogs/HelpView", DIALOG) \
    X(ResurrectionView, "View/Dialogs/ResurrectionView", DIALOG) \
    X(ItemHintView, "View/Dialogs/ItemHintView", DIALOG) \
    X(ItemUseView, "View/Dialogs/ItemUseView", DIALOG) \
    X(NewRecordView, "View/Dialogs/NewRecordView", DIALOG) \
    X(LaunchGuideView, "View/LaunchGuideView", DIALOG) \
    X(DailyCompleteView, "View/Dialogs/DailyCompleteView", DIALOG) \
    X(DailyGuideView, "View/Dialogs/DailyGuideView", DIALOG) \
    X(DownloadView, "View/Dialogs/DownloadView", OVERLAY) \
    X(LoadingTipView, "View/Dialogs/LoadingTipView", OVERLAY) \
    X(LoadingGameView, "View/Dialogs/LoadingGameView", OVERLAY) \
    X(TimesUpView, "View/Dialogs/TimesUpView", OVERLAY)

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

    // ---- The registry (VANTLE_UI_TYPES) ----
#define VANTLE_UI_DECLARE(name, path, config) static const UIType name;
    VANTLE_UI_TYPES(VANTLE_UI_DECLARE)
#undef VANTLE_UI_DECLARE

#define VANTLE_UI_COUNT(name, path, config) +1
    static constexpr std::size_t kCount = 0 VANTLE_UI_TYPES(VANTLE_UI_COUNT);
#undef VANTLE_UI_COUNT
    // Every entry, in creation order.
    static const std::array<const UIType*, kCount> All;

private:
    static constexpr std::string_view NameOf(std::string_view path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? path : path.substr(slash + 1);
    }
};

#define VANTLE_UI_DEFINE(name, path, config) \
    inline constexpr UIType UIType::name{path, CanvansConfig::config##_CANVANS_CONFIG};
VANTLE_UI_TYPES(VANTLE_UI_DEFINE)
#undef VANTLE_UI_DEFINE

#define VANTLE_UI_ADDRESS(name, path, config) &UIType::name,
inline constexpr std::array<const UIType*, UIType::kCount> UIType::All{VANTLE_UI_TYPES(VANTLE_UI_ADDRESS)};
#undef VANTLE_UI_ADDRESS

}  // namespace UI
