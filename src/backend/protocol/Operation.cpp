/*
 * Looks up the names and paths of the backend operations in a constant table expanded from the
 * macro list in Operation.h, so a row added there appears here without further change. The views
 * returned point at string literals and stay valid for the whole run.
 */
#include "backend/protocol/Operation.h"

namespace ThirdInnerSdk {
namespace {

struct OperationEntry {
    OPERATION op;
    std::string_view name;
    std::string_view path;
};

constexpr std::array<OperationEntry, kAllOperations.size()> kTable = {{
#define VANTLE_OPERATION_ENTRY(name, path, request, reply) {OPERATION::name, #name, path},
    VANTLE_BACKEND_OPERATIONS(VANTLE_OPERATION_ENTRY)
#undef VANTLE_OPERATION_ENTRY
}};

// A value without a row, such as one cast from an int, gives nullptr, which the callers turn into
// an empty view.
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
        // The match is exact, including upper case.
        if (entry.name == name) return entry.op;
    }
    return std::nullopt;
}

std::string_view OperationPath(OPERATION op) {
    const OperationEntry* entry = Find(op);
    return entry ? entry->path : std::string_view{};
}

}  // namespace ThirdInnerSdk
