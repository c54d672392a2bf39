#pragma once
// The red-packet analytics events, one sender each. The account sends some of them itself; the red-packet
// trigger (SpriteManager) offers the same senders to the red-packet screens. Amounts go as decimal text.

#include <string>

namespace RedPacketEvents {

void SendRedGetEvent(const std::string& source);
void SendRedInitEvent(float total);
void SendRedOpenSendEvent(const std::string& source);
void SendRedOpenFinishEvent(float reward, const std::string& source, const std::string& errMsg);
void SendRedSaveSendEvent(float reward, const std::string& source);
void SendRedSaveFinishEvent(float reward, const std::string& source, const std::string& errMsg);
void SendRedRedrawSendEvent(const std::string& source);
// The withdrawal's reply ("RED_REDRAW_FINISH"); the name is the one the screens have always called.
void SendRedSaveFinishEvent(const std::string& source, const std::string& errMsg);

}  // namespace RedPacketEvents
