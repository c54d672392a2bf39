/*
 * Builds the one-line text form of a cutout configuration, printing the colour into a fixed buffer
 * first.
 */
#include "util/CutoutConfig.h"

#include <cstdio>

namespace UI {

std::string CutoutConfig::ToString() const {
    char color[64];
    std::snprintf(color, sizeof color, "RGBA(%.3f, %.3f, %.3f, %.3f)", colorForCutout.r, colorForCutout.g,
                  colorForCutout.b, colorForCutout.a);
    return "imgCutout:" + std::string(imgCutout) + ",colorForCutout:" + color;
}

}  // namespace UI
