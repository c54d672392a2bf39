#include "server/GroupCommit.h"

namespace refserver {

GroupCommit::GroupCommit(std::unique_ptr<SqliteConnection> connection) : connection_(std::move(connection)) {}

void GroupCommit::SetBeforeCommit(std::function<void(std::size_t)> hook) {
    std::lock_guard lock(mutex_);
    beforeCommit_ = std::move(hook);
}

std::size_t GroupCommit::Waiting() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void GroupCommit::Run(const Work& work) {
    Member me;
    me.work = &work;
    std::unique_lock lock(mutex_);
    queue_.push_back(&me);
    while (!me.done) {
        if (leading_) {
            me.wake.wait(lock);
            continue;
        }
        leading_ = true;
        std::vector<Member*> batch;
        while (!queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(queue_.front());
            queue_.pop_front();
        }
        lock.unlock();
        RunBatch(batch);
        lock.lock();
        leading_ = false;
        for (Member* member : batch) {
            member->done = true;
            if (member != &me) member->wake.notify_one();
        }
        // The oldest of those still waiting leads the next batch.
        if (!queue_.empty()) queue_.front()->wake.notify_one();
    }
    lock.unlock();
    if (me.error) std::rethrow_exception(me.error);
}

void GroupCommit::RunBatch(const std::vector<Member*>& batch) {
    SqliteConnection& db = *connection_;
    auto failAll = [&](std::exception_ptr error) {
        for (Member* member : batch) member->error = error;
        if (db.InTransaction()) {
            try {
                db.Exec("ROLLBACK");
            } catch (const StorageError&) {
                // Nothing more to undo: the connection rolls back by itself when it cannot.
            }
        }
    };
    try {
        db.Begin(TransactionKind::Write);
    } catch (...) {
        failAll(std::current_exception());
        return;
    }
    for (Member* member : batch) {
        try {
            db.Prepare("SAVEPOINT request").Run();
            bool keep = false;
            try {
                keep = (*member->work)(db);
            } catch (...) {
                member->error = std::current_exception();
            }
            // A disk or memory failure can make SQLite drop the whole transaction, the others' work with it.
            if (!db.InTransaction()) throw StorageError("the write transaction was rolled back by the database");
            if (!keep) db.Prepare("ROLLBACK TO request").Run();
            db.Prepare("RELEASE request").Run();
        } catch (...) {
            failAll(member->error ? member->error : std::current_exception());
            return;
        }
    }
    try {
        std::function<void(std::size_t)> hook;
        {
            std::lock_guard lock(mutex_);
            hook = beforeCommit_;
        }
        if (hook) hook(batch.size());
        db.Exec("COMMIT");
    } catch (...) {
        failAll(std::current_exception());
    }
}

}  // namespace refserver
