/*
 * Builds and logs the progress lines for the LoadAsync template in the header, one when a load
 * starts and up to two when it ends.
 */
#include "config/Res.h"

#include "engine/core/Log.h"

namespace corvan {

void Res::LogStart(const std::string& path) { engine::Log::Info("Load Start:" + path); }
void Res::LogSuccess(const std::string& path) { engine::Log::Info("Load Success:" + path); }
void Res::LogCallBack(const std::string& loaded) { engine::Log::Info("Load CallBack:" + loaded); }

}  // namespace corvan
