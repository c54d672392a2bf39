#pragma once
// NumberHelper: the remote number configuration's download, as the rest of the game calls it today. The
// download itself comes with the remote-configuration work, which replaces this implementation, not the call
// sites: for now the request is logged and the routine ends at once, leaving the configuration as it is.

#include "engine/core/Routine.h"

#include <functional>

namespace ThirdInnerSdk {

class NumberHelper {
public:
    // The download routine; run it on an owner (StartRoutine). `callback` is accepted and never called.
    static engine::Routine RequestRemoteConfig(std::function<void()> callback);
};

}  // namespace ThirdInnerSdk
