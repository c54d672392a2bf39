#pragma once
// The operation table (Operation.h) as types: one OperationRow per operation with its name, path and the
// request and reply records it carries, and ForEachOperation / VisitOperation to walk the rows. The game's
// reply handlers, the reference server's dispatch and the round-trip tests are written against these, so a new
// row reaches all three.

#include "backend/protocol/Operation.h"
#include "backend/protocol/ReplyRecords.h"
#include "backend/protocol/RequestRecords.h"

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ThirdInnerSdk {

// One row: `op`, `name`, `path`, `Request` (the record sent) and `Reply` (the data member of a success).
template <OPERATION Op>
struct OperationRow;

#define VANTLE_OPERATION_ROW(NAME, PATH, REQUEST, REPLY)       \
    template <>                                                \
    struct OperationRow<OPERATION::NAME> {                     \
        static constexpr OPERATION op = OPERATION::NAME;       \
        static constexpr std::string_view name = #NAME;        \
        static constexpr std::string_view path = PATH;         \
        using Request = REQUEST;                               \
        using Reply = REPLY;                                   \
    };
VANTLE_BACKEND_OPERATIONS(VANTLE_OPERATION_ROW)
#undef VANTLE_OPERATION_ROW

template <OPERATION Op>
using RequestOf = typename OperationRow<Op>::Request;
template <OPERATION Op>
using ReplyOf = typename OperationRow<Op>::Reply;

// Calls f(OperationRow<op>{}) for every operation, in value order. In f, `decltype(row)` is the row's type.
template <class F>
constexpr void ForEachOperation(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(OperationRow<kAllOperations[I]>{}), ...);
    }(std::make_index_sequence<kAllOperations.size()>{});
}

// Calls f(OperationRow<op>{}) for the row of `op`, a value known only at run time; false when no row has it.
template <class F>
constexpr bool VisitOperation(OPERATION op, F&& f) {
    bool found = false;
    ForEachOperation([&](auto row) {
        if (found || decltype(row)::op != op) return;
        found = true;
        f(row);
    });
    return found;
}

// The server reads a request before it knows which of the rows sharing its path it is, so those rows must
// carry one request record.
consteval bool SharedPathsCarryOneRequest() {
    bool one = true;
    ForEachOperation([&](auto a) {
        ForEachOperation([&](auto b) {
            using A = decltype(a);
            using B = decltype(b);
            if (A::path == B::path && !std::is_same_v<typename A::Request, typename B::Request>) one = false;
        });
    });
    return one;
}
static_assert(SharedPathsCarryOneRequest(), "operations that share a path must carry the same request record");

}  // namespace ThirdInnerSdk
