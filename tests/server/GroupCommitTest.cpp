// Group commit on SQLite: requests that queue behind a commit share the next one, each in its own savepoint.
// The tests hold the first batch in its commit so that the next requests queue behind it and make up the
// second batch together, then check what each request got and what the database kept. Others hold the fsync
// that follows a COMMIT, when readers already see the batch, and check that no reply leaves before it.
#include "ServerTestSupport.h"

#include "server/GroupCommit.h"
#include "server/Rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace servertest {
namespace {

using ThirdInnerSdk::BaseResponseInfo;
using ThirdInnerSdk::PostRewardInfo;

// A service on its own SQLite file with connections for every caller, and a gate that holds the first batch in
// its commit until Release().
class GroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        economy.dayUtcOffsetMinutes = 0;
        economy.reward.firstAmount = 777;
        storage = std::make_unique<refserver::Storage>(dir.Path() / "commit.db", 16);
        random = std::make_unique<refserver::Random>(7);
        service = std::make_unique<refserver::Service>(*storage, economy, *random, [] { return int64_t(1700000000000); },
                                                       false);
        commits = storage->GroupCommits();
        ASSERT_NE(commits, nullptr);
    }
    void TearDown() override {
        Release();
        ReleaseSync(false);
        for (std::thread& thread : threads) thread.join();
    }

    // Starts a write that becomes the first batch and waits until it is held in its commit.
    void HoldFirstBatch() {
        commits->SetBeforeCommit([this](std::size_t size) {
            std::unique_lock lock(mutex);
            batchSizes.push_back(size);
            if (batchSizes.size() == 1) {
                held = true;
                changed.notify_all();
                changed.wait(lock, [this] { return released; });
            }
            if (onSecondCommit && batchSizes.size() == 2) onSecondCommit();
        });
        threads.emplace_back([this] { storage->Write(*storage->Acquire(), [](refserver::Connection&) { return true; }); });
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    // Runs `call` on a thread of its own once the ones before it are queued, so they queue in this order.
    void Queue(std::function<void()> call) {
        std::size_t before = threads.size() - 1;
        threads.emplace_back(std::move(call));
        while (commits->Waiting() < before + 1) std::this_thread::yield();
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Holds every fsync until ReleaseSync(); `fail` makes each held one fail as an fdatasync error would.
    void HoldSyncs() {
        commits->SetBeforeSync([this] {
            std::unique_lock lock(mutex);
            ++syncsHeld;
            changed.notify_all();
            changed.wait(lock, [this] { return syncsReleased; });
            if (failSyncs) throw refserver::StorageError("fdatasync: Input/output error (injected)");
        });
    }
    void ReleaseSync(bool fail) {
        std::lock_guard lock(mutex);
        syncsReleased = true;
        failSyncs = fail;
        changed.notify_all();
    }
    // Waits until `syncs` fsyncs are held and `waiting` replies are held for one of them, or a call on a thread
    // returned (which the test then reports).
    void AwaitHeld(int syncs, std::size_t waiting) {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (returnedCalls > 0 || (syncsHeld >= syncs && commits->AwaitingSync() >= waiting)) return;
            }
            std::this_thread::yield();
        }
    }
    // Calls `op` on a thread of its own; `done` is set once it returned.
    template <class T>
    void CallOnThread(OPERATION op, T record, std::string token, HttpPackage& reply, std::atomic<bool>& done) {
        threads.emplace_back([this, op, record, token, &reply, &done] {
            reply = Call(op, record, token);
            done = true;
            std::lock_guard lock(mutex);
            ++returnedCalls;
        });
    }
    void JoinAll() {
        Release();
        for (std::thread& thread : threads) thread.join();
        threads.clear();
    }
    std::string StartAccount(const std::string& uuid) {
        HttpPackage reply = Call(OPERATION::START_USER_ACCOUNT, ThirdInnerSdk::PostUserInfo{"CN", "", uuid, "", 1, 100}, "");
        return DataOf<ThirdInnerSdk::UserAccountSettings>(reply).token;
    }
    template <class T>
    HttpPackage Call(OPERATION op, const T& record, const std::string& token) {
        return service->Handle(PathOf(op), token, ThirdInnerSdk::WriteRecord(record)).package;
    }
    bool HasUuid(refserver::Connection& db, const std::string& uuid) {
        refserver::Query query = db.Prepare("SELECT 1 FROM accounts WHERE uuid = ?");
        query.Bind(1, uuid);
        return query.Step();
    }

    TempDir dir;
    refserver::Economy economy;
    std::unique_ptr<refserver::Storage> storage;
    std::unique_ptr<refserver::Random> random;
    std::unique_ptr<refserver::Service> service;
    refserver::GroupCommit* commits = nullptr;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
    std::vector<std::size_t> batchSizes;
    std::function<void()> onSecondCommit;  // under `mutex`, just before the second batch's COMMIT
    int syncsHeld = 0, returnedCalls = 0;
    bool syncsReleased = false, failSyncs = false;
};

