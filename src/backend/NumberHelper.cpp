#include "backend/NumberHelper.h"

#include "engine/core/Log.h"

namespace ThirdInnerSdk {

engine::Routine NumberHelper::RequestRemoteConfig(std::function<void()>) {
    engine::Log::Info("NumberHelper RequestRemoteConfig: the remote configuration download is not built yet");
    co_return;
}

}  // namespace ThirdInnerSdk
