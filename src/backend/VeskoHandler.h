#pragma once
// The reply parsers: one per row of the operation table (OperationTable.h), each turns the data member of a
// success reply into the row's reply record and broadcasts it on the message bus under the operation. Data that
// does not parse is logged and not broadcast.

#include "backend/protocol/Operation.h"

#include <functional>
#include <map>
#include <string>

namespace ThirdInnerSdk {

// Takes the JSON text of a success reply's data member.
using ReplyHandler = std::function<void(const std::string& data)>;
using ReplyHandlerTable = std::map<OPERATION, ReplyHandler>;

class VeskoHandler {
public:
    // Puts the handler of every operation of the table into `table`.
    void RegisterMsg(ReplyHandlerTable& table);

    // A history reply may end a member without a value (`"list":}`): every ":}" becomes ":[]}".
    static std::string RepairHistoryText(std::string text);
    // True for the operations whose replies get that repair: those answering HistoryInfos (REVENGE_INFOS,
    // BATTLE_HISTORY).
    static bool IsHistory(OPERATION op);
};

}  // namespace ThirdInnerSdk
