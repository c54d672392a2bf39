#include "util/GameUtil.h"

#include "engine/core/Log.h"
#include "util/StackTrace.h"

#include <exception>

namespace util_detail {

std::string LogCaughtException(const std::string& typeName) {
    std::string message;
    try {
        throw;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "unknown exception";
    }
    // Skip this function; the next frames are the guarded call and whoever made it.
    std::string trace = CurrentStackTrace(1);
    if (typeName.empty()) {
        engine::Log::Error("TryCatchAction Exception (callback)  , error : " + message + " , stackTrace: " + trace + " .");
    } else {
        engine::Log::Error("TryCatchAction Exception <T: '" + typeName + "' >(callback)  , error : " + message +
                           " , stackTrace: " + trace + " .");
    }
    return message;
}

}  // namespace util_detail

void GameUtil::TryCatchAction(const std::function<void()>& callback,
                              const std::function<void(const std::string&)>& failCallBack) {
    if (!callback) return;
    std::string message;
    try {
        callback();
        return;
    } catch (...) {
        message = util_detail::LogCaughtException("");
    }
    // The fail handler is guarded too: nothing leaves a guarded call.
    if (failCallBack) TryCatchAction([&] { failCallBack(message); });
}