void InsertUuid(refserver::Connection& db, const std::string& uuid) {
    db.Prepare("INSERT INTO accounts (uuid, battle_name, created_ms, started_ms) VALUES (?, '', 0, 0)").Bind(1, uuid).Run();
}

TEST_F(GroupCommitTest, AFailedRequestUndoesOnlyItsOwnWorkUnseenByTheOthersAndNoneReturnsBeforeTheCommit) {
    HoldFirstBatch();
    std::atomic<int> returned{0};
    std::string thrown;
    bool sawFailedWork = true;
    // Kept, thrown after writing, refused after writing, and kept after looking for what the two failed ones wrote.
    Queue([&] {
        storage->Write(*storage->Acquire(), [](refserver::Connection& db) {
            InsertUuid(db, "kept-1");
            return true;
        });
        returned.fetch_add(1);
    });
    Queue([&] {
        try {
            storage->Write(*storage->Acquire(), [](refserver::Connection& db) -> bool {
                InsertUuid(db, "thrown");
                throw std::runtime_error("a rule failed");
            });
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        returned.fetch_add(1);
    });
    Queue([&] {
        storage->Write(*storage->Acquire(), [](refserver::Connection& db) {
            InsertUuid(db, "refused");
            return false;
        });
        returned.fetch_add(1);
    });
    Queue([&] {
        storage->Write(*storage->Acquire(), [&](refserver::Connection& db) {
            sawFailedWork = HasUuid(db, "thrown") || HasUuid(db, "refused");
            InsertUuid(db, "kept-4");
            return true;
        });
        returned.fetch_add(1);
    });
    int returnedBeforeCommit = -1;
    onSecondCommit = [&] { returnedBeforeCommit = returned.load(); };
    JoinAll();

    EXPECT_EQ(batchSizes, (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(returnedBeforeCommit, 0);
    EXPECT_EQ(thrown, "a rule failed");
    EXPECT_FALSE(sawFailedWork);
    refserver::Storage::Lease db = storage->Acquire();
    EXPECT_TRUE(HasUuid(*db, "kept-1"));
    EXPECT_TRUE(HasUuid(*db, "kept-4"));
    EXPECT_FALSE(HasUuid(*db, "thrown"));
    EXPECT_FALSE(HasUuid(*db, "refused"));
}

TEST_F(GroupCommitTest, AFailedCommitFailsEveryRequestOfItsBatchAndKeepsNone) {
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i) {
        tokens.push_back(StartAccount("player-" + std::to_string(i)));
        ASSERT_TRUE(Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}, tokens.back()).IsSuccess());
    }
    HoldFirstBatch();
    std::vector<int32_t> codes(tokens.size(), 0);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Queue([&, i] { codes[i] = Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, tokens[i]).code; });
    }
    onSecondCommit = [] { throw refserver::StorageError("disk I/O error (injected)"); };
    JoinAll();

    EXPECT_EQ(batchSizes, (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(codes, std::vector<int32_t>(tokens.size(), refserver::kCodeServerError));
    EXPECT_EQ(CountRows(*storage, "ledger"), 0);
    // Nothing was half kept: the packet is still pending and the next try credits it.
    HttpPackage again = Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, tokens[0]);
    ASSERT_TRUE(again.IsSuccess());
    EXPECT_EQ(DataOf<BaseResponseInfo>(again).credit, 777);
    EXPECT_EQ(CheckMoney(*storage).ledgerSum, 777);
}

