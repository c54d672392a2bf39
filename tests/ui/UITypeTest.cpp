/*
 * Checks the table of view entries and the canvas configurations they refer to, without opening a
 * host. An entry is a compile-time constant with a path, a name derived from it and a
 * configuration that is either shared or its own default. Identity matters throughout: entries and
 * shared configurations are compared by address, so two with equal contents are still different.
 */
#include "ui/UIType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using UI::CameraType;
using UI::CanvansConfig;
using UI::CutoutConfig;
using UI::UIType;
using engine::ScreenMatchMode;

TEST(CanvansConfig, SharedInstancesAndTheDefaultOfAnEntryWithout) {
    struct Case {
        const char* what;
        // A reference keeps the address of the configuration under test and avoids a copy.
        const CanvansConfig& config;
        CameraType camera;
        ScreenMatchMode mode;
        float match;
        const char* text;
    };
    // Built from a path alone, so its configuration is the default: a Normal camera, matching by
    // width or height, with match 0. The shared ones use Expand with match 1 instead.
    static constexpr UIType kBare{"View/Bare"};
    const Case cases[] = {
        {"normal", CanvansConfig::NORMAL_CANVANS_CONFIG, CameraType::Normal, ScreenMatchMode::Expand, 1,
         "cameraType:Normal,screenMatchMode:1,matchWidthOrHeight:1"},
        {"dialog", CanvansConfig::DIALOG_CANVANS_CONFIG, CameraType::Dialog, ScreenMatchMode::Expand, 1,
         "cameraType:Dialog,screenMatchMode:1,matchWidthOrHeight:1"},
        {"overlay", CanvansConfig::OVERLAY_CANVANS_CONFIG, CameraType::Overlay, ScreenMatchMode::Expand, 1,
         "cameraType:Overlay,screenMatchMode:1,matchWidthOrHeight:1"},
        {"entry without one", kBare.canvansConfig, CameraType::Normal, ScreenMatchMode::MatchWidthOrHeight, 0,
         "cameraType:Normal,screenMatchMode:0,matchWidthOrHeight:0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.config.cameraType, c.camera) << c.what;
        EXPECT_EQ(c.config.screenMatchMode, c.mode) << c.what;
        EXPECT_EQ(c.config.matchWidthOrHeight, c.match) << c.what;
        // The text gives the camera type by name but the match mode as its number, 1 for Expand
        // and 0 for MatchWidthOrHeight.
        EXPECT_EQ(c.config.ToString(), c.text) << c.what;
    }
    // The default is the entry's own, not a shared one.
    static constexpr UIType kOtherBare{"Other"};
    EXPECT_NE(&kBare.canvansConfig, &kOtherBare.canvansConfig);
    EXPECT_EQ(kOtherBare.Name, "Other");  // no slash: the whole path
}

TEST(UIType, EveryEntryIsListedOnceWithItsOwnPathAndASharedConfiguration) {
    // Sets drop duplicates, so a repeated pointer or path leaves a set smaller than All and fails
    // the size checks after the loop.
    std::set<const UIType*> entries;
    std::set<std::string_view> paths;
    for (const UIType* entry : UIType::All) {
        ASSERT_NE(entry, nullptr);
        entries.insert(entry);
        paths.insert(entry->Path);
        EXPECT_EQ(entry->cutoutConfig, CutoutConfig{}) << entry->ToString();  // every entry keeps the default
        const auto& config = entry->canvansConfig;
        // Compares addresses, not values: an entry whose own configuration merely had the same
        // contents would fail here.
        EXPECT_TRUE(&config == &CanvansConfig::NORMAL_CANVANS_CONFIG ||
                    &config == &CanvansConfig::DIALOG_CANVANS_CONFIG ||
                    &config == &CanvansConfig::OVERLAY_CANVANS_CONFIG)
            << entry->ToString() << " must use a shared configuration";
    }
    EXPECT_EQ(entries.size(), UIType::All.size()) << "an entry is listed twice";
    EXPECT_EQ(paths.size(), UIType::All.size()) << "every entry has its own path";
}

// The name is the part of the path after the last slash, not the constant's own name:
// RedPackageDialog is called RedDialogView, and RedPackageFlyView is called RedPackageFly.
TEST(UIType, EntriesOfNoteCarryTheirPathNameAndCamera) {
    struct Case {
        const UIType& entry;
        const char* path;
        const char* name;
        CameraType camera;
    };
    const Case cases[] = {
        {UIType::RedPackageDialog, "View/RedPackage/RedDialogView", "RedDialogView", CameraType::Dialog},
        {UIType::RedPackageFlyView, "View/RedPackage/RedPackageFly", "RedPackageFly", CameraType::Overlay},
        {UIType::HomeView, "View/HomeView", "HomeView", CameraType::Normal},
        {UIType::DialogView, "View/Dialogs/DialogView", "DialogView", CameraType::Overlay},
        {UIType::TipView, "View/Dialogs/TipView", "TipView", CameraType::Overlay},
        {UIType::GameTipView, "View/Dialogs/GameTipView", "GameTipView", CameraType::Overlay},
        {UIType::ExitAffirmView, "View/Dialogs/ExitAffirmView", "ExitAffirmView", CameraType::Dialog},
        {UIType::LaunchGuideView, "View/LaunchGuideView", "LaunchGuideView", CameraType::Dialog},
        {UIType::SceneLoadingView, "View/SceneLoadingView", "SceneLoadingView", CameraType::Overlay},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.Path, c.path);
        EXPECT_EQ(c.entry.Name, c.name) << c.path;
        EXPECT_EQ(c.entry.canvansConfig.cameraType, c.camera) << c.path;
        // All holds pointers, so the search needs the address of the real entry, which the
        // reference in Case preserves.
        EXPECT_NE(std::ranges::find(UIType::All, &c.entry), UIType::All.end()) << c.path << " is missing from All";
    }
    EXPECT_EQ(UIType::RedPackageHistoryView.ToString(),
              "path : View/RedPackage/RedRedrawHistoryView name : RedRedrawHistoryView");
}

TEST(UIType, ComparedByIdentityNotByPath) {
    // Has the same path and the same shared configuration as HomeView, so the address is all that
    // separates them. Code that looks up a view must therefore pass the listed constant, not an
    // entry rebuilt from its path.
    static constexpr UIType kLookalike{"View/HomeView", CanvansConfig::NORMAL_CANVANS_CONFIG};
    EXPECT_EQ(kLookalike.Path, UIType::HomeView.Path);
    EXPECT_FALSE(kLookalike == UIType::HomeView);
    EXPECT_TRUE(UIType::HomeView == UIType::HomeView);
}

}  // namespace
