/*
 * Checks how a cut-out configuration prints and that its colour setter works in place and returns
 * the object it was called on.
 */
#include "util/CutoutConfig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UI::CutoutConfig;

TEST(CutoutConfig, SharedInstancesDefaultAndTextForm) {
    struct Case {
        const char* what;
        CutoutConfig config;
        const char* text;
    };
    // Colour channels print with three decimals, so a full alpha reads 1.000.
    const std::vector<Case> cases = {
        {"default of a registry entry", CutoutConfig{}, "imgCutout:,colorForCutout:RGBA(0.965, 0.965, 0.965, 1.000)"},
        {"black", CutoutConfig::BLACK_CUTOUTCONFIG, "imgCutout:,colorForCutout:RGBA(0.278, 0.294, 0.310, 1.000)"},
        {"shop", CutoutConfig::SHOP_CUTOUTCONFIG, "imgCutout:title-shop,colorForCutout:RGBA(0.965, 0.965, 0.965, 1.000)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.config.ToString(), c.text) << c.what;
}

TEST(CutoutConfig, SetColorChangesAndReturnsTheSameObject) {
    CutoutConfig config;
    // Bound as a reference so the address check below can tell the object itself from a returned
    // copy.
    CutoutConfig& returned = config.SetColor(CutoutConfig::grayClolor);
    EXPECT_EQ(&returned, &config);
    EXPECT_EQ(config.colorForCutout, CutoutConfig::grayClolor);
    EXPECT_EQ(config, (CutoutConfig{"", CutoutConfig::grayClolor}));
}

}  // namespace