TEST_F(GroupCommitTest, CreditsOfOnePacketInOneBatchCreditItOnce) {
    std::string token = StartAccount("one-packet");
    ASSERT_TRUE(Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}, token).IsSuccess());
    HoldFirstBatch();
    constexpr std::size_t kCallers = 8;
    std::vector<HttpPackage> replies(kCallers);
    for (std::size_t i = 0; i < kCallers; ++i) {
        Queue([&, i] { replies[i] = Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, token); });
    }
    JoinAll();

    EXPECT_EQ(batchSizes, (std::vector<std::size_t>{1, kCallers}));
    int credited = 0;
    for (const HttpPackage& reply : replies) {
        ASSERT_TRUE(reply.IsSuccess()) << reply.code << " " << reply.msg;
        BaseResponseInfo info = DataOf<BaseResponseInfo>(reply);
        EXPECT_EQ(info.total, 777);
        if (info.credit == 777) ++credited;
    }
    EXPECT_EQ(credited, 1);
    MoneyCheck money = CheckMoney(*storage);
    EXPECT_EQ(money.ledgerSum, 777);
    EXPECT_EQ(money.balanceSum, 777);
}

TEST_F(GroupCommitTest, NoReplyShowsACommittedBatchBeforeItsFsync) {
    std::string token = StartAccount("waits-for-fsync");
    ASSERT_TRUE(Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}, token).IsSuccess());
    HoldSyncs();
    HttpPackage credit, history;
    std::atomic<bool> creditDone{false}, historyDone{false};
    CallOnThread(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, token, credit, creditDone);
    // The credit is committed and its fsync held: a reader sees it (its token lookup reads the credited account).
    AwaitHeld(1, 1);
    {
        refserver::Storage::Lease db = storage->Acquire();
        refserver::Query balance = db->Prepare("SELECT balance FROM accounts WHERE uuid = 'waits-for-fsync'");
        ASSERT_TRUE(balance.Step());
        EXPECT_EQ(balance.Int(0), 777);
    }
    CallOnThread(OPERATION::REDRAW_HISTORY, PostRewardInfo{100, "zh"}, token, history, historyDone);
    AwaitHeld(1, 2);
    EXPECT_FALSE(creditDone);
    EXPECT_FALSE(historyDone);
    ReleaseSync(false);
    JoinAll();

    ASSERT_TRUE(credit.IsSuccess()) << credit.code << " " << credit.msg;
    EXPECT_EQ(DataOf<BaseResponseInfo>(credit).credit, 777);
    EXPECT_TRUE(history.IsSuccess()) << history.code << " " << history.msg;
}

TEST_F(GroupCommitTest, AFailedFsyncFailsEveryWaitingRequestAndEveryOneAfter) {
    std::string first = StartAccount("first");
    std::string second = StartAccount("second");
    for (const std::string& token : {first, second}) {
        ASSERT_TRUE(Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}, token).IsSuccess());
    }
    HoldSyncs();
    HttpPackage credit1, history, credit2;
    std::atomic<bool> done1{false}, doneHistory{false}, done2{false};
    CallOnThread(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, first, credit1, done1);
    AwaitHeld(1, 1);
    // A reader that saw the first credit waits for its fsync; the second credit, committed during that fsync,
    // waits for it to end and the next to run.
    CallOnThread(OPERATION::REDRAW_HISTORY, PostRewardInfo{100, "zh"}, first, history, doneHistory);
    AwaitHeld(1, 2);
    CallOnThread(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, second, credit2, done2);
    AwaitHeld(1, 3);
    ReleaseSync(true);
    JoinAll();

    EXPECT_EQ(credit1.code, refserver::kCodeServerError);
    EXPECT_EQ(history.code, refserver::kCodeServerError);
    EXPECT_EQ(credit2.code, refserver::kCodeServerError);
    // Nothing is answered as a success any more, reads included, until a restart.
    EXPECT_EQ(Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, second).code, refserver::kCodeServerError);
    EXPECT_EQ(Call(OPERATION::REDRAW_HISTORY, PostRewardInfo{100, "zh"}, second).code, refserver::kCodeServerError);
    EXPECT_EQ(Call(OPERATION::START_USER_ACCOUNT, ThirdInnerSdk::PostUserInfo{"CN", "", "third", "", 1, 100}, "").code,
              refserver::kCodeServerError);
}

