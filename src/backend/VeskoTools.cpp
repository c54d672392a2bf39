#include "backend/VeskoTools.h"

#include <cmath>
#include <cstdio>

std::string VeskoTools::GetMoneyString(int cash, bool hasFloat) {
    // Single precision on purpose: the texts must match what the screens always showed.
    const float value = static_cast<float>(cash) / 100.0f;
    char text[48];
    if (hasFloat)
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    else
        std::snprintf(text, sizeof text, "%ld", std::lround(value));
    return std::string(text) + "元";
}
