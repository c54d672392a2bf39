#pragma once
// Group commit for the SQLite file: the write transactions of requests that arrive while a commit is under way
// wait, then share the next one, so one fsync makes a whole batch durable instead of one request.
//
// Leader and followers: the first request to find no commit under way leads. It takes the queued requests (at
// most kMaxBatch, oldest first), runs each one's work in a SAVEPOINT of its own inside one BEGIN IMMEDIATE ...
// COMMIT on the one write connection, and wakes them once COMMIT has returned. No timer: a lone request leads at
// once, and a batch is whatever queued during the commit before it. Work that refuses or throws is rolled back
// to its savepoint before the next request's work runs, so no request sees what a failed one wrote, and only
// that request fails. A failed BEGIN or COMMIT (or SQLite undoing the whole transaction) fails every request of
// the batch: none of them is answered as a success, as none of their writes is kept.

#include "server/Sqlite.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace refserver {

class GroupCommit {
public:
    // Writes; true keeps them, false undoes them (a refusal).
    using Work = std::function<bool(Connection&)>;
    static constexpr std::size_t kMaxBatch = 128;

    explicit GroupCommit(std::unique_ptr<SqliteConnection> connection);

    // Runs `work` in the next batch and returns once the batch's COMMIT returned; throws what `work` threw, or
    // the batch's failure.
    void Run(const Work& work);

    // For tests: called by the leader before each COMMIT with the batch's size; a throw fails the batch as a
    // failed COMMIT would.
    void SetBeforeCommit(std::function<void(std::size_t)> hook);
    // Requests queued for a batch that has not started.
    std::size_t Waiting();

private:
    struct Member {
        const Work* work = nullptr;
        std::exception_ptr error;
        bool done = false;
        std::condition_variable wake;
    };
    void RunBatch(const std::vector<Member*>& batch);

    std::unique_ptr<SqliteConnection> connection_;
    std::mutex mutex_;
    std::deque<Member*> queue_;
    bool leading_ = false;
    std::function<void(std::size_t)> beforeCommit_;
};

}  // namespace refserver
