#pragma once
// Group commit for the SQLite file: the write transactions of requests that arrive while a commit is under way
// wait, then share the next one, and the fsync that makes a batch durable runs while the next batch's SQL does.
//
// Leader and followers: the first request to find no batch under way leads. It takes the queued requests (at
// most kMaxBatch, oldest first), runs each one's work in a SAVEPOINT of its own inside one BEGIN IMMEDIATE ...
// COMMIT on the one write connection, and hands the lead on as soon as COMMIT has returned. No timer: a lone
// request leads at once, and a batch is whatever queued during the commit before it. Work that refuses or throws
// is rolled back to its savepoint before the next request's work runs, so no request sees what a failed one
// wrote, and only that request fails. A failed BEGIN or COMMIT (or SQLite undoing the whole transaction) fails
// every request of the batch: none of them is answered as a success, as none of their writes is kept.
//
// Durability: the write connection runs synchronous NORMAL, so COMMIT appends the batch to the WAL without an
// fsync, and readers may see it at once. Each batch gets a sequence number. A reply that shows batch N (it wrote
// it, or read what it wrote) is held until N is durable: WhenDurable takes the reply's continuation and returns at
// once, so no worker waits for the disk under load. One fdatasync of the WAL runs at a time, for every batch
// committed when it starts (it covers them all, as every earlier frame was written before it), then the
// continuations it covered run on its thread: the thread that finds none running runs it (a lone request costs
// no wake-up), and the syncer, a thread of its own, runs the ones wanted meanwhile; the batches committed during one fsync become durable
// together with the next. A failed fdatasync is final: every held continuation gets the failure, and every later
// request fails, until the process is started again and SQLite recovers from the file.
//
// Checkpoints: the write connection has no automatic one (SQLite's would run inside a COMMIT, on the batches'
// path, with two fsyncs). The checkpointer, a thread of its own on a connection of its own, copies the WAL into
// the database file once it holds kCheckpointFrames frames, at most once every kCheckpointPause; the write
// connection restarts the WAL at a BEGIN that finds it all copied. Batches back to back hardly ever leave it all
// copied, so once the WAL holds kWalLimitFrames the checkpointer leaves it to the leader, which copies the rest
// after its COMMIT (the frames since the checkpointer's last pass; one it had begun ends first), and the WAL
// stays bounded. A checkpoint syncs the WAL before it copies and the database file before the frames count as
// copied, so a failed one loses nothing: it is logged, and the frames stay in the WAL for the next.

#include "server/Sqlite.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace refserver {

class GroupCommit {
public:
    // Writes; true keeps them, false undoes them (a refusal).
    using Work = std::function<bool(Connection&)>;
    static constexpr std::size_t kMaxBatch = 128;
    static constexpr int kCheckpointFrames = 1000;  // SQLite's own automatic threshold
    static constexpr int kWalLimitFrames = 8 * kCheckpointFrames;
    static constexpr std::chrono::milliseconds kCheckpointPause{10};

    // `connection` is the write connection (set to synchronous NORMAL here); `checkpoints` another connection to
    // the same file, the checkpointer's; `wal` their database's -wal file.
    GroupCommit(std::unique_ptr<SqliteConnection> connection, std::unique_ptr<SqliteConnection> checkpoints,
                const std::filesystem::path& wal);
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs `work` in the next batch and returns its number once its COMMIT has returned (not yet durable: see
    // WhenDurable); throws what `work` threw, or the batch's failure, or StorageError once an fsync failed.
    uint64_t Commit(const Work& work);
    // Commit, then waits until the batch is durable (the operator's commands, which reply by returning).
    void Run(const Work& work);

    // The newest batch whose COMMIT has begun: what a read that starts now may see at most.
    const std::atomic<uint64_t>& Visible() const { return visible_; }
    // Called with nullptr once batch `seq` and every one before it are durable, or with the failure once an fsync
    // failed: at once on this thread when nothing is to wait for, else later on the syncer's. Must not throw.
    using Then = std::function<void(const std::string* failure)>;
    void WhenDurable(uint64_t seq, Then then);
    // WhenDurable, waiting on this thread; throws StorageError once an fsync failed.
    void AwaitDurable(uint64_t seq);

    // For tests: called by the leader before each COMMIT with the batch's size; a throw fails the batch as a
    // failed COMMIT would.
    void SetBeforeCommit(std::function<void(std::size_t)> hook);
    // For tests: called before each fdatasync; a throw counts as a failed one.
    void SetBeforeSync(std::function<void()> hook);
    // Checkpoints that copied every frame the WAL held when they started (the WAL may then restart).
    uint64_t CompleteCheckpoints() const { return completeCheckpoints_.load(); }
    // Requests queued for a batch that has not started.
    std::size_t Waiting();
    // Replies held until their batch is durable (an fsync runs, or is to run once a COMMIT ends).
    std::size_t AwaitingSync();

private:
    // Shared with the leader, which wakes it after letting go of the lock (so the woken one does not wait for it).
    struct Member {
        const Work* work = nullptr;
        std::exception_ptr error;
        uint64_t seq = 0;
        bool done = false;
        std::condition_variable wake;
    };
    void RunBatch(const std::vector<std::shared_ptr<Member>>& batch);
    void Committed(uint64_t seq);
    [[noreturn]] void ThrowFailed();
    void Sync();
    void SyncOnce(std::unique_lock<std::mutex>& lock);
    bool SyncWanted() const;
    static int AfterCommit(void* self, sqlite3* db, const char* name, int frames);
    void Checkpoints();
    bool Checkpoint(sqlite3* db, const char* who);

    std::unique_ptr<SqliteConnection> connection_;
    int walFd_ = -1;

    std::mutex mutex_;  // the queue and the lead
    std::deque<std::shared_ptr<Member>> queue_;
    bool leading_ = false;
    uint64_t lastBatch_ = 0;  // the leader's only
    std::function<void(std::size_t)> beforeCommit_;

    std::atomic<uint64_t> visible_{0};
    struct Held {
        uint64_t seq = 0;
        Then then;
    };
    std::mutex syncMutex_;  // what follows
    std::condition_variable syncWake_;
    uint64_t committed_ = 0;  // the newest batch whose COMMIT returned (or failed)
    bool syncing_ = false;
    bool stopping_ = false;
    std::atomic<uint64_t> durable_{0};
    std::atomic<bool> failed_{false};
    std::string failure_;
    std::vector<Held> held_;
    std::function<void()> beforeSync_;

    std::unique_ptr<SqliteConnection> checkpoints_;
    std::mutex checkpointMutex_;  // what follows
    std::condition_variable checkpointWake_;
    bool checkpointWanted_ = false;
    bool checkpointStopping_ = false;
    std::atomic<uint64_t> completeCheckpoints_{0};
    std::atomic<int> walFrames_{0};  // what the WAL held after the last COMMIT
    std::chrono::steady_clock::time_point writerRetry_;  // the leader's only

    std::thread syncer_;  // last: start once the rest is made
    std::thread checkpointer_;
};

}  // namespace refserver
