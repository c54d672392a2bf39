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

#include <chrono>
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
        int64_t accountId = 0;
        std::chrono::steady_clock::time_point started;
        uint64_t shown = 0;  // what the answer shows that may not be durable yet (Storage::Shown)
        bool storageFailed = false;  // the answer is already code 500: nothing to wait for
    };

    // `path` is below "api/app/fc/"; `plainJson` is the deciphered body; `peer` the source address ("" unknown).
    // Runs the request and answers once what the answer shows is durable (on this thread).
    Outcome Handle(std::string_view path, std::string_view token, std::string_view plainJson,
                   std::string_view peer = {});

    // Handle in two steps, so that no thread waits for the disk: Run runs the request up to its answer, which
    // must not be sent yet; Release calls `send` with it once what it shows is durable, or with code 500 instead
    // once the storage failed (then `failed` is true): at once on this thread, or later on another.
    Outcome Run(std::string_view path, std::string_view token, std::string_view plainJson, std::string_view peer = {});
    void Release(Outcome outcome, std::function<void(Outcome outcome, bool failed)> send);

    static int64_t SystemClock();

private:
    ThirdInnerSdk::HttpPackage Dispatch(ThirdInnerSdk::OPERATION& op, std::string_view token,
                                        std::string_view plainJson, std::string_view peer, int64_t* accountId,
                                        uint64_t* shown);

    Storage& storage_;
    const Economy& economy_;
    Random& random_;
    Clock clock_;
    bool logRequests_;
    StartLimiter starts_;
};

}  // namespace refserver
