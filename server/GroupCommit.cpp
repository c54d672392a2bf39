#include "server/GroupCommit.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace refserver {

GroupCommit::GroupCommit(std::unique_ptr<SqliteConnection> connection, std::unique_ptr<SqliteConnection> checkpoints,
                         const std::filesystem::path& wal)
    : connection_(std::move(connection)), checkpoints_(std::move(checkpoints)) {
    // COMMIT only appends the batch's frames; our own fdatasync of the WAL makes them durable (see Run).
    connection_->Exec("PRAGMA synchronous = NORMAL");
    // The checkpointer checkpoints instead: this hook replaces SQLite's automatic checkpoint.
    sqlite3_wal_hook(connection_->Handle(), &GroupCommit::AfterCommit, this);
    // A read opens (and if need be creates) the WAL, which stays while the process has the database open.
    connection_->SchemaVersion();
    checkpoints_->SchemaVersion();
    walFd_ = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
    if (walFd_ < 0) throw StorageError("cannot open the journal " + wal.string() + ": " + std::strerror(errno));
    // The WAL may have just been created: its name must survive a power cut as well as its frames.
    std::filesystem::path folder = wal.parent_path().empty() ? std::filesystem::path(".") : wal.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    syncer_ = std::thread([this] { Sync(); });
    checkpointer_ = std::thread([this] { Checkpoints(); });
}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard lock(checkpointMutex_);
        checkpointStopping_ = true;
    }
    checkpointWake_.notify_one();
    checkpointer_.join();
    {
        std::lock_guard lock(syncMutex_);
        stopping_ = true;
    }
    syncWake_.notify_one();
    syncer_.join();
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
    return held_.size();
}

void GroupCommit::ThrowFailed() {
    std::lock_guard lock(syncMutex_);
    throw StorageError(failure_);
}

uint64_t GroupCommit::Commit(const Work& work) {
    if (failed_.load()) ThrowFailed();
    auto me = std::make_shared<Member>();
    me->work = &work;
    std::unique_lock lock(mutex_);
    queue_.push_back(me);
    while (!me->done) {
        if (leading_) {
            me->wake.wait(lock);
            continue;
        }
        leading_ = true;
        std::vector<std::shared_ptr<Member>> batch;
        while (!queue_.empty() && batch.size() < kMaxBatch) {
            batch.push_back(queue_.front());
            queue_.pop_front();
        }
        lock.unlock();
        RunBatch(batch);
        lock.lock();
        leading_ = false;
        for (const auto& member : batch) member->done = true;
        // The oldest of those still waiting leads the next batch, while this one's fsync runs.
        std::shared_ptr<Member> next = queue_.empty() ? nullptr : queue_.front();
        lock.unlock();
        for (const auto& member : batch) {
            if (member != me) member->wake.notify_one();
        }
        if (next) next->wake.notify_one();
        lock.lock();
    }
    lock.unlock();
    if (me->error) std::rethrow_exception(me->error);
    return me->seq;
}

void GroupCommit::Run(const Work& work) { AwaitDurable(Commit(work)); }

