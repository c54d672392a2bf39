/*
 * Checks that the singleton bases create one instance on first access, even when threads race for
 * it, and that resets destroy instances in the right order. Instances live for the whole process,
 * so the fixture resets all of them around each test and zeroes the constructor counter. The type
 * name helpers are checked at the end without the fixture.
 */
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts constructor runs; atomic because a faulty race could run several constructors at once.
std::atomic<int> g_made{0};

class PrivateManager : public Singleton<PrivateManager> {
    // The constructor is private, so the base can only create the object as a friend.
    friend class Singleton<PrivateManager>;
    PrivateManager() {
        // Slow enough that racing first accesses overlap inside the constructor.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++g_made;
    }

public:
    int value = 0;
};

struct PlainSettings {
    std::string name = "fresh";
};

class SingletonBases : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllSingletonsForTests();
        g_made = 0;
    }
    void TearDown() override { ResetAllSingletonsForTests(); }
};

TEST_F(SingletonBases, EveryAccessorReachesTheOneInstanceMadeThroughAPrivateConstructor) {
    EXPECT_FALSE(PrivateManager::Exists());
    PrivateManager& first = PrivateManager::Instance();
    EXPECT_EQ(&PrivateManager::instance(), &first);
    EXPECT_EQ(&PrivateManager::GetSingleton(), &first);
    EXPECT_EQ(&PrivateManager::Create(), &first) << "Create must not replace an existing instance";
    EXPECT_TRUE(PrivateManager::Exists());
    EXPECT_EQ(g_made.load(), 1);
}

TEST_F(SingletonBases, ConcurrentFirstAccessMakesOneInstance) {
    std::vector<std::thread> threads;
    // Sized up front so that each thread writes its own element without a lock or a reallocation.
    std::vector<PrivateManager*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = &PrivateManager::Instance(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(g_made.load(), 1);
    for (PrivateManager* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST_F(SingletonBases, TestResetGivesFreshStateOnNextAccess) {
    PrivateManager::Instance().value = 7;
    // PlainSettings has no singleton base; the wrapper alone gives it a single instance.
    SimpleSingleton<PlainSettings>::GetSingleton().name = "changed";

    PrivateManager::ResetForTests();
    EXPECT_FALSE(PrivateManager::Exists());
    EXPECT_EQ(PrivateManager::Instance().value, 0);
    EXPECT_EQ(SimpleSingleton<PlainSettings>::GetSingleton().name, "changed") << "a per-type reset touches only its type";

    ResetAllSingletonsForTests();
    EXPECT_FALSE(PrivateManager::Exists());
    EXPECT_FALSE(SimpleSingleton<PlainSettings>::Exists());
    EXPECT_EQ(SimpleSingleton<PlainSettings>::GetSingleton().name, "fresh");
    // One construction came from the first access and one from the access after the per-type
    // reset. Exists creates nothing, so the reset of all types adds none.
    EXPECT_EQ(g_made.load(), 2);
}

// Destroyed newest first, so a manager made by another's constructor is still there in that one's destructor.
struct Inner {
    // Static because the singleton is built without arguments. The destructor uses it unchecked,
    // so it must be set before a reset destroys the object.
    static inline std::vector<std::string>* order = nullptr;
    ~Inner() { order->push_back("inner"); }
};
struct Outer {
    static inline std::vector<std::string>* order = nullptr;
    // Inner is completed while Outer is still under construction, which fixes their order of
    // registration.
    Outer() { SimpleSingleton<Inner>::GetSingleton(); }
    ~Outer() {
        // Asks Exists rather than GetSingleton, which would create a new Inner and hide a wrong
        // order.
        order->push_back(SimpleSingleton<Inner>::Exists() ? "outer saw inner" : "outer without inner");
    }
};

TEST_F(SingletonBases, ResetAllDestroysNewestFirst) {
    std::vector<std::string> order;
    Inner::order = Outer::order = &order;
    SimpleSingleton<Outer>::GetSingleton();
    ASSERT_TRUE(SimpleSingleton<Inner>::Exists());
    // Both destructors write to the local vector, so they have to run here and not in TearDown,
    // when it is gone.
    ResetAllSingletonsForTests();
    // Inner finished construction first, so it registered first and goes last.
    EXPECT_EQ(order, (std::vector<std::string>{"outer saw inner", "inner"}));
}

TEST(TypeNames, ReadableAndShort) {
    EXPECT_EQ(TypeName<bool>(), "bool");
    EXPECT_EQ(TypeName<std::string>(), "std::string");
    EXPECT_EQ(ShortTypeName<PlainSettings>(), "PlainSettings");
    EXPECT_EQ(util_detail::ShortName("ui::detail::MopubWrapper"), "MopubWrapper");
    // The template arguments must be cut before looking for the last "::", or the result would be
    // "X>".
    EXPECT_EQ(util_detail::ShortName("Holder<ns::X>"), "Holder");
}

}  // namespace
