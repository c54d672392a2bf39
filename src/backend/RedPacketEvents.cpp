/*
 * Builds the red-packet analytics events and hands them to AnalyticsTool. Parameters go as one
 * flat list in which each name is followed by its value, so a new parameter always adds two
 * entries. The senders keep no state and can be called in any order.
 */
#include "backend/RedPacketEvents.h"

#include "analytics/AnalyticsTool.h"
#include "util/GameUtil.h"

namespace RedPacketEvents {
namespace {

std::string Amount(float value) { return GameUtil::Format("{0}", value); }

}  // namespace

void SendRedGetEvent(const std::string& source) { AnalyticsTool::inst().EventBuild("RED_GET", {"source", source}); }

// Shares its event name with SendRedOpenFinishEvent; the "storage" parameter marks this one.
void SendRedInitEvent(float total) { AnalyticsTool::inst().EventBuild("RED_OPEN_FINISH", {"storage", Amount(total)}); }

void SendRedOpenSendEvent(const std::string& source) {
    AnalyticsTool::inst().EventBuild("RED_OPEN_SEND", {"source", source});
}

void SendRedOpenFinishEvent(float reward, const std::string& source, const std::string& errMsg) {
    AnalyticsTool::inst().EventBuild("RED_OPEN_FINISH", {"msg", errMsg, "reward", Amount(reward), "source", source});
}

void SendRedSaveSendEvent(float reward, const std::string& source) {
    AnalyticsTool::inst().EventBuild("RED_SAVE_SEND", {"reward", Amount(reward), "source", source});
}

void SendRedSaveFinishEvent(float reward, const std::string& source, const std::string& errMsg) {
    AnalyticsTool::inst().EventBuild("RED_SAVE_FINISH", {"msg", errMsg, "reward", Amount(reward), "source", source});
}

void SendRedRedrawSendEvent(const std::string& source) {
    AnalyticsTool::inst().EventBuild("RED_REDRAW_SEND", {"source", source});
}

// The overload is chosen by the arguments: two texts report the withdrawal here, while an amount
// with two texts reports RED_SAVE_FINISH.
void SendRedSaveFinishEvent(const std::string& source, const std::string& errMsg) {
    AnalyticsTool::inst().EventBuild("RED_REDRAW_FINISH", {"msg", errMsg, "source", source});
}

}  // namespace RedPacketEvents
