// Account farming, as far as the protocol lets the server see it: starts are limited per device uuid and per
// source address; a device record or address that changes before the first withdrawal is recorded, and the
// operator's withdrawal list flags that withdrawal for review.
#include "ServerTestSupport.h"

#include "server/Admin.h"
#include "server/Rules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace servertest {
namespace {

using namespace ThirdInnerSdk;

HttpPackage StartFrom(ServiceHarness& harness, const std::string& uuid, const std::string& address,
                      const std::string& mac = "02:00:00:00:00:00", const std::string& adid = "ad") {
    harness.peer = address;
    return harness.Call(OPERATION::START_USER_ACCOUNT, PostUserInfo{"CN", mac, uuid, adid, 1, 100}, "");
}

TEST(AccountStarts, AreLimitedPerDeviceAndPerAddress) {
    ServiceHarness harness([](refserver::Economy& economy) { economy.starts = {3, 5}; });
    struct Step {
        const char* uuid;
        const char* address;
        int64_t laterMs;  // the clock moves this much first
        int32_t code;
    };
    // 3 an hour per uuid, 5 per address: a token comes back every 20 and 12 minutes.
    const std::vector<Step> steps = {
        {"a", "10.0.0.1", 0, 200},       {"a", "10.0.0.1", 0, 200},  {"a", "10.0.0.1", 0, 200},
        {"a", "10.0.0.1", 0, 403},       // the uuid's third start was its last this hour
        {"a", "10.0.0.2", 0, 403},       // from another address too
        {"b", "10.0.0.1", 0, 200},       {"c", "10.0.0.1", 0, 200},
        {"d", "10.0.0.1", 0, 403},       // the address has had its five
        {"d", "10.0.0.2", 0, 200},       // another address has its own
        {"a", "10.0.0.2", 20 * 60000, 200},  // a token back after 20 minutes
        {"a", "10.0.0.2", 0, 403},
        {"e", "", 0, 200},               // an unknown address is limited by uuid only
    };
    std::string lastTokenOfA;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        harness.nowMs += step.laterMs;
        HttpPackage reply = StartFrom(harness, step.uuid, step.address);
        EXPECT_EQ(reply.code, step.code) << "step " << i << ": " << step.uuid << " from " << step.address;
        if (reply.code == refserver::kCodeRefused) {
            EXPECT_FALSE(reply.msg.empty());
        }
        if (reply.IsSuccess() && std::string(step.uuid) == "a") lastTokenOfA = DataOf<UserAccountSettings>(reply).token;
        if (i == 3) {
            // A refused start changes nothing: the token from before still works.
            EXPECT_TRUE(harness.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}, lastTokenOfA).IsSuccess());
        }
    }
}

TEST(AccountReview, ChangesBeforeTheFirstWithdrawalFlagItForReview) {
    ServiceHarness harness([](refserver::Economy& economy) {
        economy.redraw.threshold = 100;
        economy.reward.firstAmount = 150;
    });
    auto withdraw = [&](const std::string& token) {
        ASSERT_TRUE(harness.Call(OPERATION::QUERY_REWARD, PostRewardInfo{100, "zh"}, token).IsSuccess());
        ASSERT_TRUE(harness.Call(OPERATION::PERFORM_REWARD, PostRewardInfo{100, "zh"}, token).IsSuccess());
        HttpPackage redraw = harness.Call(OPERATION::PERFORM_REDRAW, PostRedrawInfo{100, "pay", "139", "name"}, token);
        ASSERT_EQ(DataOf<BaseResponseInfo>(redraw).status, refserver::kRedrawUnderReview);
    };

    // One account whose device record changes, then its address, before it withdraws.
    StartFrom(harness, "farmed", "10.0.0.1", "02:00:00:00:00:01", "ad-1");
    StartFrom(harness, "farmed", "10.0.0.1", "02:00:00:00:00:02", "ad-1");
    std::string farmed = DataOf<UserAccountSettings>(StartFrom(harness, "farmed", "10.0.0.2", "02:00:00:00:00:02", "ad-1")).token;
    withdraw(farmed);
    // After the first withdrawal changes are no longer recorded.
    StartFrom(harness, "farmed", "10.0.0.3", "02:00:00:00:00:03", "ad-3");
    // A steady player, alone on its address.
    StartFrom(harness, "steady", "10.0.0.9", "02:00:00:00:00:09", "ad-9");
    std::string steady = DataOf<UserAccountSettings>(StartFrom(harness, "steady", "10.0.0.9", "02:00:00:00:00:09", "ad-9")).token;
    withdraw(steady);
    // Another account now starting from the farmed one's last address.
    StartFrom(harness, "neighbour", "10.0.0.3");

    EXPECT_EQ(CountRows(*harness.storage, "account_changes"), 2);
    refserver::ServerConfig config = harness.AdminConfig();
    std::ostringstream out, err;
    ASSERT_EQ(refserver::RunAdmin(config, {"list-withdrawals"}, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string header, steadyLine, farmedLine;
    std::getline(lines, header);
    std::getline(lines, steadyLine);  // newest first
    std::getline(lines, farmedLine);
    EXPECT_NE(header.find("\treview"), std::string::npos);
    EXPECT_EQ(farmedLine.substr(farmedLine.rfind('\t') + 1),
              "REVIEW: address changed 1x, device changed 1x, address shared with 1 accounts")
        << farmedLine;
    EXPECT_EQ(steadyLine.substr(steadyLine.rfind('\t') + 1), "-") << steadyLine;
}

}  // namespace
}  // namespace servertest
