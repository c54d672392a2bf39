#include "server/GroupCommit.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace refserver {

GroupCommit::GroupCommit(std::unique_ptr<SqliteConnection> connection, const std::filesystem::path& wal)
    : connection_(std::move(connection)) {
    // COMMIT only appends the batch's frames; our own fdatasync of the WAL makes them durable (see Run).
    connection_->Exec("PRAGMA synchronous = NORMAL");
    // A read opens (and if need be creates) the WAL, which stays while the process has the database open.
    connection_->SchemaVersion();
    walFd_ = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
    if (walFd_ < 0) throw StorageError("cannot open the journal " + wal.string() + ": " + std::strerror(errno));
    // The WAL may have just been created: its name must survive a power cut as well as its frames.
    std::filesystem::path folder = wal.parent_path().empty() ? std::filesystem::path(".") : wal.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

GroupCommit::~GroupCommit() {
    if (walFd_ >= 0) ::close(walFd_);
}

void GroupCommit::SetBeforeCommit(std::function<void(std::size_t)> hook) {
    std::lock_guard lock(mutex_);
    beforeCommit_ = std::move(hook);
}

void GroupCommit::SetBeforeSync(std::function<void()> hook) {
    std::lock_guard lock(syncMutex_);
    beforeSync_ = std::move(hook);
}

std::size_t GroupCommit::Waiting() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t GroupCommit::AwaitingSync() {
    std::lock_guard lock(syncMutex_);
    return waiters_.size();
}

void GroupCommit::ThrowFailed() {
    std::lock_guard lock(syncMutex_);
    throw StorageError(failure_);
}

void GroupCommit::Run(const Work& work) {
    if (failed_.load()) ThrowFailed();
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
        // The oldest of those still waiting leads the next batch, while this one's fsync runs.
        if (!queue_.empty()) queue_.front()->wake.notify_one();
    }
    lock.unlock();
    if (me.error) std::rethrow_exception(me.error);
    AwaitDurable(me.seq);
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
    // After a failed fsync nothing more is written: what the file keeps is for SQLite to recover on a restart.
    if (failed_.load()) {
        std::lock_guard lock(syncMutex_);
        failAll(std::make_exception_ptr(StorageError(failure_)));
        return;
    }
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
    } catch (...) {
        failAll(std::current_exception());
        return;
    }
    // Readers may see the batch from the moment COMMIT writes it, so they learn its number before.
    uint64_t seq = ++lastBatch_;
    visible_.store(seq);
    try {
        db.Exec("COMMIT");
    } catch (...) {
        failAll(std::current_exception());
    }
    // Also after a failed COMMIT: a reader that noted the number waits for an fsync after it, which is harmless.
    Committed(seq);
    for (Member* member : batch) member->seq = seq;
}

void GroupCommit::Committed(uint64_t seq) {
    std::lock_guard lock(syncMutex_);
    committed_ = seq;
    WakeLocked();
}

void GroupCommit::WakeLocked() {
    bool starter = false;
    for (Waiter* waiter : waiters_) {
        if (failed_.load() || waiter->seq <= durable_.load()) {
            waiter->wake.notify_one();
        } else if (!starter && !syncing_ && waiter->seq <= committed_) {
            // No fsync runs: one waiter starts one, for all committed so far.
            waiter->wake.notify_one();
            starter = true;
        }
    }
}

void GroupCommit::AwaitDurable(uint64_t seq) {
    if (!failed_.load() && durable_.load() >= seq) return;
    std::unique_lock lock(syncMutex_);
    for (;;) {
        if (failed_.load()) throw StorageError(failure_);
        if (durable_.load() >= seq) return;
        if (syncing_ || committed_ < seq) {
            Waiter me;
            me.seq = seq;
            waiters_.push_back(&me);
            me.wake.wait(lock);
            waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &me));
            continue;
        }
        // One fsync at a time: the kernel reports a failed write-back to one fdatasync of a descriptor only, so
        // a second one running beside it could return success over the lost pages.
        uint64_t target = committed_;
        syncing_ = true;
        std::function<void()> hook = beforeSync_;
        lock.unlock();
        std::string error;
        try {
            if (hook) hook();
            int rc;
            do {
                rc = ::fdatasync(walFd_);
            } while (rc != 0 && errno == EINTR);
            if (rc != 0) error = std::string("fdatasync: ") + std::strerror(errno);
        } catch (const std::exception& e) {
            error = e.what();
        }
        lock.lock();
        syncing_ = false;
        if (error.empty()) {
            durable_.store(target);
        } else {
            // The kernel may have dropped the pages it could not write: a second fdatasync could succeed without
            // them, so none is tried. SQLite recovers what the file holds when the process starts again.
            failure_ = "the database journal could not be made durable (" + error +
                       "); no request is answered any more: restart the server";
            failed_.store(true);
            engine::Log::Error("storage: " + failure_);
        }
        WakeLocked();
    }
}

}  // namespace refserver
