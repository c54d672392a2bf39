#pragma once
// The records of the second indexed UI event bus: the parameters and the pooled event handed to handlers.

#include "engine/core/Math.h"
#include "util/CutoutConfig.h"
#include "bus/enUIEventID.h"
#include "bus/PooledUIEvent.h"
#include "util/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>

namespace UI {

// A value record, copied into the pooled event on dispatch. Every field starts at zero / empty.
struct stUIEventParams {
    bool isGameScene = false;
    std::int32_t int_param1 = 0;
    std::int32_t int_param2 = 0;
    std::int64_t long_param1 = 0;
    std::int64_t long_param2 = 0;
    DateTime dateTime_param1;
    DateTime dateTime_param2;
    std::string str_param1;
    std::string str_gameType;
    bool bool_param1 = false;
    bool bool_param2 = false;
    float float_param1 = 0.0f;
    engine::Color color_param1 = engine::Color::Clear();
    std::optional<CutoutConfig> cutoutConfig_param1;  // none = not set
    std::string source;
};

// The pooled record of this bus.
using HUIEvent = PooledUIEvent<enUIEventID, stUIEventParams>;

}  // namespace UI
