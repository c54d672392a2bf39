#pragma once
// One protocol request, deciphered: checks the token, parses and checks the request record, runs the
// rule and answers the envelope. Never throws; storage failures answer code 500. Logs the operation,
// the account id, the code and the time taken, never a token or a withdrawal's personal data.

#include "backend/protocol/HttpPackage.h"
#include "backend/protocol/Operation.h"
#include "server/AccountSafety.h"
#include "server/Random.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace refserver {

class Service {
public:
    using Clock = std::function<int64_t()>;  // milliseconds since 1970-01-01 UTC

    Service(Storage& storage, const Economy& economy, Random& random, Clock clock, bool logRequests);

    struct Outcome {
        std::optional<ThirdInnerSdk::OPERATION> op;  // none for a path that is no operation
        ThirdInnerSdk::HttpPackage package;
    };

    // `path` is below "api/app/fc/"; `plainJson` is the deciphered body; `peer` the source address ("" unknown).
    Outcome Handle(std::string_view path, std::string_view token, std::string_view plainJson,
                   std::string_view peer = {});

    static int64_t SystemClock();

private:
    ThirdInnerSdk::HttpPackage Dispatch(ThirdInnerSdk::OPERATION& op, std::string_view token,
                                        std::string_view plainJson, std::string_view peer, int64_t* accountId);

    Storage& storage_;
    const Economy& economy_;
    Random& random_;
    Clock clock_;
    bool logRequests_;
    StartLimiter starts_;
};

}  // namespace refserver