void GroupCommit::RunBatch(const std::vector<std::shared_ptr<Member>>& batch) {
    SqliteConnection& db = *connection_;
    auto failAll = [&](std::exception_ptr error) {
        for (const auto& member : batch) member->error = error;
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
    for (const auto& member : batch) {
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
    for (const auto& member : batch) member->seq = seq;
}

void GroupCommit::Committed(uint64_t seq) {
    bool wake;
    {
        std::lock_guard lock(syncMutex_);
        committed_ = seq;
        wake = !syncing_ && SyncWanted();
    }
    if (wake) syncWake_.notify_one();
}

// Under syncMutex_: a held reply waits for a batch whose COMMIT has returned (every held one is not durable yet).
bool GroupCommit::SyncWanted() const {
    if (failed_.load()) return false;
    for (const Held& held : held_) {
        if (held.seq <= committed_) return true;
    }
    return false;
}

void GroupCommit::WhenDurable(uint64_t seq, Then then) {
    if (!failed_.load() && durable_.load() >= seq) return then(nullptr);
    std::unique_lock lock(syncMutex_);
    if (failed_.load()) {
        std::string failure = failure_;
        lock.unlock();
        return then(&failure);
    }
    if (durable_.load() >= seq) {
        lock.unlock();
        return then(nullptr);
    }
    held_.push_back(Held{seq, std::move(then)});
    if (syncing_ || seq > committed_) return;
    // No fsync runs: this thread runs it, which costs a lone request no wake-up of the syncer; what committed
    // meanwhile is the syncer's.
    SyncOnce(lock);
    bool wake = !syncing_ && (stopping_ || SyncWanted());
    lock.unlock();
    if (wake) syncWake_.notify_one();
}

void GroupCommit::AwaitDurable(uint64_t seq) {
    if (!failed_.load() && durable_.load() >= seq) return;
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    std::string failure;
    bool failed = false;
    WhenDurable(seq, [&](const std::string* error) {
        std::lock_guard lock(mutex);
        if (error) {
            failure = *error;
            failed = true;
        }
        done = true;
        woken.notify_one();
    });
    std::unique_lock lock(mutex);
    woken.wait(lock, [&] { return done; });
    if (failed) throw StorageError(failure);
}

// The syncer's thread: an fsync whenever a held reply waits for a committed batch and no other thread runs one.
void GroupCommit::Sync() {
    std::unique_lock lock(syncMutex_);
    for (;;) {
        syncWake_.wait(lock, [this] { return !syncing_ && (stopping_ || SyncWanted()); });
        if (!SyncWanted()) {
            // Stopping: every COMMIT has returned (the workers are gone), so nothing held can become durable.
            std::vector<Held> left = std::move(held_);
            held_.clear();
            std::string failure = failed_.load() ? failure_ : "the server stopped";
            lock.unlock();
            for (Held& held : left) held.then(&failure);
            return;
        }
        SyncOnce(lock);
    }
}

// One fdatasync for every batch committed so far, then the replies it made durable; `lock` holds syncMutex_
// before and after.
void GroupCommit::SyncOnce(std::unique_lock<std::mutex>& lock) {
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
    bool failed = failed_.load();
    auto covered = [&](const Held& held) { return failed || held.seq <= target; };
    std::vector<Held> ready;
    for (Held& held : held_) {
        if (covered(held)) ready.push_back(std::move(held));
    }
    std::erase_if(held_, covered);
    std::string failure = failed ? failure_ : std::string();
    lock.unlock();
    for (Held& held : ready) held.then(failed ? &failure : nullptr);
    ready.clear();
    lock.lock();
}

// The write connection's WAL hook, on the leader inside COMMIT, with the frames the WAL now holds.
int GroupCommit::AfterCommit(void* self, sqlite3* db, const char*, int frames) {
    auto& commits = *static_cast<GroupCommit*>(self);
    commits.walFrames_.store(frames);
    if (frames >= kWalLimitFrames) {
        // Most of it is copied already; SQLite skips what is, so this costs the frames since. After a failure
        // the next try waits a second, so that a failing disk does not fill the log.
        auto now = std::chrono::steady_clock::now();
        if (!commits.failed_.load() && now >= commits.writerRetry_ && !commits.Checkpoint(db, "the writer's")) {
            commits.writerRetry_ = now + std::chrono::seconds(1);
        }
    } else if (frames >= kCheckpointFrames) {
        bool wake;
        {
            std::lock_guard lock(commits.checkpointMutex_);
            wake = !commits.checkpointWanted_;
            commits.checkpointWanted_ = true;
        }
        if (wake) commits.checkpointWake_.notify_one();
    }
    return SQLITE_OK;
}

// The checkpointer's thread: a checkpoint whenever the WAL reached kCheckpointFrames, at most once a pause.
void GroupCommit::Checkpoints() {
    std::unique_lock lock(checkpointMutex_);
    for (;;) {
        checkpointWake_.wait(lock, [this] { return checkpointStopping_ || checkpointWanted_; });
        if (checkpointStopping_) return;
        checkpointWanted_ = false;
        lock.unlock();
        // After a failed fsync nothing is copied either: the frames may not be what was written. Past the limit
        // the leader copies the rest, which a pass of this thread would make it wait for.
        bool ok = failed_.load() || walFrames_.load() >= kWalLimitFrames ||
                  Checkpoint(checkpoints_->Handle(), "the checkpointer's");
        lock.lock();
        // A failure waits longer, so that a failing disk does not fill the log.
        checkpointWake_.wait_for(lock, ok ? kCheckpointPause : std::chrono::milliseconds(1000),
                                 [this] { return checkpointStopping_; });
    }
}

// A PASSIVE checkpoint (it waits for no reader or writer): false if it failed.
bool GroupCommit::Checkpoint(sqlite3* db, const char* who) {
    int walFrames = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
    if (rc == SQLITE_OK) {
        if (copied == walFrames) completeCheckpoints_.fetch_add(1);
        return true;
    }
    // SQLITE_BUSY: the other one is checkpointing.
    if (rc == SQLITE_BUSY) return true;
    engine::Log::Error(std::string("storage: ") + who + " checkpoint of the database journal failed (" +
                       sqlite3_errmsg(db) + "); its frames stay in the journal for the next");
    return false;
}

}  // namespace refserver
