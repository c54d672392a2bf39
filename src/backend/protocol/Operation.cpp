#include "backend/protocol/Operation.h"

namespace ThirdInnerSdk {
namespace {

struct OperationEntry {
    OPERATION op;
    std::string_view name;
    std::string_view path;
};

constexpr std::array<OperationEntry, 10> kTable = {{
    {OPERATION::START_USER_ACCOUNT, "START_USER_ACCOUNT", "user/start"},
    {OPERATION::QUERY_REWARD, "QUERY_REWARD", "award/wheel"},
    {OPERATION::PERFORM_REWARD, "PERFORM_REWARD", "credit/wheel"},
    {OPERATION::PERFORM_REDRAW, "PERFORM_REDRAW", "user/redraw"},
    {OPERATION::REDRAW_HISTORY, "REDRAW_HISTORY", "user/history"},
    {OPERATION::BATTLE_HEART, "BATTLE_HEART", "world/heart"},
    {OPERATION::BATTLE_INFOS, "BATTLE_INFOS", "world/user"},
    {OPERATION::REVENGE_INFOS, "REVENGE_INFOS", "world/history"},
    {OPERATION::BATTLE_HISTORY, "BATTLE_HISTORY", "world/history"},
    {OPERATION::BATTLE_START, "BATTLE_START", "world/add"},
}};

const OperationEntry* Find(OPERATION op) {
    for (const OperationEntry& entry : kTable) {
        if (entry.op == op) return &entry;
    }
    return nullptr;
}

}  // namespace

std::string_view OperationName(OPERATION op) {
    const OperationEntry* entry = Find(op);
    return entry ? entry->name : std::string_view{};
}

std::optional<OPERATION> OperationFromName(std::string_view name) {
    for (const OperationEntry& entry : kTable) {
        if (entry.name == name) return entry.op;
    }
    return std::nullopt;
}

std::string_view OperationPath(OPERATION op) {
    const OperationEntry* entry = Find(op);
    return entry ? entry->path : std::string_view{};
}

}  // namespace ThirdInnerSdk