// The write connection never checkpoints inside its COMMIT; the checkpointer does, beside the batches. Batches
// back to back never let it find the whole WAL copied, which a restart of the WAL needs, so past its limit the
// leader copies the rest itself: the file stays bounded (the limit and what came during the checkpointer's pass
// under way), however many batches run, and every row is kept.
TEST_F(GroupCommitTest, TheJournalStaysBoundedUnderBatchesBackToBack) {
    commits->Run([](refserver::Connection& db) {
        db.Exec("CREATE TABLE filler (page BLOB)");
        return true;
    });
    const refserver::GroupCommit::Work fill = [](refserver::Connection& db) {
        db.Prepare("INSERT INTO filler (page) VALUES (zeroblob(40000))").Run();
        return true;
    };
    // About ten frames a batch, each a new page: four times the limit in all.
    constexpr int kBatches = 4 * refserver::GroupCommit::kWalLimitFrames / 10;
    uint64_t last = 0;
    for (int i = 0; i < kBatches; ++i) last = commits->Commit(fill);
    commits->AwaitDurable(last);

    const std::uintmax_t frame = 24 + 4096;  // a frame's header and its page
    const std::uintmax_t bound = 32 + 2 * refserver::GroupCommit::kWalLimitFrames * frame;
    EXPECT_LE(std::filesystem::file_size(dir.Path() / "commit.db-wal"), bound);
    EXPECT_GT(commits->CompleteCheckpoints(), 0u);
    refserver::Storage::Lease db = storage->Acquire();
    refserver::Query count = db->Prepare("SELECT count(*) FROM filler");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), kBatches);
}

// An answer held for its fsync holds no worker. Two workers: the first credit's fsync is held (the worker that found
// none running runs it), a second credit commits during it, and with both answers held a third request is still
// answered, by the worker the second credit let go of; the credits are answered once the fsync ends.
TEST(GroupCommitOverTls, AnAnswerHeldForItsFsyncHoldsNoWorker) {
    RunningServer running([](refserver::ServerConfig& config) { config.threads = 2; });
    TestClient first(running.Port()), second(running.Port()), third(running.Port());
    for (TestClient* player : {&first, &second}) {
        player->Start(player == &first ? "held-first" : "held-second");
        ASSERT_TRUE(player->Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}).package->IsSuccess());
    }
    refserver::GroupCommit* commits = running.server->GetStorage().GroupCommits();
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    commits->SetBeforeSync([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
    });
    auto release = [&] {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    std::atomic<int> answered{0};
    TestClient::Reply credit1, credit2;
    std::thread crediting1([&] {
        credit1 = first.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"});
        answered.fetch_add(1);
    });
    while (commits->AwaitingSync() < 1) std::this_thread::yield();
    std::thread crediting2([&] {
        credit2 = second.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"});
        answered.fetch_add(1);
    });
    while (commits->AwaitingSync() < 2) std::this_thread::yield();

    TestClient::Reply garbled = third.PostRaw(PathOf(OPERATION::QUERY_REWARD), "not enciphered");
    int answeredBefore = answered.load();
    release();
    crediting1.join();
    crediting2.join();

    EXPECT_EQ(garbled.httpStatus, 400);
    EXPECT_EQ(answeredBefore, 0);
    for (const TestClient::Reply* credit : {&credit1, &credit2}) {
        ASSERT_TRUE(credit->package && credit->package->IsSuccess()) << credit->httpStatus;
        EXPECT_EQ(DataOf<BaseResponseInfo>(*credit->package).credit, running.config.economy.reward.firstAmount);
    }
}

}  // namespace
}  // namespace servertest
